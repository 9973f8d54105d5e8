// 30-frame drop-frame timecode: ten minutes hold 17982 real frames and 18000 labels; each minute
// but every tenth skips the labels 00 and 01. Both directions, for the song's time maps and the
// sequencer core's MIDI time code.
#pragma once

#include <cstdint>

inline int64_t DropFramesToLabels(int64_t frames)
{
    const int64_t tens = frames / 17982, rest = frames % 17982;
    const int64_t skipped = rest < 1800 ? 0 : 2 * ((rest - 1800) / 1798 + 1);
    return tens * 18000 + rest + skipped;
}

inline int64_t DropLabelsToFrames64(int64_t labels)
{
    const int64_t tens = labels / 18000, rest = labels % 18000;
    const int64_t skipped = rest < 1802 ? 0 : 2 * ((rest - 1802) / 1800 + 1);
    return tens * 17982 + rest - skipped;
}
