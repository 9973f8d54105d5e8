// A copy of the take being recorded, for the views that draw it while it grows (the piano roll,
// the staff view). The recorder fills it under its take lock (`CMidiRecorder::ReadTake`); the
// document reaches it through its transport's `IPlayTransport::ReadRecordingTake`.
#pragma once

#include "song/Event.h"

#include <vector>

class CStream;

struct SRecordedEvent {
    static constexpr int kHeldDuration = 0xFFFF;   // a note whose note-off has not come yet
    int index = 0;   // the event's index in the take
    CEvent event;    // a copy with its absolute time; a held note carries duration 0xFFFF
};

struct SRecordingSnapshot {
    // The take read: a reader that keeps what it read starts again from index 0 when this changes.
    // For comparing only: the take may be destroyed as soon as the read returns.
    const CStream* take = nullptr;
    int track = -1;        // number of the track the take joins at stop
    int eventCount = 0;    // events in the take at the read
    // The first index at or after the read's start whose event may still change (the first held
    // note), else eventCount: the events before it are final, so the next read can start there.
    int settled = 0;
    // The take's events from the read's start on; the payload kinds (system-exclusive data) are
    // left out, so that the copy allocates nothing but this vector, whose capacity a reused
    // snapshot keeps.
    std::vector<SRecordedEvent> events;

    void Clear()
    {
        take = nullptr;
        track = -1;
        eventCount = settled = 0;
        events.clear();
    }
};
