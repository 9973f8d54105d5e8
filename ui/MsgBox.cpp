// Message boxes over the platform's box, owned by the main window.
#include "ui/MsgBox.h"

#include "platform/ui/MessageBox.h"
#include "ui/AppLink.h"
#include "ui/UiStrings.h"

namespace {
// Each wrapper picks a button set and a help context and ends in Show, which puts the box over the
// main window with an empty caption and returns its result. The context sits in one variable that
// GetMessageBoxHelpContext reads while the box is up. The string id serves as both text and
// context; the text variants have a fixed context for a help id of 0.
int g_helpContext = 0;

int Show(const QString& text, unsigned style, unsigned buttons, int helpContext)
{
    // Saved instead of zeroed afterwards, so that a box opened while another is up gives the outer
    // one its context back.
    const int saved = g_helpContext;
    g_helpContext = helpContext;
    // The caller's low byte is merged, not replaced: MB_ICONWARNING (0x30) with MB_YESNO (4) gives
    // 0x34. The style must therefore bring no button bits of its own.
    const unsigned type = (style & ~0xFFu) | ((style & 0xFFu) | buttons);
    const int result = MessageBoxText(GetMainWindow(), text, QString(), type);
    g_helpContext = saved;
    return result;
}
}  // namespace

int GetMessageBoxHelpContext()
{
    return g_helpContext;
}

int MsgBoxYesNo(int stringId, unsigned style) { return Show(LoadUiString(stringId), style, MB_YESNO, stringId); }
int MsgBoxYesNoCancel(int stringId, unsigned style)
{
    return Show(LoadUiString(stringId), style, MB_YESNOCANCEL, stringId);
}
int MsgBoxOkCancel(int stringId, unsigned style) { return Show(LoadUiString(stringId), style, MB_OKCANCEL, stringId); }
int MsgBox(int stringId, unsigned style) { return Show(LoadUiString(stringId), style, 0, stringId); }
int MsgBoxYesNoText(const QString& text, unsigned style, int helpId)
{
    return Show(text, style, MB_YESNO, helpId ? helpId : 107);
}
int MsgBoxYesNoCancelText(const QString& text, unsigned style, int helpId)
{
    return Show(text, style, MB_YESNOCANCEL, helpId ? helpId : 108);
}
int MsgBoxOkCancelText(const QString& text, unsigned style, int helpId)
{
    return Show(text, style, MB_OKCANCEL, helpId ? helpId : 106);
}
int MsgBoxText(const QString& text, unsigned style, int helpId)
{
    return Show(text, style, 0, helpId ? helpId : 105);
}
