// The running transport's idle passes come once a frame of the screen, within bounds that keep a
// screen that reports no rate (or a strange one) from spinning the loop or freezing the display.
#include "app/IdlePace.h"

#include <gtest/gtest.h>

#include <limits>

TEST(IdlePace, OnePassAFrameWithinBounds)
{
    const struct {
        double hz;
        int ms;
    } cases[] = {
        {60, 17},    // the common screen: no pass the screen could not show
        {59.94, 17},
        {50, 20},
        {30, 33},
        {75, 15},    // faster screens: never more often than every 15 ms
        {144, 15},
        {1, 50},     // a rate no screen has: still 20 passes a second
        {0, 17},     // not reported: as 60 Hz
        {-60, 17},
        {std::numeric_limits<double>::quiet_NaN(), 17},
        {std::numeric_limits<double>::infinity(), 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hz);
        EXPECT_EQ(RunningIdleInterval(c.hz), c.ms);
    }
}
