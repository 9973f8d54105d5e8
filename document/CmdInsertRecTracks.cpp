/*
 * Apply does both directions by the sign of n: it renumbers the tracks above the base, creates or
 * destroys the ones between, and hands mute and record arming from the base to the last new track
 * or back. Views are told after each stage, and m_state, set at the end, decides whether Undo or
 * Redo may run next.
 */
#include "document/CmdInsertRecTracks.h"

#include "editing/LiveSends.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <vector>

namespace {

// Packs n into the high 16 bits and the first track into the low 16. The mask keeps a negative n
// in its half: n = -2 with first = 4 gives 0xFFFE0004.
intptr_t ShiftArgument(int n, int first)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(n & 0xFFFF) << 16) | static_cast<uint32_t>(first & 0xFFFF));
}

// The tracks numbered above `above`, in dictionary order.
std::vector<CTrack*> TracksAbove(CSeq* song, int above)
{
    std::vector<CTrack*> out;
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i)
        if (tracks.GetKeyAt(i) > above)
            out.push_back(tracks.GetValueAt(i));
    return out;
}

} // namespace

bool CCmdInsertRecTracks::Apply(int n)
{
    CSeq* song = m_document ? m_document->GetSong() : nullptr;
    CTrack* base = song ? song->GetTrack(m_baseTrack) : nullptr;
    if (!base || n == 0)
        return false;
    if (n > 0) {
        // Highest first, so that no number is taken while the tracks move up.
        std::vector<CTrack*> above = TracksAbove(song, m_baseTrack);
        for (auto it = above.rbegin(); it != above.rend(); ++it)
            (*it)->SetNumber((*it)->GetNumber() + n);
        m_document->NotifyViews(nullptr, hintTracksShifted, ShiftArgument(n, m_baseTrack + 1));
        SetTrackMute(m_document->Transport(), *base, true);
        SetTrackRecordArmed(m_document->Transport(), *base, false);
        m_document->NotifyViews(nullptr, hintTracksChanged, m_baseTrack);
        // With base 3 and n = 2, track 4 is muted and unarmed, and track 5 is audible and armed.
        for (int number = m_baseTrack + 1; number <= m_baseTrack + n; ++number) {
            CTrack* track = CTrack::Create(song, number);
            if (!track)
                return false;
            // Properties are copied first, so that the mute and arming set next are what the track
            // keeps.
            base->CopyProperties(track);
            const bool last = number == m_baseTrack + n;
            SetTrackMute(m_document->Transport(), *track, !last);
            SetTrackRecordArmed(m_document->Transport(), *track, last);
            m_document->NotifyViews(nullptr, hintTrackReplaced, number);
        }
        m_state = undoStateDone;
        return true;
    }
    for (int number = m_baseTrack + 1; number <= m_baseTrack - n; ++number) {
        if (CTrack* track = song->GetTrack(number)) {
            // Views hear of the removal while the track still exists.
            m_document->NotifyViews(nullptr, hintTrackLeaving, number);
            CTrack::Destroy(track);
        }
    }
    // Lowest first this time, into the numbers just freed: with base 3 and n = -2, track 6 becomes
    // 4, then 7 becomes 5.
    for (CTrack* track : TracksAbove(song, m_baseTrack))
        track->SetNumber(track->GetNumber() + n);
    m_document->NotifyViews(nullptr, hintTracksShifted, ShiftArgument(n, m_baseTrack + 1));
    SetTrackMute(m_document->Transport(), *base, false);
    SetTrackRecordArmed(m_document->Transport(), *base, true);
    m_document->NotifyViews(nullptr, hintTracksChanged, m_baseTrack);
    m_state = undoStateUndone;
    return true;
}
