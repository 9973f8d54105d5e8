// The program's message boxes with fixed button sets. The button set is ORed into the low byte of
// the caller's style, so icon and default-button bits stay. Each box carries a help context: the
// string id, or for the text boxes the caller's help id (a default when 0).
#pragma once

#include <QString>

int MsgBoxYesNo(int stringId, unsigned style = 0);
int MsgBoxYesNoCancel(int stringId, unsigned style = 0);
int MsgBoxOkCancel(int stringId, unsigned style = 0);
int MsgBox(int stringId, unsigned style = 0);
int MsgBoxYesNoText(const QString& text, unsigned style = 0, int helpId = 0);
int MsgBoxYesNoCancelText(const QString& text, unsigned style = 0, int helpId = 0);
int MsgBoxOkCancelText(const QString& text, unsigned style = 0, int helpId = 0);
int MsgBoxText(const QString& text, unsigned style = 0, int helpId = 0);

// The help context of the box being shown (F1 asks for it); 0 while none is up.
int GetMessageBoxHelpContext();
