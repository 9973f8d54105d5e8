/*
 * Lays out the save and password forms and runs the library's versions of them. Two builder
 * functions place the controls on whatever dialog they are given, so the CDialog classes and the
 * CPanelDialog versions share one layout under different control ids. The Run functions bind
 * fields to local strings, build the form, run it and copy the strings out only after OK.
 */
#include "panels/dialogs/PanelPasswordDlgs.h"

#include "panels/dialogs/PanelDialog.h"
#include "panels/dialogs/PanelMessageBox.h"
#include "platform/ui/Controls.h"

#include <QLabel>
#include <QLineEdit>

namespace {
const char* const kSaveText =
    "To inhibit users of the panel from Saving it or from entering Design mode, you may supply a password.";
const char* const kProtectedText = "This panel has been password protected by the author.  Password entry is "
                                   "required to Save the panel or to enter Design mode.";
const char* const kAuthorText = "If you are the author, you may enter the password now.";

// The save form's controls: the name, the explanation, the password, OK, Cancel and Help.
void BuildSaveForm(CDialog& dlg, int nameId, int passwordId, int helpId)
{
    // The ids are parameters because the same layout serves two dialogs that number their controls
    // differently.
    dlg.setWindowTitle(QStringLiteral("Save Panelcraft"));
    dlg.AddStatic(-1, QStringLiteral("&Name:"), CRect(8, 12, 78, 28), SS_RIGHT);
    dlg.AddEdit(nameId, CRect(84, 8, 320, 32));
    auto* text = dlg.AddStatic(-1, QString::fromUtf8(kSaveText), CRect(8, 40, 320, 76));
    text->setWordWrap(true);
    dlg.AddStatic(-1, QStringLiteral("&Password:"), CRect(8, 88, 78, 104), SS_RIGHT);
    dlg.AddEdit(passwordId, CRect(84, 84, 320, 108))->setEchoMode(QLineEdit::Password);
    dlg.AddButton(IDOK, QStringLiteral("OK"), CRect(332, 8, 412, 32), true);
    dlg.AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(332, 38, 412, 62));
    dlg.AddButton(helpId, QStringLiteral("Help"), CRect(332, 84, 412, 108));
    dlg.SetClientSize(420, 118);
}

void BuildPasswordForm(CDialog& dlg, int passwordId, int helpId)
{
    dlg.setWindowTitle(QStringLiteral("Panelcraft Password"));
    auto* text = dlg.AddStatic(-1, QString::fromUtf8(kProtectedText), CRect(8, 8, 320, 52));
    text->setWordWrap(true);
    auto* author = dlg.AddStatic(-1, QString::fromUtf8(kAuthorText), CRect(8, 60, 320, 78));
    author->setWordWrap(true);
    dlg.AddStatic(-1, QStringLiteral("&Password:"), CRect(8, 100, 78, 116), SS_RIGHT);
    dlg.AddEdit(passwordId, CRect(84, 96, 320, 120))->setEchoMode(QLineEdit::Password);
    dlg.AddButton(IDOK, QStringLiteral("OK"), CRect(332, 8, 412, 32), true);
    dlg.AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(332, 38, 412, 62));
    dlg.AddButton(helpId, QStringLiteral("Help"), CRect(332, 96, 412, 120));
    dlg.SetClientSize(420, 130);
}
} // namespace

CPanelSaveDlg::CPanelSaveDlg(QWidget* parent) : CDialog(kPanelSaveTemplate, parent)
{
    BuildSaveForm(*this, kPanelSaveNameId, kPanelPasswordId, kPanelFormHelpId);
}

CPanelPasswordDlg::CPanelPasswordDlg(QWidget* parent) : CDialog(kPanelPasswordTemplate, parent)
{
    BuildPasswordForm(*this, kPanelPasswordId, kPanelFormHelpId);
}

int RunPanelSaveForm(CSeq* song, QWidget* parent, std::string* name, std::string* password)
{
    // Both strings are dereferenced below, so a null one ends the call with the same 0 that Cancel
    // gives.
    if (!name || !password)
        return 0;
    // The fields edit local copies, so anything but OK leaves the caller's strings as they were.
    // The password starts empty even if the caller's string holds one.
    std::string typedName = *name, typedPassword;
    SPanelDlgItem nameItem{kPanelFormNameTwinId, kFieldText, 0, &typedName, nullptr, 0, 256};
    SPanelDlgItem passwordItem{kPanelFormPasswordTwinId, kFieldText, 0, &typedPassword, nullptr, 0, 256};
    CPanelDialog dlg(0, parent, song, {nameItem, passwordItem});
    // The ids must equal those of the items above, so that each field has its edit. The controls
    // have to be in place before Run.
    BuildSaveForm(dlg, kPanelFormNameTwinId, kPanelFormPasswordTwinId, kPanelDlgHelpId);
    if (dlg.Run() != IDOK)
        return 0;
    *name = typedName;
    *password = typedPassword;
    return IDOK;
}

int RunPanelPasswordForm(CSeq* song, QWidget* parent, std::string* password)
{
    if (!password)
        return 0;
    std::string typed;
    // The only field here is the password, yet it uses the name field's id; the form built below
    // gets the same id, so the two agree and must change together.
    SPanelDlgItem item{kPanelFormNameTwinId, kFieldText, 0, &typed, nullptr, 0, 256};
    CPanelDialog dlg(0, parent, song, {item});
    BuildPasswordForm(dlg, kPanelFormNameTwinId, kPanelDlgHelpId);
    // Help or any other answer that is not IDOK counts as a cancel, and the typed password is
    // dropped.
    if (dlg.Run() != IDOK)
        return 0;
    *password = typed;
    return IDOK;
}
