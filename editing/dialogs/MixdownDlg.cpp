/*
 * Runs an audio mixdown from a dialog: it takes the destination slot, enables mixing on the
 * command and, in real time, plays the song until the user or the timer stops it. OnOK serves as
 * both Start and Stop, and m_state tells which one a press means. The timer runs only while
 * recording and ends the mix through NotifyMixdownPlaybackEnded, which finds the dialog by g_open.
 * An offline mix skips playback, and the dialog just closes with OK.
 */
#include "editing/dialogs/MixdownDlg.h"

#include "audio/AudChannels.h"
#include "editing/CmdAudMixdown.h"
#include "editing/EditTransport.h"
#include "platform/ui/Window.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/TrackSlotList.h"
#include "ui/UiStrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

constexpr int IDS_OK = 16560;
constexpr int IDS_STOP = 17185;

// Set in OnInitDialog rather than in the constructor, so a dialog that has not opened yet is not
// reported.
CMixdownDlg* g_open = nullptr;

// The slots drawn as the pick-track lists draw them, for the dialog's song.
class CSlotItemDelegate : public QStyledItemDelegate {
public:
    CSlotItemDelegate(QObject* parent, CSeq* song) : QStyledItemDelegate(parent), m_song(song) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        CDC dc(*p);
        // The row is used as the slot number, so the combo must hold the slots in order with none
        // left out.
        CTrackSlotList::DrawItem(dc, CRect(opt.rect), index.row(), m_song, (opt.state & QStyle::State_Selected) != 0,
                                 (opt.state & QStyle::State_HasFocus) != 0);
    }
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex&) const override
    {
        return QSize(opt.rect.width(), CTrackSlotList::ItemHeight());
    }

private:
    CSeq* m_song;
};

} // namespace

CMixdownDlg::CMixdownDlg(CCmdAudMixdown& command, CSeq* song, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_command(command), m_song(song)
{
    setWindowTitle(QStringLiteral("Mixdown Audio"));
    AddStatic(-1, QStringLiteral("&Destination Track:"), CRect(10, 12, 130, 30));
    m_list = AddCombo(kTrackListId, CRect(130, 8, 330, 32), false);
    if (m_list) {
        // A Qt view does not own its delegate, so the list is made its parent and deletes it.
        m_list->setItemDelegate(new CSlotItemDelegate(m_list, song));
        // The closed box shows the item's text: the number and the name as the list draws them.
        for (int i = 0; i < CTrackSlotList::kSlots; ++i) {
            const CTrack* track = song ? song->GetTrack(i) : nullptr;
            // Slot 0 reads as 1, but the index stays zero-based, and OnOK stores that index in the
            // command.
            m_list->addItem(QString::number(i + 1) + QStringLiteral("   ") +
                            (track ? QString::fromUtf8(track->GetName()) : LoadUiString(IDS_BLANK_TRACK)));
        }
    }
    m_each = AddCheckBox(kEachOutputId, QStringLiteral("&Create a mix for each wave device"), CRect(10, 44, 330, 64));
    m_start = AddButton(IDOK, QStringLiteral("Start"), CRect(340, 8, 420, 32), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(340, 38, 420, 62));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(340, 68, 420, 92));
    SetClientSize(430, 100);
    // The end of playback, as the transport's idle step would tell it, or the end of the
    // song's audio, where the mix is whole and Stop is pressed for the user.
    m_poll = new QTimer(this);
    m_poll->setInterval(50);
    QObject::connect(m_poll, &QTimer::timeout, this, [this] {
        if (m_state == stateRecording && (!IEditTransport::Get().IsPlaying() || IEditTransport::Get().GetAudioChannels().IsMixdownAtEnd()))
            NotifyMixdownPlaybackEnded();
    });
}

CMixdownDlg::~CMixdownDlg()
{
    // Another dialog may have registered itself since, and its pointer must stay.
    if (g_open == this)
        g_open = nullptr;
}

CMixdownDlg* CMixdownDlg::GetOpen() { return g_open; }

bool CMixdownDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    g_open = this;
    if (m_list)
        m_list->setCurrentIndex(m_song ? CCmdAudMixdown::ProposeDestination(m_song) : 0);
    if (m_start && m_command.IsOffline())
        m_start->setText(LoadUiString(IDS_OK));
    return true;
}

void CMixdownDlg::OnOK()
{
    // A press that arrives while StartPlayback is still running must not start a second mix.
    if (m_state == stateStarting)
        return;
    if (m_state == stateRecording) {
        IEditTransport::Get().StopPlayback();
        m_state = stateIdle;
        m_poll->stop();
        CGenDialog::OnOK();
        return;
    }
    if (m_list)
        m_command.m_track.m_value = m_list->currentIndex();
    if (m_each)
        m_command.m_eachOutput.m_value = m_each->isChecked() ? 1 : 0;
    // Mixing has to be enabled before playback starts; a refusal closes the dialog as cancelled.
    if (!m_song || !m_command.EnableMixing(m_song)) {
        CGenDialog::OnCancel();
        return;
    }
    if (m_command.IsOffline()) {
        CGenDialog::OnOK();
        return;
    }
    m_command.SetMixStart(m_song->GetNow());
    m_state = stateStarting;
    // Both answers are needed: with the transport not running, the first timer tick would close
    // the dialog as if the mix had finished.
    if (IEditTransport::Get().StartPlayback(m_song) && IEditTransport::Get().IsPlaying()) {
        if (m_start)
            m_start->setText(LoadUiString(IDS_STOP));
        m_state = stateRecording;
        m_poll->start();
    } else {
        m_state = stateIdle;
        CGenDialog::OnCancel();
    }
}

void CMixdownDlg::OnCancel()
{
    // An offline mix starts no playback here, so there is none to stop.
    if (m_state == stateRecording && !m_command.IsOffline())
        IEditTransport::Get().StopPlayback();
    if (m_state == stateStarting)
        return;
    m_state = stateIdle;
    m_poll->stop();
    CGenDialog::OnCancel();
}

void CMixdownDlg::OnPlaybackEnded()
{
    // The stop branch of OnOK closes the dialog with OK, so reaching the end counts as a finished
    // mix, not a cancelled one.
    if (m_state == stateRecording)
        OnOK();
    else if (m_state == stateStarting)
        OnCancel();
}

void NotifyMixdownPlaybackEnded()
{
    if (CMixdownDlg* dlg = CMixdownDlg::GetOpen())
        dlg->OnPlaybackEnded();
}
