// Clocks on CLOCK_MONOTONIC.
#include "platform/sys/SysClock.h"

#include <ctime>

int64_t GetPreciseCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

uint32_t GetMsecTime()
{
    return static_cast<uint32_t>(GetPreciseCount() / 1000000LL);
}

void SleepMsec(uint32_t msec)
{
    // nanosleep writes the time left back into ts, so a sleep cut short by a signal resumes: 1500
    // ms starts as 1 s and 500000000 ns.
    timespec ts{static_cast<time_t>(msec / 1000), static_cast<long>(msec % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}
