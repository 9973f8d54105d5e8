// Where a groove pattern puts an event: its nearest point in the repetition of the event's measure
// group, with the length and velocity that point gives; and a pattern made from a clip.
#pragma once

#include <cstdint>

#include "editing/GroovePattern.h"

class CMeterKeyMap;
class CSeq;
class CStream;

struct SGroovePoint {
    bool found = false; // false: the pattern has no points
    int64_t time = 0;
    int32_t duration = 0; // 0..65535
    int velocity = 0;     // 8 bits
};

// velocityIn is the event's velocity, to which relative pattern velocities are added.
SGroovePoint LookupGroovePoint(const GroovePattern& pattern, const CMeterKeyMap& map, int64_t time, int velocityIn);

// A pattern of the clip's distinct event times at a resolution, with the timebase of the song;
// null (memory error pending) when out of memory or the clip holds no event.
GroovePatternPtr MakeGrooveFromClip(CStream& clip, int32_t resolution, int timebase, const char* name);
