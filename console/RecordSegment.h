// One uninterrupted stretch of a console control's movements while automation records: the
// points from touch to release, turned into a clip of controller events when recording ends.
#pragma once

#include <cstddef>
#include <vector>

class CSeq;
class CStream;
class CTrack;

class CRecordSegment {
public:
    struct Event {
        int time = -1;
        int value = -1;
    };
    // The list grows by this many points at a time.
    static constexpr size_t kGrowth = 128;

    // A segment a remote message opened keeps the track's events unless it got a point.
    explicit CRecordSegment(int startTime, bool byRemote = false) : m_start(startTime), m_byRemote(byRemote) {}

    int GetStart() const { return m_start; }
    int GetEnd() const { return m_end; }
    void SetEnd(int time) { m_end = time; }
    bool IsOpen() const { return m_end == -1; }
    const std::vector<Event>& GetEvents() const { return m_events; }

    // Appends a point as recorded; false (the point dropped) when memory runs out.
    bool AddPoint(int time, int value);
    // Clears the controller's old events in the segment's range on the track (not for a remote
    // message's segment without points), then puts the points into a new clip of the track; null
    // when the song has no such track or there are no points.
    CStream* MakeClip(CSeq* song, int trackNumber, int controller, int channel) const;
    // Deletes the controller's events (any channel) from start to end inclusive in every clip of
    // the track; nothing for an open range (end -1).
    static void ClearRange(CTrack* track, int controller, int start, int end);

private:
    int m_start;
    int m_end = -1;
    bool m_byRemote = false;
    std::vector<Event> m_events;
};
