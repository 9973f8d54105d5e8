// The grid rule of quantize: measure-relative pairs of grid cells with a swing point, a window
// and a strength. Groove quantize uses it for events outside its window.
#pragma once

#include <cstdint>

class CMeterKeyMap;

// a when s is 0, b when s is 100, else a + (b - a) * s / 100 truncated toward zero.
int64_t Blend(int64_t a, int64_t b, int s);

struct SQuantizeResult {
    bool inside = false; // false: outside the window, time unchanged
    int64_t time = 0;
    int64_t next = 0; // the grid point after the chosen one
};

// resolution must be at least 1 (callers refuse less); percentages as in the options.
SQuantizeResult QuantizeTime(const CMeterKeyMap& map, int64_t t, int64_t resolution, int strength, int swing,
                             int window, int64_t offset);
