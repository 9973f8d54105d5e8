// The one-track picker.
#include "ui/PickTrackDlg.h"

#include "ui/TrackSlotList.h"

// Lets the user pick one row of a track list and hands its number back through the caller's int.
// The pointer is read in OnInitDialog and written in OnOK, so the int must outlive the dialog. A
// double click on a row goes through OnCommand and ends in the same OnOK as the button.
CPickTrackDlg::CPickTrackDlg(int* track, QWidget* parent) : CGenDialog(kTemplateId, parent), m_pTrack(track)
{
    setWindowTitle(QStringLiteral("Pick Track"));
    SetClientSize(220, 300);
    m_pList = new CTrackSlotList(this, false);
    m_pList->setGeometry(10, 10, 200, 250);
    ::SetDlgCtrlID(m_pList, IDC_TRACK_LIST);
    QObject::connect(m_pList, &QListWidget::itemDoubleClicked, this,
                     [this] { OnCommand(IDC_TRACK_LIST, BN_DOUBLECLICKED, m_pList); });
    AddButton(IDOK, QStringLiteral("OK"), CRect(10, 268, 70, 290), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(80, 268, 140, 290));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(150, 268, 210, 290));
}

bool CPickTrackDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    // A number outside the slots, such as the -1 that OnOK stores for no choice, opens the list
    // with no current row.
    if (m_pTrack && *m_pTrack >= 0 && *m_pTrack < CTrackSlotList::kSlots)
        m_pList->setCurrentRow(*m_pTrack);
    else
        m_pList->setCurrentRow(-1);
    m_pList->setFocus(Qt::OtherFocusReason);
    return false;
}

bool CPickTrackDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (id == IDC_TRACK_LIST && code == BN_DOUBLECLICKED) {
        OnOK();
        return true;
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

void CPickTrackDlg::OnOK()
{
    if (m_pTrack) {
        const QList<QListWidgetItem*> sel = m_pList->selectedItems();
        *m_pTrack = sel.isEmpty() ? -1 : m_pList->row(sel.first());
    }
    CGenDialog::OnOK();
}
