// The 44-byte placement of a window as layouts and settings store it: length, flags, show state
// (1 normal, 2 minimised, 3 maximised), the minimised and maximised positions and the normal
// rectangle (right and bottom exclusive), every field little-endian.
#pragma once

#include <cstdint>

struct SWindowPlacement {
    uint32_t length = 44;
    uint32_t flags = 0;
    uint32_t showCmd = 0;
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
static_assert(sizeof(SWindowPlacement) == 44);
