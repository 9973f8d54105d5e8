/*
 * Computes view sizes from a scroll width and height, and hands out one shared metrics object and
 * one shared defaults object by reference, so a change made through either is seen by later
 * callers.
 */
#include "views/audio/AudioViewMetrics.h"

#include <algorithm>

SAudioViewMetrics SAudioViewMetrics::Compute(int scrollWidth, int scrollHeight)
{
    SAudioViewMetrics m;
    // The floor of 18 carries into the sums: 18 by 18 gives W5 22, H13 19, LW 33, MS 14 and TOP
    // 33.
    m.W = std::max(scrollWidth, 18);
    m.H = std::max(scrollHeight, 18);
    m.W5 = m.W + m.W / 4;
    m.H13 = m.H + m.H / 12;
    m.LW = static_cast<int>(1.5 * m.W5);
    m.pulseStrip = 2 * m.H13;
    m.MS = (2 * m.H13) / 3 + 2;
    m.TOP = m.MS + m.H13;
    return m;
}

SAudioViewMetrics& AudioViewMetrics()
{
    static SAudioViewMetrics metrics;
    return metrics;
}

SAudioViewDefaults& AudioViewDefaults()
{
    static SAudioViewDefaults defaults;
    return defaults;
}

void ResetAudioViewDefaults(bool drawPlayingAudio)
{
    SAudioViewDefaults& d = AudioViewDefaults();
    // Comes before the flag is set, as it overwrites the whole object.
    d = SAudioViewDefaults();
    d.drawPlayingAudio = drawPlayingAudio;
}
