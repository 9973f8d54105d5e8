// The panels' own message box: the button sets of the system's box plus Yes to All, No to All and
// Help, laid out around the wrapped text as the panel library lays out its boxes. Modal; answers
// the id of the button pressed (Escape and the close box answer Cancel, 2, whatever the set).
#pragma once

#include "platform/ui/Dialog.h"

#include <QString>

// Type bits beyond the platform's: the sets, icons, default buttons and system modality.
enum EPanelMsgBoxType : unsigned {
    kPmbOk = 0, kPmbOkCancel = 1, kPmbAbortRetryIgnore = 2, kPmbYesNoCancel = 3, kPmbYesNo = 4,
    kPmbRetryCancel = 5, kPmbYesAllNoAll = 14,
    kPmbIconHand = 0x10, kPmbIconQuestion = 0x20, kPmbIconExclamation = 0x30, kPmbIconAsterisk = 0x40,
    kPmbDefButton2 = 0x100, kPmbDefButton3 = 0x200, kPmbSystemModal = 0x1000,
};
// Extra flags.
enum : unsigned { kPmbExtraHelp = 1, kPmbExtraDefButton4 = 0x100 };
// Button ids beyond the platform's.
enum : int { kPmbIdHelp = 300, kPmbIdYesToAll = 301, kPmbIdNoToAll = 302 };

// The box itself, for tests that look at it while it runs.
class CPanelMessageBoxDlg : public CDialog {
public:
    CPanelMessageBoxDlg(QWidget* owner, const QString& text, const QString& caption, unsigned type, unsigned extra);
    int GetDefaultButtonId() const { return m_defaultId; }

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;

private:
    int m_defaultId = 0;
};

// caption null gives "Error".
int PanelMessageBox(QWidget* owner, const QString& text, const char* caption, unsigned type, unsigned extra);
// The front ends: caption "Panelcraft", the information icon when none is asked, Help always
// offered. A text id below 0x10000 is a string of the program's table. The help context is not used.
int PanelMsgBox(QWidget* owner, const QString& text, unsigned type, int help = 0);
int PanelMsgBox(QWidget* owner, int textId, unsigned type, int help = 0);
int PanelMsgBoxOkCancel(QWidget* owner, const QString& text, unsigned type = 0, int help = 0);
int PanelMsgBoxOkCancel(QWidget* owner, int textId, unsigned type = 0, int help = 0);
int PanelMsgBoxYesNo(QWidget* owner, const QString& text, unsigned type = 0, int help = 0);
int PanelMsgBoxYesNo(QWidget* owner, int textId, unsigned type = 0, int help = 0);
int PanelMsgBoxYesNoCancel(QWidget* owner, const QString& text, unsigned type = 0, int help = 0);
int PanelMsgBoxYesNoCancel(QWidget* owner, int textId, unsigned type = 0, int help = 0);

// A string of the program's table as a QString.
QString PanelResString(int id);
