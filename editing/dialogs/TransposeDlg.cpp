/*
 * Asks for an amount to transpose by and leaves the answers in public properties for the caller to
 * read. The constructor binds them to the controls, and m_hasAudio decides in OnInitDialog which
 * of the two check boxes is enabled.
 */
#include "editing/dialogs/TransposeDlg.h"

#include "platform/ui/Window.h"

#include <QLabel>
#include <QLineEdit>

CTransposeDlg::CTransposeDlg(bool hasAudio, QWidget* parent) : CGenDialog(kTemplateId, parent), m_hasAudio(hasAudio)
{
    setWindowTitle(tr("Transpose"));
    // The buddy link lets the label's mnemonic move the focus to the edit field.
    AddStatic(0, tr("&Amount:"), CRect(10, 12, 70, 30))->setBuddy(AddEdit(kAmountId, CRect(74, 10, 134, 30)));
    AddCheckBox(kDiatonicId, tr("&Diatonic Math"), CRect(10, 40, 160, 60));
    AddCheckBox(kTransposeAudioId, tr("&Transpose Audio"), CRect(10, 64, 160, 84));
    AddButton(IDOK, tr("OK"), CRect(170, 10, 245, 33), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(170, 39, 245, 62));
    AddButton(ID_HELP, tr("Help"), CRect(170, 68, 245, 91));
    SetClientSize(255, 100);
    BindProperty(kAmountId, &m_amount);
    BindProperty(kDiatonicId, &m_diatonic);
    BindProperty(kTransposeAudioId, &m_transposeAudio);
}

bool CTransposeDlg::OnInitDialog()
{
    // With audio this box is disabled and the audio box enabled; without audio it is the reverse.
    if (QWidget* diatonic = GetDlgItem(this, kDiatonicId))
        diatonic->setEnabled(!m_hasAudio);
    if (QWidget* audio = GetDlgItem(this, kTransposeAudioId)) {
        audio->setEnabled(m_hasAudio);
        audio->hide();
    }
    return CGenDialog::OnInitDialog();
}
