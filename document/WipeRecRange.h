// A take range of overwrite recording: the track and the ticks its take replaces.
#pragma once

#include <cstdint>

struct CWipeRecRange {
    static constexpr int32_t kOpenEnd = 2147483647;
    int track = 0;
    int32_t start = 0;
    int32_t end = kOpenEnd;
};
