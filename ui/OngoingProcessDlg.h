// The modeless "operation in progress" box: a changing text with Done and/or Cancel. Long
// operations drive it through UpdateOngoingProcessDlg; while it is up the main window is disabled
// and the box pumps the message queue itself.
#pragma once

#include "platform/ui/Dialog.h"

enum { IDC_ONGOING_TEXT = 1293 };

class COngoingProcessDlg : public CDialog {
public:
    static constexpr int kTemplateId = 268;
    static constexpr int kFlagDone = 1;  // the "Done" button is offered

    COngoingProcessDlg(const QString& caption, const QString& text, int flags, QWidget* parent);

    // Shows a new text; unless closing, handles every queued message. 1 while no button was
    // pressed; 0 once one was, and always 0 when closing.
    int Update(const QString& text, bool closing);
    // 0 while running, 1 after Done, 2 after Cancel.
    int GetResult() const { return m_result; }
    QString GetText() const { return m_text; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    int m_result = 0;
    int m_flags;
    QString m_caption;
    QString m_text;
};

// Shows a modeless box over its owner with the main window disabled, centred over the owner.
void ShowCentredOverOwner(QWidget* box);

// With a caption: opens the box when none is open and pumps messages; 0 while the operation goes
// on, 1 (Done) or 2 (Cancel) once the user closed the box. Without a caption: closes the box and
// answers how it ended (0 when none was open). Without a parent the main window is the parent.
int UpdateOngoingProcessDlg(QWidget* parent, const QString& caption, const QString& text, int flags);
// The open box, or null.
COngoingProcessDlg* GetOngoingProcessDlg();
