#include "editing/QuantizeOptions.h"

CProperty* QuantizeOptions::At(int index)
{
    CProperty* all[kCount] = {&resolution, &strength, &startTimes, &durations, &swing,
                              &window,     &offset,   &onlyNotes,  &stretchAudio};
    return index >= 0 && index < kCount ? all[index] : nullptr;
}

QuantizeOptions& GetQuantizeOptions()
{
    static QuantizeOptions options;
    return options;
}

const SStandardDuration* GetStandardDurations(int* count)
{
    static const SStandardDuration kDurations[] = {
        {1, 16521, "Whole"},          {2, 16522, "Half"},     {3, 16530, "Half Triplet"},
        {4, 16523, "Quarter"},        {6, 16531, "Quarter Triplet"},
        {8, 16524, "Eighth"},         {12, 16525, "Eighth Triplet"},
        {16, 16526, "Sixteenth"},     {24, 16527, "Sixteenth Triplet"},
        {32, 16528, "32nd"},          {48, 16529, "32nd Triplet"},
    };
    if (count)
        *count = static_cast<int>(sizeof kDurations / sizeof kDurations[0]);
    return kDurations;
}
