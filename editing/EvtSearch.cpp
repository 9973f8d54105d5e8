/*
 * Moves the song's Now to the next event that passes the search filter, and selects events by
 * time. RunSearch asks FindPassingEvent for the earliest match in the searched tracks, first from
 * Now onwards and then, if its callback agrees, from 0 up to where it began. The remembered time
 * links one search to the next, so that Search Next can step past its own last hit.
 */
#include "editing/EvtSearch.h"

#include <vector>

#include "editing/EvtFilter.h"
#include "editing/SelectionHolder.h"
#include "editing/SongDocument.h"
#include "editing/TrkEvtSelection.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

namespace {
int32_t g_lastFound = kNoSearchFound;
}

int32_t GetLastSearchFound()
{
    return g_lastFound;
}

void ResetLastSearchFound()
{
    g_lastFound = kNoSearchFound;
}

int32_t FindPassingEvent(ISongDocument* document, int32_t from, int32_t to)
{
    CSeq* song = document ? document->GetSong() : nullptr;
    if (!song)
        return -1;
    std::vector<int> numbers;
    if (!document->GetActiveViewTracks(numbers)) {
        // The track view shows every track.
        const CDict<int, CTrack*>& tracks = song->GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i)
            numbers.push_back(tracks.GetKeyAt(i));
    }
    int32_t best = -1;
    for (int number : numbers) {
        CTrack* track = song->GetTrack(number);
        if (!track)
            continue;
        for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
            CStream* clip = track->GetStreams().GetAt(c);
            int count = clip->GetEventCount();
            for (int i = clip->FindTime(from); i >= 0 && i < count; ++i) {
                int32_t time = 0;
                const CEvent* e = clip->GetEventPtr(i, &time);
                // Leaving the clip at the first event that cannot improve the result relies on the
                // events being in time order. With best at 960 from an earlier clip, this clip is
                // given up at its first event at 960 or later.
                if (!e || time >= to || (best >= 0 && time >= best))
                    break;
                if (time >= from && EvtFilterMatches(1, *e, time, song)) {
                    best = time;
                    break;
                }
            }
        }
    }
    return best;
}

ESearchResult RunSearch(ISongDocument* document, bool next, const std::function<bool()>& tryFromStart)
{
    CSeq* song = document ? document->GetSong() : nullptr;
    if (!song)
        return searchNotFound;
    int32_t start = song->GetNow();
    // Without the extra tick the event at Now would be found again: after a hit at 960 the search
    // begins at 961. If Now has moved since, it begins at Now itself.
    if (next && start == g_lastFound && start < kNoSearchFound)
        ++start;
    g_lastFound = start;
    int32_t found = FindPassingEvent(document, start, kNoSearchFound);
    ESearchResult result = searchFound;
    if (found < 0) {
        if (!tryFromStart || !tryFromStart()) {
            g_lastFound = kNoSearchFound;
            return searchNotFound;
        }
        // The end is exclusive, so this covers just what the first pass left out. After a hit at
        // 960 that includes 960, so a lone match is found again.
        found = FindPassingEvent(document, 0, start);
        if (found < 0) {
            g_lastFound = kNoSearchFound;
            return searchNotFoundFromStart;
        }
    }
    g_lastFound = found;
    song->SetNow(found);
    return result;
}

void SelectByTime(ISongDocument* document, int32_t from, int32_t thru)
{
    CSelectionHolder* holder = document ? document->GetSelectionHolder() : nullptr;
    if (!holder)
        return;
    CTrkEvtSelection* selection = holder->GetSelection();
    std::vector<int> shown;
    if (document->GetActiveViewTracks(shown))
        selection->SelectAllInActiveView();
    else
        selection->SelectAll(); // the track view shows every track
    selection->SelectTimeRange(from, thru);
    holder->NotifyChanged(nullptr);
}
