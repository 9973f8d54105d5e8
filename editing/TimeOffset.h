// The offset in ticks of an amount in measures, ticks, seconds or frames counted from a time, as
// Slide and Insert Time/Measures work it out.
#pragma once

#include <cstdint>

class CSeq;

enum ETimeUnits { unitsMeasures = 0, unitsTicks = 1, unitsSeconds = 2, unitsFrames = 3 };

// False for units outside 0..3. Measures never go back before measure 1; a backward slide by
// seconds moves by the length of the seconds that follow from.
bool TimeOffsetTicks(CSeq* song, int32_t from, int32_t amount, int units, int64_t& offset);

class CMarkerList;

// Moves one marker by the offset, clamped to the tick range, without re-sorting; markers locked to
// SMPTE only when moveLocked. False when the entry cannot be stored.
bool MoveMarkerBy(CMarkerList* markers, int index, int64_t offset, bool moveLocked);
