/*
 * Turns an amount in measures, ticks, seconds or frames into a tick offset, and moves a marker by
 * an offset. Measures and seconds are measured from the position from, so one amount can give
 * different offsets along the song; ticks and frames do not use from. Except for ticks, song must
 * not be null.
 */
#include "editing/TimeOffset.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "song/Marker.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/TempoMap.h"

bool TimeOffsetTicks(CSeq* song, int32_t from, int32_t amount, int units, int64_t& offset)
{
    // Widened first, because the magnitude of INT32_MIN does not fit in 32 bits.
    const int64_t magnitude = std::llabs(static_cast<int64_t>(amount));
    switch (units) {
    case unitsMeasures: {
        const CMeterKeyMap* meters = song->GetMeterKeyMap();
        int measure, beat, tick;
        meters->TicksToMBT(from, measure, beat, tick);
        // Going back stops at measure 1: from measure 5, -2 gives 3 and -9 gives 1, while 2 gives
        // 7. Beat and tick within the measure are kept.
        int64_t target = amount <= 0 ? (magnitude < measure ? measure - magnitude : 1) : measure + magnitude;
        // Measures beyond any song's reach are held where the tick arithmetic stays exact.
        if (target > 1000000)
            target = 1000000;
        offset = static_cast<int64_t>(meters->MBTToTicks(static_cast<int>(target), beat, tick)) - from;
        return true;
    }
    case unitsTicks:
        offset = amount;
        return true;
    case unitsSeconds: {
        const CTempoMap* tempo = song->GetTempoMap();
        int hours, minutes, seconds, frames;
        tempo->FramesToHMSF(tempo->TicksToFrames(from), hours, minutes, seconds, frames);
        // Seconds carry into minutes and hours: 50 seconds plus 75 is 125, which leaves 5 and
        // carries 2 minutes.
        int64_t later = seconds + magnitude;
        int64_t laterMinutes = minutes + later / 60;
        int64_t laterHours = hours + laterMinutes / 60;
        if (laterHours > 1000)
            laterHours = 1000;
        int target = tempo->HMSFToFrames(static_cast<int>(laterHours), static_cast<int>(laterMinutes % 60),
                                         static_cast<int>(later % 60), frames, true);
        offset = static_cast<int64_t>(tempo->FramesToTicks(target, CTempoMap::roundNearest)) - from;
        // The distance was measured forward from from for either sign; a negative amount only
        // reverses it.
        if (amount < 0)
            offset = -offset;
        return true;
    }
    case unitsFrames: {
        const CTempoMap* tempo = song->GetTempoMap();
        int64_t n = static_cast<int64_t>(amount) + tempo->GetSmpteOffset();
        if (n > INT32_MAX)
            n = INT32_MAX;
        // The lower limit is -INT32_MAX, not INT32_MIN, because n is negated and cast to int
        // below.
        if (n < -INT32_MAX)
            n = -INT32_MAX;
        offset = n >= 0 ? tempo->FramesToTicks(static_cast<int>(n), CTempoMap::roundNearest)
                        : -static_cast<int64_t>(tempo->FramesToTicks(static_cast<int>(-n), CTempoMap::roundNearest));
        return true;
    }
    default:
        return false;
    }
}

bool MoveMarkerBy(CMarkerList* markers, int index, int64_t offset, bool moveLocked)
{
    if (!markers || index < 0 || index >= markers->GetCount())
        return false;
    CMarker marker = markers->GetEntry(index);
    // A locked marker that stays put counts as success; false is for a missing list or a bad
    // index.
    if (marker.IsLocked() && !moveLocked)
        return true;
    // Added in 64 bits and then clamped, so a marker at 100 moved by -300 lands on 0.
    int64_t time = std::clamp<int64_t>(markers->GetTime(marker) + offset, 0, INT32_MAX);
    markers->SetTime(marker, static_cast<int32_t>(time));
    return markers->SetEntry(index, marker, false);
}
