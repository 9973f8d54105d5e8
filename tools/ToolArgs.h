#pragma once
// Argument reading shared by the command-line tools.

#include <cstdlib>

// A whole decimal argument within +-1 000 000 (wider numbers are typing errors in these tools).
inline bool ParseInt(const char* text, int& value)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < -1000000 || v > 1000000)
        return false;
    value = static_cast<int>(v);
    return true;
}
