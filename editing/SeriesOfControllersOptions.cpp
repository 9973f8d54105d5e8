/*
 * Keeps one options record, built on first use, and gives each kind its limits; unknown kinds get
 * 0 to 16383.
 */
#include "editing/SeriesOfControllersOptions.h"

SeriesOfControllersOptions& SeriesOfControllersOptions::Shared()
{
    static SeriesOfControllersOptions options;
    return options;
}

void SeriesOfControllersOptions::ValueRange(int kind, int32_t& min, int32_t& max)
{
    switch (kind) {
    case seriesWheel: min = -8192; max = 8191; break;
    case seriesController: min = 0; max = 127; break;
    default: min = 0; max = 16383; break;
    }
}
