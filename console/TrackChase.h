// Following a track's mix controllers as Now moves: the latest controller 7, 10, 91 and 93 (any
// channel) at or before Now, found incrementally: only the events since the last chase are scanned,
// backwards, and the scan starts over from the first event only when time went back.
#pragma once

#include "QRVUtil/Dict.h"

#include <cstdint>
#include <memory>

class CSongIterator;
class CTrack;

struct SChaseValues {
    int volume = -1;
    int pan = -1;
    int reverb = -1;
    int chorus = -1;
};

class CTrackChase {
public:
    CTrackChase();
    ~CTrackChase();
    CTrackChase(const CTrackChase&) = delete;
    CTrackChase& operator=(const CTrackChase&) = delete;

    // A new walk over the track's events (null: none), at time 0.
    void Reset(CTrack* track);
    // Play starts: the next chase scans from the first event.
    void Restart()
    {
        m_lastTime = 0;
        m_lastIndex = 0;
    }
    // The values in force at now; -1 for one not found. With force every value is given
    // (volume 127, pan 64, chorus and reverb 0 when the track says nothing).
    SChaseValues Chase(int32_t now, bool force);
    // The same walk for any controllers: the latest value of each (controller, channel) asked
    // (channel -1: any) at or before now, -1 for one not found. fromStart scans from the first
    // event whatever was chased before (a stopped transport). False when nothing was walked
    // (Now did not move, time did not go back, no force).
    struct SWanted {
        int controller;
        int channel;
    };
    bool ChaseEach(int32_t now, bool force, bool fromStart, const SWanted* wanted, int* values, int count);
    // Whether a controller of that number lies after the last chased position up to the time.
    bool HasControllerBefore(int32_t time, int number);
    int32_t GetLastTime() const { return m_lastTime; }
    void SetLastTime(int32_t time) { m_lastTime = time; }
    int GetLastIndex() const { return m_lastIndex; }

private:
    CTrack* m_track = nullptr;
    CDict<int, CTrack*> m_oneTrack;
    std::unique_ptr<CSongIterator> m_iterator;
    int32_t m_lastTime = 0;
    int m_lastIndex = 0;
};
