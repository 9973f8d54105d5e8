/*
 * Asks in which of two formats a song is to be saved. The constructor lays out the controls, and
 * DoDataExchange carries the choice between the radio buttons and m_format in both directions;
 * callers read it through GetFormat once the dialog has closed.
 */
#include "app/SaveFormatDlg.h"

#include "platform/ui/Controls.h"

#include <QLabel>

CSaveFormatDlg::CSaveFormatDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Save Format"));
    SetClientSize(380, 250);
    AddStatic(0, QStringLiteral("This was originally a Hearthdesk 3.0 format file."), CRect(10, 10, 370, 26));
    AddStatic(0, QStringLiteral("Save it as:"), CRect(10, 34, 370, 50));
    AddRadio(IDC_NEW, QStringLiteral("&New Hearthdesk format 4.0 or higher"), CRect(20, 54, 370, 74), true);
    AddRadio(IDC_OLD, QStringLiteral("&Old Hearthdesk 3.0 compatible format"), CRect(20, 76, 370, 96), false);
    const char* notes[] = {
        "NOTE: Saving using the old Hearthdesk 3.0 format will result in the loss of attributes that are not supported by that format.",
        "TIP: Unless you need to open this file using an older version of Hearthdesk, you should choose to save using the new 4.0 format or higher."};
    AddStatic(0, QString::fromLatin1(notes[0]), CRect(10, 104, 370, 144))->setWordWrap(true);
    AddStatic(0, QString::fromLatin1(notes[1]), CRect(10, 150, 370, 200))->setWordWrap(true);
    AddButton(IDOK, QStringLiteral("OK"), CRect(210, 216, 286, 240), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(294, 216, 370, 240));
}

void CSaveFormatDlg::DoDataExchange(CDataExchange* pDX)
{
    CGenDialog::DoDataExchange(pDX);
    QWidget* newer = GetDlgItem(this, IDC_NEW);
    QWidget* older = GetDlgItem(this, IDC_OLD);
    if (pDX->m_bSaveAndValidate) {
        // The old format needs its button checked; anything else counts as the new one, so the
        // format that loses attributes is not picked by default.
        m_format = GetButtonCheck(older) == BST_CHECKED ? OldFormat : NewFormat;
    } else {
        // Both buttons are set explicitly, so the pair agrees with m_format whatever was checked
        // before. On first showing that is the new format.
        SetButtonCheck(newer, m_format == NewFormat ? BST_CHECKED : BST_UNCHECKED);
        SetButtonCheck(older, m_format == OldFormat ? BST_CHECKED : BST_UNCHECKED);
    }
}
