// The several-tracks picker.
#include "ui/PickTracksDlg.h"

#include "ui/TrackSlotList.h"

// Lets the user mark several rows of a track list and hands them back through the caller's set.
// The set is read in OnInitDialog and rewritten in OnOK, so it must outlive the dialog. A double
// click goes through OnCommand to the same OnOK as the button.
CPickTracksDlg::CPickTracksDlg(CSet<int>* tracks, QWidget* parent) : CGenDialog(kTemplateId, parent), m_pTracks(tracks)
{
    setWindowTitle(QStringLiteral("Pick Tracks"));
    SetClientSize(220, 300);
    m_pList = new CTrackSlotList(this, true);
    m_pList->setGeometry(10, 10, 200, 250);
    ::SetDlgCtrlID(m_pList, 1430);
    QObject::connect(m_pList, &QListWidget::itemDoubleClicked, this,
                     [this] { OnCommand(1430, BN_DOUBLECLICKED, m_pList); });
    AddButton(IDOK, QStringLiteral("OK"), CRect(10, 268, 70, 290), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(80, 268, 140, 290));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(150, 268, 210, 290));
}

bool CPickTracksDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    m_pList->clearSelection();
    if (m_pTracks) {
        for (int i = 0; i < m_pTracks->GetCount(); ++i) {
            const int t = m_pTracks->GetAt(i);
            // Numbers outside the slots have no row to select, so they are gone from the set after
            // OK.
            if (t >= 0 && t < CTrackSlotList::kSlots)
                m_pList->item(t)->setSelected(true);
        }
    }
    m_pList->setFocus(Qt::OtherFocusReason);
    return false;
}

bool CPickTracksDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (id == 1430 && code == BN_DOUBLECLICKED) {
        OnOK();
        return true;
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

void CPickTracksDlg::OnOK()
{
    if (m_pTracks) {
        // Emptied first so that deselected tracks drop out; rows are then added in ascending
        // order.
        m_pTracks->RemoveAll();
        for (int i = 0; i < m_pList->count(); ++i)
            if (m_pList->item(i)->isSelected())
                m_pTracks->Add(i);
    }
    CGenDialog::OnOK();
}
