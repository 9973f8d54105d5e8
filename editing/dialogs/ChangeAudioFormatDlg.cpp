/*
 * Builds the dialog's controls in the constructor, loads the starting values in OnInitDialog and
 * copies the choices back to the members in OnOK. The getters therefore give the starting values
 * until OK is pressed.
 */
#include "editing/dialogs/ChangeAudioFormatDlg.h"

#include "platform/ui/Wnd.h"

#include <QCheckBox>
#include <QComboBox>

CChangeAudioFormatDlg::CChangeAudioFormatDlg(int dither, int depthIndex, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_dither(dither), m_depthIndex(depthIndex)
{
    setWindowTitle(QStringLiteral("Change Audio Format"));
    AddStatic(-1, QStringLiteral("&New Bit Depth:"), CRect(10, 14, 100, 32));
    QComboBox* list = AddCombo(IDC_BIT_DEPTH, CRect(104, 10, 170, 34), false);
    list->addItems({QStringLiteral("16"), QStringLiteral("24")});
    AddCheckBox(IDC_DITHER, QStringLiteral("&Dither"), CRect(10, 44, 170, 64));
    AddButton(IDOK, QStringLiteral("OK"), CRect(185, 10, 260, 33), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(185, 39, 260, 62));
    SetClientSize(270, 74);
    // activated comes from the user's choice only, even when the same item is picked again; the
    // setCurrentIndex calls in OnInitDialog do not trigger it.
    connect(list, &QComboBox::activated, this, [this](int index) { GetDlgItem(this, IDC_DITHER)->setEnabled(index == 0); });
}

bool CChangeAudioFormatDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    auto* list = qobject_cast<QComboBox*>(GetDlgItem(this, IDC_BIT_DEPTH));
    auto* dither = qobject_cast<QCheckBox*>(GetDlgItem(this, IDC_DITHER));
    dither->setChecked(m_dither != 0);
    list->setCurrentIndex(m_depthIndex);
    // Uses the depth passed in, not the item shown after the list is cut down below.
    dither->setEnabled(m_depthIndex == 0);
    // Only 16 bits is offered: the first item chosen, the others gone.
    list->setCurrentIndex(0);
    // Removing from the end keeps index 0, the chosen item, in place.
    while (list->count() > 1)
        list->removeItem(list->count() - 1);
    return true;
}

void CChangeAudioFormatDlg::OnOK()
{
    auto* list = qobject_cast<QComboBox*>(GetDlgItem(this, IDC_BIT_DEPTH));
    auto* dither = qobject_cast<QCheckBox*>(GetDlgItem(this, IDC_DITHER));
    // A combo box without a selection reports -1, which is taken as index 0, 16 bits.
    m_depthIndex = list->currentIndex() < 0 ? 0 : list->currentIndex();
    m_dither = dither->isChecked() ? 1 : 0;
    CGenDialog::OnOK();
}
