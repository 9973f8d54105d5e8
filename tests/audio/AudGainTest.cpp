// The gain laws: the fixed points songs and the console rely on, the inverses, and pan.
#include "audio/AudGain.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(AudGain, FixedPointsOfTheLaws)
{
    EXPECT_EQ(AudMidiVolToGain(127), 1.0);
    EXPECT_EQ(AudMidiVolToGain(0), 0.0);
    EXPECT_EQ(AudMidiVelToGain(103), 1.0);
    // 24 steps above 103 multiply the gain by 8 and 24 below (79) divide it by 8, yet velocity 0
    // is exact silence.
    EXPECT_EQ(AudMidiVelToGain(127), 8.0);
    EXPECT_EQ(AudMidiVelToGain(0), 0.0);
    EXPECT_NEAR(AudMidiVelToGain(79), 1.0 / 8.0, 1e-12);
    // Out of range values are taken at the ends, never extrapolated.
    EXPECT_EQ(AudMidiVolToGain(200), 1.0);
    EXPECT_EQ(AudMidiVelToGain(-5), 0.0);
}

TEST(AudGain, InversesGiveEveryValueBackAndAreMonotonic)
{
    for (int v = 0; v <= 127; ++v) {
        EXPECT_EQ(AudGainToMidiVol(AudMidiVolToGain(v)), v) << v;
        EXPECT_EQ(AudGainToMidiVel(AudMidiVelToGain(v)), v) << v;
        // Zero has no value below it to compare with. Two equal neighbours would also break the
        // round trip.
        if (v > 0) {
            EXPECT_GT(AudMidiVolToGain(v), AudMidiVolToGain(v - 1));
            EXPECT_GT(AudMidiVelToGain(v), AudMidiVelToGain(v - 1));
        }
    }
    // Negative and NaN gains fall to 0, and 100.0, above the top velocity gain of 8.0, stops at
    // 127.
    EXPECT_EQ(AudGainToMidiVol(-1.0), 0);
    EXPECT_EQ(AudGainToMidiVel(NAN), 0);
    EXPECT_EQ(AudGainToMidiVel(100.0), 127);
}

TEST(AudGain, PanSendsTheSidesAtUnityAtTheEndsAndTheCentre)
{
    struct Case {
        int pan;
        // Left of the centre only the right side drops, in proportion: pan 32 gives 32 / 64 = 0.5.
        // Pans outside 0 to 127 count as the nearest end.
        double left, right;
    } cases[] = {{0, 1.0, 0.0}, {127, 0.0, 1.0}, {64, 1.0, 1.0}, {32, 1.0, 0.5}, {-3, 1.0, 0.0}, {400, 0.0, 1.0}};
    for (const Case& c : cases) {
        // No case expects -1, so a side left unwritten fails.
        double l = -1, r = -1;
        AudPanToGains(c.pan, &l, &r);
        EXPECT_EQ(l, c.left) << c.pan;
        EXPECT_EQ(r, c.right) << c.pan;
    }
}
