// Open a project: every song, template, bundle, play-list and panel type, with a "Go to Folder:"
// list of the user folders. The folder entry and the file type chosen last come back within a run.
#pragma once

#include "app/GenFileDialog.h"

class QComboBox;

class CFileOpenDlg : public CGenFileDialog {
public:
    enum { kTemplateId = 544, kHelpId = 539, IDC_JUMP_LIST = 1741 };

    CFileOpenDlg(const QString& fileName, QWidget* parent);

    QComboBox* JumpList() const { return m_jump; }
    // The jump-list entry and filter index remembered for the run.
    static int LastJumpEntry();
    static int LastFilterIndex();
    static void ResetRemembered();

protected:
    void accept() override;

private:
    void OnJumpChanged(int entry);

    QComboBox* m_jump = nullptr;
};
