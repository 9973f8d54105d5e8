// The Yes / No / All box.
#include "ui/YesNoAllDlg.h"

#include "platform/ui/Controls.h"
#include "ui/AppLink.h"

#include <QLabel>

// Builds a fixed-size modal box and turns the button clicked into its result. AskYesNoAll stores
// the question and caption first and then runs the dialog, whose OnInitDialog copies both into the
// window. A click on one of the four buttons reaches OnCommand, which ends the dialog with that
// button's id.
CYesNoAllDlg::CYesNoAllDlg(QWidget* parent) : CDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Yes - No - All Dialog"));
    SetClientSize(330, 96);
    AddStatic(IDC_YESNOALL_QUESTION, QString(), CRect(10, 10, 320, 54), SS_CENTER);
    AddButton(IDYES, QStringLiteral("Yes"), CRect(10, 64, 82, 86), true);
    AddButton(IDC_YES_ALL, QStringLiteral("Yes All"), CRect(88, 64, 160, 86));
    AddButton(IDNO, QStringLiteral("No"), CRect(170, 64, 242, 86));
    AddButton(IDC_NO_ALL, QStringLiteral("No All"), CRect(248, 64, 320, 86));
}

bool CYesNoAllDlg::OnInitDialog()
{
    // Takes the place of the title the constructor set.
    setWindowTitle(m_caption);
    if (auto* q = dynamic_cast<QLabel*>(GetDlgItem(this, IDC_YESNOALL_QUESTION))) {
        q->setWordWrap(true);
        q->setText(m_question);
    }
    return true;  // no data to exchange
}

bool CYesNoAllDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    // Other commands go to the base class.
    if (code == BN_CLICKED && (id == IDYES || id == IDNO || id == IDC_YES_ALL || id == IDC_NO_ALL)) {
        EndDialog(id);
        return true;
    }
    return CDialog::OnCommand(id, code, ctrl);
}

int AskYesNoAll(const QString& question, const QString& caption)
{
    CYesNoAllDlg dlg(GetMainWindow());
    dlg.SetQuestion(question);
    dlg.SetCaption(caption);
    return dlg.DoModal();
}
