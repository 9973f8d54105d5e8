// Monotonic clocks: a 32-bit millisecond clock that wraps like the system's, and a precise counter.
#pragma once

#include <cstdint>

// Milliseconds since an arbitrary start; wraps after about 49 days, so compare by difference.
uint32_t GetMsecTime();

// Precise counter in nanoseconds and its frequency (counts per second).
int64_t GetPreciseCount();
constexpr int64_t GetPreciseFrequency() { return 1000000000; }

void SleepMsec(uint32_t msec);
