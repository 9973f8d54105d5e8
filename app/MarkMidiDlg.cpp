/*
 * Builds a small dialog with one check box and copies its state to and from m_mark.
 */
#include "app/MarkMidiDlg.h"

#include "platform/ui/Controls.h"

CMarkMidiDlg::CMarkMidiDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("File Options"));
    SetHelpContextId(kHelpContext);
    SetClientSize(300, 110);
    AddStatic(0, QStringLiteral("MIDI File Options"), CRect(10, 10, 290, 26));
    AddCheckBox(IDC_MARK, QStringLiteral("&Mark for Microsoft Media Player"), CRect(20, 36, 290, 56));
    AddButton(IDOK, QStringLiteral("OK"), CRect(130, 76, 206, 100), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(214, 76, 290, 100));
}

void CMarkMidiDlg::DoDataExchange(CDataExchange* pDX)
{
    CGenDialog::DoDataExchange(pDX);
    QWidget* check = GetDlgItem(this, IDC_MARK);
    // Saving reads the box into m_mark; the other direction sets the box from m_mark, so SetMark
    // has to come before that transfer to be seen.
    if (pDX->m_bSaveAndValidate)
        m_mark = GetButtonCheck(check) == BST_CHECKED;
    else
        SetButtonCheck(check, m_mark ? BST_CHECKED : BST_UNCHECKED);
}
