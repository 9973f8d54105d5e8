// Wave files dropped on the audio view's pane: read them all first (any that is no wave or fails
// to read ends the drop with nothing inserted), one after another from the drop point on the
// dropped row's track (a stereo file's right half on the next row's track), then each clip one
// undoable insertion; the tracks go to the first audio output, a stereo pair panned apart.
#include "views/audio/AudioView.h"

#include "editing/LiveSends.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "audio/AudEvent.h"
#include "document/TunemillDoc.h"
#include "editing/AudProgressSinks.h"
#include "editing/EnsureTrack.h"
#include "editing/InsertEvent.h"
#include "platform/ui/MessageBox.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

namespace {

struct DropEventDeleter {
    void operator()(CAudEvent* e) const { CAudEvent::Destroy(e); }
};
using DropEventPtr = std::unique_ptr<CAudEvent, DropEventDeleter>;

// The clips gathered for one target track, at their sample positions.
struct SDroppedClip {
    int64_t position;
    DropEventPtr event;
};

void WarnDrop(int stringId)
{
    WarningMessageText(QString::fromUtf8(GetResString(GetResourceModule(), stringId)));
}

// "KICK.wav" -> "Kick": the name without folder and extension, lower case, first letter upper.
std::string ClipNameOf(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.resize(dot);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!name.empty())
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

bool IsWaveName(const std::string& path)
{
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = name.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".WAV";
}

// Stops a running transport for the drop and starts it again afterwards.
class CDropTransportPause {
public:
    explicit CDropTransportPause(IPlayTransport& transport) : m_transport(transport)
    {
        m_restart = transport.IsRunning();
        if (m_restart)
            transport.Stop();
    }
    ~CDropTransportPause()
    {
        if (m_restart)
            m_transport.PlayOrStop();
    }

private:
    IPlayTransport& m_transport;
    bool m_restart = false;
};

} // namespace

bool CAudioView::OnDropFiles(const std::vector<std::string>& paths, int x, int y)
{
    CSeq* song = GetSong();
    CTunemillDoc* doc = GetDocument();
    if (!song || !doc)
        return false;
    // The rows the drop lands on are the song's as it is now.
    if (m_needRebuild)
        RebuildRows(-1);
    CDropTransportPause pause(doc->Transport());
    const int64_t dropSample = std::max<int64_t>(m_h.ToValue(x), 0);
    const int32_t dropTick = song->SamplesToTicks(dropSample);
    const int64_t units = m_v.ToValue(y);
    if (units < 0 || units / CAudioRows::kRowUnits >= m_rows.GetRowCount())
        return false;
    const int row = static_cast<int>(units / CAudioRows::kRowUnits);
    const int targets[2] = {m_rows.GetRow(row).GetNumber(), row + 1 < m_rows.GetRowCount()
                                                                 ? m_rows.GetRow(row + 1).GetNumber()
                                                                 : m_rows.GetRow(row).GetNumber() + 1};
    std::vector<SDroppedClip> gathered[2];

    // Every file is read before anything is inserted, the reads sharing one progress box.
    int64_t running = dropSample;
    std::optional<CNestedProgressGuard> progress(std::in_place, static_cast<int32_t>(paths.size()));
    for (const std::string& path : paths) {
        if (!IsWaveName(path)) {
            WarnDrop(kStrNotWave);
            return false;
        }
        DropEventPtr left(CAudEvent::Create()), right(CAudEvent::Create());
        if (!left || !right) {
            WarnDrop(kStrOutOfMemory);
            return false;
        }
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const bool read = left->ImportRiffWave(song->GetAudDocument(), path.c_str(), right.get());
        QGuiApplication::restoreOverrideCursor();
        if (!read) {
            WarnDrop(kStrImportFailed);
            return false;
        }
        const std::string name = ClipNameOf(path);
        const int64_t advance = left->GetDuration();
        DropEventPtr pair[2] = {std::move(left), std::move(right)};
        for (int i = 0; i < 2; ++i) {
            if (pair[i]->GetDuration() <= 0)
                continue;
            pair[i]->SetDescription(name);
            gathered[i].push_back({running, std::move(pair[i])});
        }
        running += advance;
    }
    progress.reset();

    CTrack* made[2] = {nullptr, nullptr};
    bool wasMidi[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        if (gathered[i].empty())
            continue;
        CTrack* before = song->GetTrack(targets[i]);
        wasMidi[i] = !before || CTrack::IsMidiPort(before->GetPort());
        CTrack* track = EnsureTrackWithStream(song, targets[i]);
        if (!track) {
            WarnDrop(kStrOutOfMemory);
            return false;
        }
        made[i] = track;
        for (SDroppedClip& clip : gathered[i]) {
            const int32_t tick = song->SamplesToTicks(clip.position);
            CStream* stream = track->FindNearestClip(dropTick);
            CEvent e;
            e.InitAudio(clip.event.release());
            e.SetTime(tick);
            if (!stream || !InsertEventUndoable(stream, stream->FindTime(tick), e, this)) {
                WarnDrop(kStrOutOfMemory);
                RebuildRows(-1);
                return false;
            }
        }
    }
    for (int i = 0; i < 2; ++i)
        if (made[i] && wasMidi[i])
            made[i]->SetPort(doc->Transport().AudioChannelToPort(0));
    if (made[0] && made[1]) {
        SetTrackPan(LiveSendsOf(made[0]), *made[0], 0);
        SetTrackPan(LiveSendsOf(made[1]), *made[1], 127);
    }
    if (song->GetClock() == CSeq::Internal) {
        song->SetClock(CSeq::AudioClock);
        doc->SetModifiedFlag(true);
    }
    RebuildRows(-1);
    if (m_pane)
        m_pane->update();
    return true;
}
