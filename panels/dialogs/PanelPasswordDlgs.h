// The panel's password and save forms: "Save Panelcraft" asks for a name and an optional password,
// "Panelcraft Password" for the password of a protected panel. The program's forms exchange no
// data themselves (the caller sets and reads their edits); the library's twins run on the panel
// dialog framework. No form is ever filled with a stored password.
#pragma once

#include "platform/ui/Dialog.h"

#include <string>

class CSeq;

enum : int {
    kPanelSaveTemplate = 270, kPanelPasswordTemplate = 269,
    kPanelSaveNameId = 1044, kPanelPasswordId = 1294, kPanelFormHelpId = 57670,
    kPanelFormNameTwinId = 9006, kPanelFormPasswordTwinId = 9007,
};

class CPanelSaveDlg : public CDialog {
public:
    explicit CPanelSaveDlg(QWidget* parent);
};

class CPanelPasswordDlg : public CDialog {
public:
    explicit CPanelPasswordDlg(QWidget* parent);
};

// The library's twins: IDOK with the texts typed (name kept from the caller; password empty at
// the start), else 0.
int RunPanelSaveForm(CSeq* song, QWidget* parent, std::string* name, std::string* password);
int RunPanelPasswordForm(CSeq* song, QWidget* parent, std::string* password);
