/*
 * Lets the user pick a track's output from a single list and hands the choice to the track port
 * command. The installed callback seeds a local value, the dialog selects the matching row, and OK
 * writes the chosen port back through the pointer. The command is changed only after that, so
 * cancelling leaves it as it was.
 */
#include "views/track/TrackPortDlg.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "editing/CommandDialogs.h"
#include "editing/TrackPropertyCommands.h"
#include "editing/Selection.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "views/base/ViewTransport.h"
#include "views/track/TrackView.h"

#include <QComboBox>
#include <QLabel>

// The transport is kept by reference and the port by pointer, so both must outlive the dialog. A
// null port is allowed: nothing is preselected and nothing written.
CTrackPortDlg::CTrackPortDlg(const IPlayTransport& transport, int* port, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_transport(transport), m_port(port)
{
    setWindowTitle(tr("Track Port"));
    m_list = AddCombo(kPortId, CRect(60, 12, 330, 34), false);
    AddStatic(0, tr("&Port:"), CRect(10, 15, 58, 33))->setBuddy(m_list);
    AddButton(IDOK, tr("OK"), CRect(10, 48, 85, 72), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(95, 48, 170, 72));
    AddButton(ID_HELP, tr("Help"), CRect(255, 48, 330, 72));
    SetClientSize(340, 82);
}

bool CTrackPortDlg::OnInitDialog()
{
    const bool ok = CGenDialog::OnInitDialog();
    const QIcon audioIcon(QPixmap::fromImage(CTrackView::PortIcon(true)));
    const QIcon midiIcon(QPixmap::fromImage(CTrackView::PortIcon(false)));
    const QString audioPrefix = QString::fromUtf8(GetResString(GetResourceModule(), 16862));
    const QString midiPrefix = QString::fromUtf8(GetResString(GetResourceModule(), 16863));
    const int audio = m_transport.GetAudioPortCount(), midi = m_transport.GetMidiOutPortCount();
    // Audio ports are numbered below zero and MIDI ports from zero. Two audio and three MIDI
    // outputs give -2, -1, 0, 1, 2. The number travels as the item's data, since it differs from
    // the row index once there are audio ports.
    for (int port = -audio; port < midi; ++port) {
        const bool isAudio = port < 0;
        m_list->addItem(isAudio ? audioIcon : midiIcon,
                        (isAudio ? audioPrefix : midiPrefix) + QString::fromStdString(m_transport.GetPortName(port)), port);
    }
    // A port that is no longer in the list is found at -1, which leaves the box without a choice.
    m_list->setCurrentIndex(m_port ? m_list->findData(*m_port) : -1);
    return ok;
}

void CTrackPortDlg::OnOK()
{
    // Nothing chosen (no outputs at all) keeps the port.
    if (m_port && m_list->currentIndex() >= 0)
        *m_port = m_list->currentData().toInt();
    CGenDialog::OnOK();
}

void InstallTrackPortDialog()
{
    InstallCommandDialog(CCmdTrackPort::kCommandId, [](CCommand& command, CSelection* selection) {
        auto& port = static_cast<CCmdTrackPort&>(command);
        // The command's own value is the starting choice when there is no selection or no current
        // track.
        int value = port.m_value;
        // The list opens on the current track's port.
        if (CTrack* track = selection ? selection->GetSong()->GetTrack(CurrentTrackOf(selection)) : nullptr)
            value = track->GetPort();
        CTrackPortDlg dlg(SongTransport(selection ? selection->GetSong() : nullptr), &value);
        if (dlg.DoModal() != IDOK)
            return false;
        port.m_value = value;
        return true;
    });
}
