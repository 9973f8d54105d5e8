// The options of quantize, one record for the whole program run shared by every quantize command,
// its page and its presets, in the fixed order of presets and script arguments.
#pragma once

#include "props/PropBool.h"
#include "props/PropInt.h"

#include <string>

class CProperty;

struct QuantizeOptions {
    static constexpr int kCount = 9;

    CPropInt resolution{0, INT32_MIN, INT32_MAX}; // grid cell in ticks; 0 shows as a sixteenth
    CPropInt strength{100, 1, 100};
    CPropBool startTimes{1};
    CPropBool durations{1};
    CPropInt swing{50, 1, 99};
    CPropInt window{100, 1, 100};
    CPropInt offset{0, INT32_MIN, INT32_MAX};
    CPropBool onlyNotes{1};
    CPropBool stretchAudio{0};

    // The option at a position of the fixed order; null outside it.
    CProperty* At(int index);
};

QuantizeOptions& GetQuantizeOptions();

// One entry of the standard durations shared by quantize and groove quantize.
struct SStandardDuration {
    int divisor; // of a whole note
    int stringId;
    const char* name;
};
const SStandardDuration* GetStandardDurations(int* count);
// The grid cell of a divisor at a timebase (ticks per quarter note).
inline int StandardDurationTicks(int divisor, int timebase) { return 4 * timebase / divisor; }
// A resolution typed as a standard duration's name (any case) or a decimal number; 0 or less for
// text that is neither or a number below 1 (the page then puts 1).
int ResolutionFromText(const std::string& text, int timebase);
// The standard duration whose cell is the resolution; -1 when none.
int FindStandardDuration(int resolution, int timebase);
