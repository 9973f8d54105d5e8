// The millisecond clock and sleeping.
#include "platform/sys/SysClock.h"

#include <gtest/gtest.h>

#include <cstdint>

// Sleeps between two readings; unsigned subtraction keeps the difference right across a counter
// wrap.
TEST(SysClock, MillisecondsFollowThePreciseCounter)
{
    uint32_t a = GetMsecTime();
    SleepMsec(30);
    uint32_t d = GetMsecTime() - a;
    EXPECT_GE(d, 29u);
    EXPECT_LT(d, 2000u);
}
