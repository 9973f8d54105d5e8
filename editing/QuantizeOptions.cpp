/*
 * Holds the one set of quantize options for the run and converts between typed resolutions,
 * standard durations and ticks. Names and ticks meet in the table of divisors, which is turned
 * into ticks with the song's timebase at each lookup, so a result holds for that timebase only.
 */
#include "editing/QuantizeOptions.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <algorithm>
#include <cstdlib>

CProperty* QuantizeOptions::At(int index)
{
    // The array order is the position order callers index by, and its length must stay equal to
    // kCount.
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

int ResolutionFromText(const std::string& text, int timebase)
{
    int count = 0;
    const SStandardDuration* d = GetStandardDurations(&count);
    std::string t = text.substr(0, 63);
    // Names are tried before numbers, since "32nd" would otherwise be read as 32 with text left
    // over. At timebase 480, "eighth" gives 4 * 480 / 8 = 240.
    for (int i = 0; i < count; ++i)
        if (strcasecmp(t.c_str(), d[i].name) == 0)
            return StandardDurationTicks(d[i].divisor, timebase);
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(t.c_str(), &end, 10);
    if (end == t.c_str() || errno == ERANGE || v > INT_MAX)
        return 0;
    // Trailing spaces are allowed; other text after the number makes the result 0, and negative
    // numbers become 0 too.
    while (*end == ' ')
        ++end;
    return *end ? 0 : static_cast<int>(std::max<long>(v, 0));
}

int FindStandardDuration(int resolution, int timebase)
{
    int count = 0;
    const SStandardDuration* d = GetStandardDurations(&count);
    // Cells are compared in ticks: 160 at timebase 480 matches divisor 12, index 6. Where
    // truncation gives two divisors the same cell, the earlier entry wins.
    for (int i = 0; i < count; ++i)
        if (StandardDurationTicks(d[i].divisor, timebase) == resolution)
            return i;
    return -1;
}
