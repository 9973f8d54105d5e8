// A track's clips and their events, clip by clip and each clip in its own order, for tests that
// read what an edit, a recording or a file left on a track. A null track has none.
#pragma once

#include "song/Event.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <cstdint>
#include <vector>

struct TrackEvent {
    CStream* clip;
    int index;            // within the clip
    const CEvent* event;  // as the clip stores it: its time counts from the clip's start
    int32_t time;         // absolute

    // A copy at its absolute time, as CStream::GetEvent gives it.
    CEvent Copy() const
    {
        CEvent e;
        clip->GetEvent(e, index);
        return e;
    }
};

inline std::vector<CStream*> ClipsOnTrack(const CTrack* track)
{
    std::vector<CStream*> out;
    for (int c = 0; track && c < track->GetStreams().GetCount(); ++c)
        out.push_back(track->GetStreams().GetAt(c));
    return out;
}

// The events point into the clips: an edit of a clip leaves them stale.
inline std::vector<TrackEvent> EventsOnTrack(const CTrack* track)
{
    std::vector<TrackEvent> out;
    for (CStream* clip : ClipsOnTrack(track))
        for (int i = 0; i < clip->GetEventCount(); ++i) {
            int32_t time = 0;
            const CEvent* e = clip->GetEventPtr(i, &time);
            out.push_back({clip, i, e, time});
        }
    return out;
}
