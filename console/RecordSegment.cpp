/*
 * Collects the points of one movement and turns them into a clip of controller events. AddPoint
 * gathers them; MakeClip clears the controller's old events through ClearRange, then inserts the
 * points.
 */
#include "console/RecordSegment.h"

#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <new>

bool CRecordSegment::AddPoint(int time, int value)
{
    try {
        // Capacity grows in fixed steps, 128, 256, 384, and the push that follows needs no
        // allocation of its own.
        if (m_events.size() == m_events.capacity())
            m_events.reserve(m_events.capacity() + kGrowth);
        m_events.push_back(Event{time, value});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CRecordSegment::ClearRange(CTrack* track, int controller, int start, int end)
{
    if (!track || end < start)
        return;
    CWArray<CStream*>& clips = track->GetStreams();
    for (int c = 0; c < clips.GetCount(); ++c) {
        CStream* clip = clips.GetAt(c);
        int i = clip->FindTime(start);
        while (i < clip->GetEventCount()) {
            int32_t time = 0;
            const CEvent* e = clip->GetEventPtr(i, &time);
            if (!e || time > end)
                break;
            auto matches = [controller](const CEvent* ev) {
                return ev->GetType() == CEvent::Control && ev->GetParamNumber() == controller;
            };
            if (!matches(e)) {
                ++i;
                continue;
            }
            // A run of matches goes in one deletion.
            int runEnd = i + 1;
            while (runEnd < clip->GetEventCount()) {
                int32_t t = 0;
                const CEvent* next = clip->GetEventPtr(runEnd, &t);
                if (!next || t > end || !matches(next))
                    break;
                ++runEnd;
            }
            // The index stays put, as later events move down into the gap. With match, match,
            // note, match, two go at 0, the note is then at 0 and the last match at 1.
            if (!clip->DeleteEvents(i, runEnd - i))
                break;
        }
    }
}

CStream* CRecordSegment::MakeClip(CSeq* song, int trackNumber, int controller, int channel) const
{
    CTrack* track = song ? song->GetTrack(trackNumber) : nullptr;
    if (!track || (m_byRemote && m_events.empty()))
        return nullptr;
    // Must precede the new clip: ClearRange visits every clip of the track and would delete the
    // new points as well. A touch without movement still clears its range.
    ClearRange(track, controller, m_start, m_end);
    if (m_events.empty())
        return nullptr;
    CStream* clip = CStream::Create(track, static_cast<int>(m_events.size()), true);
    if (!clip)
        return nullptr;
    for (const Event& point : m_events) {
        CEvent e;
        e.InitWithData(CEvent::Control, controller, point.value);
        e.SetChannel(channel);
        e.SetTime(point.time);
        // At the first position at or after the time: points of equal time land in reverse order.
        clip->InsertEvents(clip->FindTime(point.time), e, 1);
    }
    return clip;
}
