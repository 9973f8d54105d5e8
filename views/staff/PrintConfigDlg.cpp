/*
 * Lets the user pick the rastral size through a modal dialog: RunPrintConfigDialog puts the
 * current index into m_rastral, OnInitDialog shows it in the combo, and OnOK reads the choice
 * back. The settings are touched only after OK, so a cancelled dialog leaves them as they were.
 */
#include "views/staff/PrintConfigDlg.h"

#include "notation/StaffDoc.h"
#include "ui/UiStrings.h"

#include <QComboBox>
#include <QLabel>

CPrintConfigDlg::CPrintConfigDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Staff View Print Configure"));
    m_combo = AddCombo(kRastralId, CRect(10, 30, 250, 54), false);
    AddStatic(0, QStringLiteral("&Rastral Size:"), CRect(10, 8, 250, 26))->setBuddy(m_combo);
    for (int i = 0; i < 9; ++i)
        m_combo->addItem(QString::fromUtf8(RastralSizeName(i)));
    AddButton(IDOK, LoadUiString(16560), CRect(265, 8, 340, 31), true);
    AddButton(IDCANCEL, LoadUiString(16561), CRect(265, 37, 340, 60));
    AddButton(ID_HELP, LoadUiString(17251), CRect(265, 66, 340, 89));
    SetClientSize(350, 100);
}

bool CPrintConfigDlg::OnInitDialog()
{
    const bool answer = CGenDialog::OnInitDialog();
    // An index the list lacks, such as -1, shows as an empty box.
    m_combo->setCurrentIndex(m_rastral >= 0 && m_rastral < m_combo->count() ? m_rastral : -1);
    return answer;
}

void CPrintConfigDlg::OnOK()
{
    // With nothing selected this is -1, which RunPrintConfigDialog stores as 2.
    m_rastral = m_combo->currentIndex();
    CGenDialog::OnOK();
}

bool RunPrintConfigDialog(CStaffDoc& settings, QWidget* parent)
{
    CPrintConfigDlg dlg(parent);
    dlg.m_rastral = settings.rastralIndex;
    if (dlg.DoModal() != IDOK)
        return false;
    settings.SetRastralSize(dlg.m_rastral < 0 || dlg.m_rastral > 8 ? 2 : dlg.m_rastral);
    settings.SaveSettings();
    return true;
}
