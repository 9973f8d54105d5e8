/*
 * Keeps a track's audio clips sorted by start, with a running maximum of their ends beside them.
 * Fill reads the audio events of the track's streams and passes them to Insert, which finds the
 * place through FindClip and has the maxima renewed from there. Fill only adds, so filling a row
 * again needs RemoveAll first.
 */
#include "views/audio/AudViewTrk.h"

#include "song/Event.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <climits>

// With starts 10, 20, 20, 30 and time 20, after gives 3 (the clip at 30) and before gives 0 (the
// clip at 10).
int CAudViewTrk::FindClip(int64_t time, bool after) const
{
    if (m_clips.empty())
        return -1;
    if (after) {
        auto it = std::upper_bound(m_clips.begin(), m_clips.end(), time,
                                   [](int64_t t, const SAudViewClip& c) { return t < c.start; });
        return static_cast<int>(it - m_clips.begin());
    }
    auto it = std::lower_bound(m_clips.begin(), m_clips.end(), time,
                               [](const SAudViewClip& c, int64_t t) { return c.start < t; });
    return std::max(0, static_cast<int>(it - m_clips.begin()) - 1);
}

void CAudViewTrk::Insert(const SAudViewClip& clip)
{
    // An empty row yields -1, which becomes position 0.
    const int at = std::max(0, FindClip(clip.start, true));
    m_clips.insert(m_clips.begin() + at, clip);
    UpdateMaxEnds(static_cast<size_t>(at));
}

// Entries before from cover only clips in front of the change and stay valid. Ends 50, 30, 70 give
// 50, 50, 70.
void CAudViewTrk::UpdateMaxEnds(size_t from)
{
    m_maxEnd.resize(m_clips.size());
    int64_t running = from > 0 ? m_maxEnd[from - 1] : INT64_MIN;
    for (size_t i = from; i < m_clips.size(); ++i) {
        running = std::max(running, m_clips[i].end);
        m_maxEnd[i] = running;
    }
}

void CAudViewTrk::Fill()
{
    if (!m_track)
        return;
    const CWArray<CStream*>& streams = m_track->GetStreams();
    for (int s = 0; s < streams.GetCount(); ++s) {
        CStream* stream = streams[s];
        if (!stream)
            continue;
        const int count = stream->GetEventCount();
        for (int i = 0; i < count; ++i) {
            SAudViewClip clip;
            const CEvent* e = stream->GetEventSamples(i, &clip.start, &clip.end);
            if (!e || e->GetType() != CEvent::Audio)
                continue;
            clip.stream = stream;
            clip.index = i;
            clip.event = e->GetAudEvent();
            Insert(clip);
        }
    }
}
