// The Paste settings remembered for the program run (the Paste dialog's properties); only the
// advanced flag is stored ("PasteAdvanced" under the product's settings key).
#pragma once

#include <cstdint>

#include "props/PropBool.h"
#include "props/PropEnum.h"
#include "props/PropInt.h"
#include "props/PropTime.h"

enum class EPasteExisting { Blend = 0, Replace = 1, Slide = 2 };
enum class EPasteMethod { NewClips = 0, ExistingClips = 1 };

struct CPasteOptions {
    CPropBool markers{1};
    CPropBool tempo{1};
    CPropBool alignToMeasures{0};
    CPropInt repetitions{1, 1, 2147483647};
    CPropBool splitAudio{0};
    CPropBool oneTrack{0};
    CPropBool linkRepetitions{0};
    CPropBool events{1};
    CPropBool meterKey{1};
    CPropTime start{0, 0, 2147483647};
    CPropInt track{1, 1, 256}; // shown 1-based
    CPropTime interval{0, 0, 2147483647};
    CPropEnum<EPasteExisting> existing{0, 0, 2};
    CPropEnum<EPasteMethod> method{0, 0, 1};
    int32_t unalignedInterval = 0;
};

CPasteOptions& GetPasteOptions();
// Read once per run; writing saves it.
bool GetPasteAdvanced();
void SetPasteAdvanced(bool advanced);

class CSeq;
// The length of a span in whole measures (at least one): from the measure nearest to start to
// the measure nearest to start + length.
int32_t MeasureSpanLength(CSeq* song, int32_t start, int32_t length);
