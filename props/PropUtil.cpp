// Property helpers.
#include "props/PropUtil.h"

#include <algorithm>
#include <cctype>

// Reads, steps and writes 32-bit integers for the property kinds, with 64-bit arithmetic in
// between so that out-of-range results can be cut back instead of overflowing. A null text reads
// as 0.
int32_t AtoI(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool neg = false;
    if (*p == '-' || *p == '+')
        neg = *p++ == '-';
    int64_t v = 0;
    while (IsAsciiDigit(*p)) {
        // Capping at each digit keeps long inputs from overflowing v. The cap is one above
        // INT32_MAX so that "-2147483648" still reaches INT32_MIN.
        v = std::min<int64_t>(v * 10 + (*p++ - '0'), int64_t(INT32_MAX) + 1);
    }
    v = neg ? -v : v;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int32_t StepClamped(int32_t value, int key, int32_t small, int32_t large, int32_t min, int32_t max)
{
    int64_t v = value;
    switch (key) {
    // Each key tests only the limit it moves toward, so value should already lie within min and
    // max.
    case '+': return static_cast<int32_t>(std::min<int64_t>(v + small, max));
    case '-': return static_cast<int32_t>(std::max<int64_t>(v - small, min));
    case ']': return static_cast<int32_t>(std::min<int64_t>(v + large, max));
    case '[': return static_cast<int32_t>(std::max<int64_t>(v - large, min));
    default: return value;
    }
}

std::string FormatInt(int32_t v)
{
    return std::to_string(v);
}
