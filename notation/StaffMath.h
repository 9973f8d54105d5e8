// Integer arithmetic of the notation layout.
#pragma once

#include <cstdint>

// a * b / c rounded to the nearest (halves away from zero) on a 64-bit product; 0 for c = 0,
// which the layout never asks for.
inline int32_t StaffMulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return 0;
    int64_t p = static_cast<int64_t>(a) * b;
    int64_t half = (c < 0 ? -c : c) / 2;
    bool negative = (p < 0) != (c < 0);
    int64_t q = ((p < 0 ? -p : p) + half) / (c < 0 ? -static_cast<int64_t>(c) : c);
    return static_cast<int32_t>(negative ? -q : q);
}
