/*
 * Sorting is done in two stages: SortTracksMap works out a permutation of all 256 track numbers
 * without touching the song, and a CSortTracks action applies it. Undo applies the inverse
 * permutation through the same ApplyMap, so the action stores no tracks, only the map. The state
 * field lets Undo and Redo run only in alternation after the first Do.
 */
#include "editing/SortTracks.h"

#include <climits>
#include <cstring>

#include "editing/CommandText.h"
#include "editing/EditMessages.h"
#include "editing/EditTransport.h"
#include "editing/Hints.h"
#include "editing/SelectionHolder.h"
#include "editing/SongDocument.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "song/Seq.h"
#include "song/Track.h"

namespace {

constexpr int kOutOfMemory = 17146;

int NumericKey(const CTrack* track, int key, CSelection* selection)
{
    // Flags sort as 0 and 1, so ascending order puts unmuted tracks before muted ones. Without a
    // selection every track gets 0 for sortBySelected.
    switch (key) {
    case sortByMuted: return track->IsMuted() ? 1 : 0;
    case sortByArchived: return track->IsArchived() ? 1 : 0;
    case sortBySelected: return selection && selection->IsTrackInSelection(track->GetNumber()) ? 1 : 0;
    case sortBySize: return track->GetEventCount();
    case sortByPort: return track->GetPort();
    case sortByChannel: return track->GetChannel();
    default: return 0;
    }
}

} // namespace

const char* CSortTracks::GetName()
{
    return GetCommandMenuText(kCommandId);
}

void CSortTracks::ApplyMap(const Map& map)
{
    CSeq* song = m_document->GetSong();
    CEditPauseGuard guard(song);
    // Out of the way first, so that no new number collides with a track not yet moved.
    for (int t = 0; t < 256; ++t)
        if (map[t] != t)
            if (CTrack* track = song->GetTrack(t))
                track->SetNumber(t + 256);
    // Each parked track is found again by its old number plus 256: with map[7] = 2, track 7 goes
    // to 263 and then to 2.
    for (int t = 0; t < 256; ++t)
        if (map[t] != t)
            if (CTrack* track = song->GetTrack(t + 256))
                track->SetNumber(map[t]);
    // Sent once all numbers are final. The pointer holds only during this call, since Undo passes
    // a local map.
    m_document->NotifyViews(nullptr, hintTracksRemapped, reinterpret_cast<intptr_t>(map.data()));
}

bool CSortTracks::Do()
{
    ApplyMap(m_map);
    m_state = undoStateDone;
    return true;
}

bool CSortTracks::Redo()
{
    if (m_state != undoStateUndone)
        return false;
    return Do();
}

bool CSortTracks::Undo()
{
    if (m_state != undoStateDone)
        return false;
    Map inverse;
    // The map is a permutation, so this fills every entry of inverse: if track 3 became 0,
    // inverse[0] is 3.
    for (int t = 0; t < 256; ++t)
        inverse[m_map[t]] = static_cast<int16_t>(t);
    ApplyMap(inverse);
    m_state = undoStateUndone;
    return true;
}

CSortTracks::Map SortTracksMap(ISongDocument* document, int key, int order)
{
    CSeq* song = document->GetSong();
    CSelection* selection = document->GetSelectionHolder() ? document->GetSelectionHolder()->GetSelection() : nullptr;
    const bool ascending = order == sortAscending;
    int entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = i;
    // Whether entry a is strictly better than entry b. Empty numbers lose to every track.
    auto better = [&](int a, int b) {
        const CTrack* ta = song->GetTrack(a);
        const CTrack* tb = song->GetTrack(b);
        if (key == sortByName) {
            if (!ta || !tb)
                return ta && !tb;
            const int c = std::strcmp(ta->GetName(), tb->GetName()); // unsigned bytes, case-sensitive
            return ascending ? c < 0 : c > 0;
        }
        // An empty number takes the worst key for the order, which moves the gaps behind the
        // tracks.
        const int empty = ascending ? INT_MAX : INT_MIN;
        const int ka = ta ? NumericKey(ta, key, selection) : empty;
        const int kb = tb ? NumericKey(tb, key, selection) : empty;
        return ascending ? ka < kb : ka > kb;
    };
    // A selection sort with swaps: equal keys never replace the candidate.
    for (int p = 0; p < 256; ++p) {
        int candidate = p;
        for (int j = p + 1; j < 256; ++j)
            if (better(entries[j], entries[candidate]))
                candidate = j;
        // The displaced entry lands in the candidate's old place, so tracks with equal keys can
        // change their relative order: keys 2, 2, 1 on tracks 0, 1, 2 give the order 2, 1, 0.
        std::swap(entries[p], entries[candidate]);
    }
    CSortTracks::Map map;
    // entries lists old numbers by new position, and the map needs the reverse: entries[0] = 5
    // becomes map[5] = 0.
    for (int k = 0; k < 256; ++k)
        map[entries[k]] = static_cast<int16_t>(k);
    return map;
}

bool SortTracksBy(ISongDocument* document, int key, int order)
{
    if (!document || key < sortByName || key > sortByChannel || (order != sortAscending && order != sortDescending))
        return false;
    auto* action = new CSortTracks(document, SortTracksMap(document, key, order));
    action->Do();
    // The tracks are already renumbered here. If the history refuses the step, the action still
    // belongs to this function, which restores the numbers before deleting it.
    if (!document->GetUndoHistory().Push(action)) {
        action->Undo();
        delete action;
        EditWarning(kOutOfMemory);
        return false;
    }
    return true;
}
