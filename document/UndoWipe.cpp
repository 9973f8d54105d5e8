/*
 * Wipes the ranges that were recorded over from copies of the affected clips, then swaps those
 * copies into the song. Build does the wiping and leaves the action done. Undo and Redo exchange
 * originals and copies through the same swapper, and m_state admits only the step that is due.
 */
#include "document/UndoWipe.h"

#include "document/TunemillDoc.h"
#include "editing/DuperSwapper.h"
#include "editing/TrkEvtSelection.h"
#include "editing/WipeRange.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <vector>

CUndoWipe::~CUndoWipe()
{
    if (m_swapper)
        DeleteDuperSwapper(m_swapper);
}

bool CUndoWipe::Build(CTunemillDoc* doc, const CSet<CStream*>& keptTakes)
{
    std::vector<CWipeRecRange>& ranges = doc->GetTakeRanges();
    CSeq* song = doc->GetSong();
    m_swapper = song ? CDuperSwapper::Create(song, doc->GetSelection()) : nullptr;
    if (!m_swapper) {
        ranges.clear();
        return false;
    }
    // One armed track is enough to change the rule: the targets are then the armed tracks with an
    // audio or MIDI input, for every range, and range.track is ignored. With none armed, each
    // range wipes only its own track.
    bool anyArmed = false;
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int t = 0; t < tracks.GetCount(); ++t)
        anyArmed = anyArmed || tracks.GetValueAt(t)->IsRecordArmed();

    bool changed = false;
    for (const CWipeRecRange& range : ranges) {
        for (int t = 0; t < tracks.GetCount(); ++t) {
            CTrack* track = tracks.GetValueAt(t);
            const bool target = anyArmed ? track->IsRecordArmed() &&
                                               (track->GetAudioInput() >= 0 || track->GetMidiInputChannels() != 0)
                                         : track->GetNumber() == range.track;
            if (!target)
                continue;
            // The originals of this track now; copies made for an earlier range are edited again.
            std::vector<CStream*> clips;
            for (int c = 0; c < track->GetStreams().GetCount(); ++c)
                clips.push_back(track->GetStreams().GetAt(c));
            for (CStream* clip : clips) {
                if (keptTakes.Contains(clip))
                    continue;
                CStream* copy = nullptr;
                const CDict<CStream*, CStream*>& copies = m_swapper->GetStreamCopies();
                // With ranges 0 to 960 and 1920 to 2880 on one clip, the second pass finds the
                // first pass's copy here and wipes it further, so both gaps end up in one copy.
                if (copies.Contains(clip)) {
                    copies.Lookup(clip, copy);
                    if (!copy)
                        continue;  // wiped empty by an earlier range
                } else if (!m_swapper->DupStreamWithLinked(clip, &copy) || !copy) {
                    continue;
                }
                if (!WipeRange(copy, range.start, range.end))
                    continue;
                changed = true;
                if (copy->GetEventCount() == 0) {
                    // The swapper has to drop the copy before it is destroyed, or the swap would
                    // use a dead pointer. The null check above catches such a clip in later
                    // ranges.
                    m_swapper->DropStreamCopy(copy);
                    CStream::Destroy(copy);
                }
            }
        }
    }
    ranges.clear();
    // Nothing was swapped and m_state is still new, so neither undo nor redo is offered.
    if (!changed)
        return false;
    m_swapper->Swap(true);
    m_state = undoStateDone;
    return true;
}

bool CUndoWipe::Undo()
{
    if (m_state != undoStateDone || !m_swapper)
        return false;
    // Undo and redo make the same call, because each swap exchanges what the previous one put in
    // place.
    m_swapper->Swap(false);
    m_state = undoStateUndone;
    return true;
}

bool CUndoWipe::Redo()
{
    if (m_state != undoStateUndone || !m_swapper)
        return false;
    m_swapper->Swap(false);
    m_state = undoStateDone;
    return true;
}
