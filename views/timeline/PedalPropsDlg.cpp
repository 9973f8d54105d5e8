/*
 * Builds a form of three bound edits with OK, Cancel and Help buttons; it has no event conversion,
 * so the caller reads and writes the public properties directly, with the channel counted from 1.
 */
#include "views/timeline/PedalPropsDlg.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "platform/ui/Window.h"
#include "ui/UiStrings.h"

#include <QLabel>
#include <QLineEdit>

CPedalPropsDlg::CPedalPropsDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(LoadUiString(17248));
    AddStatic(0, LoadUiString(17243), CRect(10, 12, 80, 30))->setBuddy(AddEdit(kTimeId, CRect(84, 10, 200, 30)));
    AddStatic(0, LoadUiString(17247), CRect(10, 42, 80, 60))->setBuddy(AddEdit(kChannelId, CRect(84, 40, 200, 60)));
    AddStatic(0, LoadUiString(17249), CRect(10, 72, 80, 90))->setBuddy(AddEdit(kValueId, CRect(84, 70, 200, 90)));
    // This text has no buddy: it sits below the value edit, aligned with its left side, and labels
    // no field of its own.
    AddStatic(0, LoadUiString(17250), CRect(84, 94, 210, 112));
    AddButton(IDOK, LoadUiString(16560), CRect(215, 10, 290, 33), true);
    AddButton(IDCANCEL, LoadUiString(16561), CRect(215, 39, 290, 62));
    AddButton(ID_HELP, LoadUiString(17251), CRect(215, 68, 290, 91));
    SetClientSize(300, 120);
    BindProperty(kTimeId, &m_time);
    BindProperty(kChannelId, &m_channel);
    BindProperty(kValueId, &m_value);
}
