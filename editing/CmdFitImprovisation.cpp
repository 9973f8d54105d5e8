/*
 * Uses the event times of one clip as played beats and rebuilds the tempo map so that each gap
 * between them lasts exactly one beat. Do picks that clip and selects everything else, Apply
 * derives the tempos, and OnStream then moves the other clips' events onto the new beats. m_beats
 * and m_beatLength must be filled before the stream walk, which reads them for every event.
 */
#include "editing/CmdFitImprovisation.h"

#include <algorithm>

#include "editing/CmdFitToTime.h"
#include "editing/DuperSwapper.h"
#include "editing/EditMessages.h"
#include "editing/TrkEvtSelection.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"

namespace {

constexpr int kFitImprovOutOfMemory = 17146;

} // namespace

bool CCmdFitImprovisation::GetKspArguments(std::vector<std::string>&)
{
    return true;
}

bool CCmdFitImprovisation::KspBindArguments(const std::vector<std::string>& args, std::string& error)
{
    // The script run fits like the menu command: no options.
    return CCommand::KspBindArguments(args, error);
}

bool CCmdFitImprovisation::Do(CSelection* selection)
{
    CSeq* song = selection->GetSong();
    m_beatClip = nullptr;
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    // Takes the first selected clip in track order; further selected clips are fitted like the
    // unselected ones.
    for (int i = 0; i < tracks.GetCount() && !m_beatClip; ++i) {
        const CWArray<CStream*>& clips = tracks.GetValueAt(i)->GetStreams();
        for (int c = 0; c < clips.GetCount() && !m_beatClip; ++c)
            if (selection->IsStreamSelected(clips.GetAt(c)))
                m_beatClip = clips.GetAt(c);
    }
    if (!m_beatClip)
        return false;
    CTrkEvtSelection everything(song, selection->GetOwner());
    everything.SelectAll();
    // The beat clip is the yardstick and must not be moved by the walk.
    everything.DeselectStream(m_beatClip);
    return CCommand::Do(&everything);
}

bool CCmdFitImprovisation::Prepare(CSelection*, CDuperSwapper* swapper)
{
    return swapper->DupTempoMap();
}

bool CCmdFitImprovisation::Apply(CSelection* working)
{
    CSeq* song = working->GetSong();
    CTempoMap* map = song->GetTempoMap();
    const int n = m_beatClip ? m_beatClip->GetEventCount() : 0;
    // One beat makes no interval, so at least two events are needed.
    if (n < 2)
        return false;
    // The times must be ascending, as OnStream searches them by bisection.
    m_beats.clear();
    for (int i = 0; i < n; ++i) {
        CEvent e;
        m_beatClip->GetEvent(e, i);
        m_beats.push_back(e.GetTime());
    }
    const MeterKeyEntry& meter = song->GetMeterKeyMap()->GetEntry(0);
    // beatValue is a power of two: with a timebase of 480, 2 gives a quarter of 480 ticks and 3 an
    // eighth of 240. The first meter is used for the whole song.
    m_beatLength = static_cast<int64_t>(song->GetTimebase()) * 4 >> meter.beatValue;
    TempoEntry first = map->GetEntry(0);
    const int t0 = first.tempo;
    first.tick = 0;
    // Leaves just the first tempo at tick 0. Failures below call it too, so that no half-built map
    // remains.
    auto reset = [&] { map->ResetTo(first); };
    reset();
    int last = t0;
    for (int k = 1; k < n; ++k) {
        // The tempo scales with beat length over gap: for t0 12000, a beat of 480 and a gap of 500
        // it is 11520, slower because the gap is longer. A gap of 0 would divide by zero.
        const int64_t gap = m_beats[k] - m_beats[k - 1];
        if (gap == 0) {
            reset();
            return false;
        }
        // Rounded to nearest, as the system's MulDiv.
        const int64_t tempo = (static_cast<int64_t>(t0) * m_beatLength * 2 + gap) / (2 * gap);
        if (tempo < CCmdFitToTime::kMinTempo || tempo > CCmdFitToTime::kMaxTempo) {
            reset();
            EditWarning(CCmdFitToTime::kTempoOutOfRange);
            return false;
        }
        if (tempo != last) {
            TempoEntry entry;
            // Interval k starts at beat k - 1 of the new grid: with beats of 480, the third one
            // begins at tick 960.
            entry.tick = static_cast<int>((k - 1) * m_beatLength);
            entry.tempo = static_cast<int>(tempo);
            if (!map->InsertEntry(entry)) {
                reset();
                EditWarning(kFitImprovOutOfMemory);
                return false;
            }
            last = entry.tempo;
        }
    }
    map->Recalc(0);
    return working->ForEachStream(this, true);
}

int CCmdFitImprovisation::OnStream(CSelection*, CStream* clip)
{
    const size_t n = m_beats.size();
    for (int i = 0; i < clip->GetEventCount(); ++i) {
        CEvent event;
        clip->GetEvent(event, i);
        const int64_t start = event.GetTime();
        // Events before the first beat keep their time and length.
        if (start < m_beats[0])
            continue;
        // The beat interval k holds b(k-1) <= start < b(k); the last takes everything after.
        size_t k = std::upper_bound(m_beats.begin(), m_beats.end(), start) - m_beats.begin();
        // An event after the last beat gets n from the search and is brought back to the last
        // interval, whose scale carries on.
        k = std::min(std::max<size_t>(k, 1), n - 1);
        // Cannot be 0, as Apply gives up on equal beats before this walk.
        const int64_t gap = m_beats[k] - m_beats[k - 1];
        // With beats at 100 and 600 and a length of 480, an event at 350 is halfway through and
        // lands on tick 240.
        event.SetTime(static_cast<int64_t>(k - 1) * m_beatLength + (start - m_beats[k - 1]) * m_beatLength / gap);
        // The whole length is scaled by the interval the note starts in, even when it ends in a
        // later one.
        if (event.GetType() == CEvent::Note)
            event.SetDuration(std::min<int64_t>(event.GetDuration() * m_beatLength / gap, CEvent::MaxDuration));
        if (!clip->SetEvent(i, event))
            return walkStop;
    }
    // Sorting waits until the loop is over, since it could change the indexes the loop runs on.
    clip->Sort();
    return walkNext;
}
