// The column's zoom without a window: tick <-> pixel, zooming to a range or a value with its
// history, the zoom buttons' steps and the scroll codes.
#include "views/timeline/TimeZoom.h"

#include <gtest/gtest.h>

namespace {

// Builds a zoom state with no window behind it and checks the arithmetic by hand-computed numbers.
// Zoom counts pixels per unit of ticks; together with the client width and the left time it
// decides which stretch of time is visible. The cases go from plain conversion through zoom
// changes with their history to scrolling and a change of timebase.
CTimeZoom Make(int width = 800, int zoom = 10, int32_t left = 0)
{
    CTimeZoom z;
    // With 120 ticks a unit, zoom 10 makes one pixel 12 ticks, the scale behind most expected
    // values below.
    z.SetUnit(120);
    z.SetClientWidth(width);
    z.Restore(zoom, left);
    return z;
}

TEST(TimeZoom, ConvertsLengthsAndTruncates)
{
    const CTimeZoom z = Make();
    // Division drops the fraction towards zero on both sides: 119 * 10 / 120 = 9.9 gives 9, and
    // -119 gives -9, not -10.
    const struct {
        int32_t ticks, pixels;
    } toPixels[] = {{120, 10}, {119, 9}, {0, 0}, {-119, -9}, {480000, 40000}};
    for (auto c : toPixels)
        EXPECT_EQ(z.TicksToPixels(c.ticks), c.pixels) << c.ticks;
    const struct {
        int32_t pixels, ticks;
    } toTicks[] = {{10, 120}, {15, 180}, {1, 12}, {-1, -12}};
    for (auto c : toTicks)
        EXPECT_EQ(z.PixelsToTicks(c.pixels), c.ticks) << c.pixels;
    // Large values keep their 64-bit product.
    CTimeZoom big = Make(800, 1000);
    EXPECT_EQ(big.TicksToPixels(16000000), 133333333);
    EXPECT_EQ(z.VisibleLength(), 9600);
    // The view is half-open: 800 pixels * 12 ticks = 9600, so tick 9599 is the last one inside.
    EXPECT_TRUE(z.IsInView(0));
    EXPECT_TRUE(z.IsInView(9599));
    EXPECT_FALSE(z.IsInView(9600));
}

TEST(TimeZoom, ZoomToRangeRefusesReversedAndTooShortRanges)
{
    CTimeZoom z = Make(800);
    // Empty, reversed, too short and too long: 95 ticks would need zoom 800 * 120 / 95 = 1010,
    // above 1000, and 96001 ticks would need less than 1. A refusal must leave the state alone, as
    // the loop goes on with the same object.
    const struct {
        int32_t from, to;
    } refused[] = {{500, 500}, {900, 100}, {0, 95}, {100, 100 + 800 * 120 + 1}};
    for (auto r : refused) {
        EXPECT_FALSE(z.ZoomToRange(r.from, r.to)) << r.from << ".." << r.to;
        EXPECT_EQ(z.GetZoom(), 10);
        EXPECT_EQ(z.GetHistoryCount(), 0u);
    }
    // 800 pixels for 960 ticks: 100 pixels a quarter.
    ASSERT_TRUE(z.ZoomToRange(480, 1440));
    EXPECT_EQ(z.GetZoom(), 100);
    EXPECT_EQ(z.GetLeft(), 480);
    // Now as shown moves to the middle of the range, (480 + 1440) / 2.
    EXPECT_EQ(z.GetShownNow(), 960);
    EXPECT_EQ(z.GetHistoryCount(), 1u);
    // Exactly the maximum is taken.
    ASSERT_TRUE(z.ZoomToRange(0, 96));
    EXPECT_EQ(z.GetZoom(), 1000);
}

TEST(TimeZoom, SetZoomKeepsNowCentredAndPushesHistoryOnlyOnAChange)
{
    CTimeZoom z = Make(800);
    z.SetShownNow(4800);
    // 10 is the zoom already set; the others lie outside 1 to 1000.
    for (int refused : {10, 0, -3, 1001})
        EXPECT_FALSE(z.SetZoom(refused)) << refused;
    EXPECT_EQ(z.GetHistoryCount(), 0u);
    ASSERT_TRUE(z.SetZoom(20));
    // Half the width is 400 pixels, 2400 ticks at zoom 20, so the left time is 2400.
    EXPECT_EQ(z.GetLeft(), 4800 - 400 * 120 / 20);
    EXPECT_EQ(z.GetZoom(), 20);
    // Near the start the left time stops at 0.
    z.SetShownNow(100);
    ASSERT_TRUE(z.SetZoom(5));
    EXPECT_EQ(z.GetLeft(), 0);

    // Each step back restores zoom and left time together, as they were before the change; with
    // the history empty the zoom stays.
    EXPECT_TRUE(z.PopZoomHistory());
    EXPECT_EQ(z.GetZoom(), 20);
    EXPECT_EQ(z.GetLeft(), 4800 - 2400);
    EXPECT_TRUE(z.PopZoomHistory());
    EXPECT_EQ(z.GetZoom(), 10);
    EXPECT_EQ(z.GetLeft(), 0);
    EXPECT_FALSE(z.PopZoomHistory());
    EXPECT_EQ(z.GetZoom(), 10);
}

TEST(TimeZoom, CenterOnTimeKeepsTheZoomAndPushesHistory)
{
    CTimeZoom z = Make(800);
    ASSERT_TRUE(z.CenterOnTime(20000));
    EXPECT_EQ(z.GetZoom(), 10);
    EXPECT_EQ(z.GetLeft(), 20000 - 4800);
    EXPECT_EQ(z.GetShownNow(), 20000);
    EXPECT_EQ(z.GetHistoryCount(), 1u);
    ASSERT_TRUE(z.CenterOnTime(100));
    EXPECT_EQ(z.GetLeft(), 0);
}

TEST(TimeZoom, ZoomButtonsStepAQuarterUpAndAFifthDown)
{
    // Steps in round up (10 * 5/4 = 12.5 gives 13) and steps out round down (2 * 4/5 = 1.6 gives
    // 1), so even the smallest zoom moves. Shift goes straight to the limit.
    const struct {
        int from;
        bool in, shift;
        int to;
    } cases[] = {
        {1, true, false, 2},     {10, true, false, 13},   {13, true, false, 17},   {999, true, false, 1000},
        {10, false, false, 8},   {2, false, false, 1},    {5, false, false, 4},    {1000, false, false, 800},
        {10, true, true, 1000},  {10, false, true, 1},
    };
    for (auto c : cases) {
        CTimeZoom z = Make(800, c.from);
        EXPECT_TRUE(c.in ? z.ZoomIn(c.shift) : z.ZoomOut(c.shift)) << c.from;
        EXPECT_EQ(z.GetZoom(), c.to) << c.from << (c.in ? " in" : " out") << (c.shift ? " shift" : "");
    }
    CTimeZoom top = Make(800, 1000);
    EXPECT_FALSE(top.CanZoomIn());
    EXPECT_FALSE(top.ZoomIn(false));
    EXPECT_FALSE(top.ZoomIn(true));
    CTimeZoom bottom = Make(800, 1);
    EXPECT_FALSE(bottom.CanZoomOut());
    EXPECT_FALSE(bottom.ZoomOut(true));
    EXPECT_EQ(bottom.GetHistoryCount(), 0u);
    // A lower limit (the piano roll's 100) brings the zoom inside it.
    CTimeZoom roll = Make(800, 400);
    roll.SetMaxZoom(100);
    EXPECT_EQ(roll.GetZoom(), 100);
    EXPECT_FALSE(roll.ZoomIn(false));
}

TEST(TimeZoom, ScrollCodes)
{
    const int32_t end = 100000;
    // A line is one unit of 120 ticks, a page the visible 9600, and a thumb position counts units
    // (3 gives 360). Results stop at 0, the return value tells whether the left time changed, and
    // just the low byte of the code counts: 0xFF00 with kLineRight still scrolls a line.
    const struct {
        int32_t left;
        unsigned code;
        int pos;
        bool changed;
        int32_t after;
    } cases[] = {
        {0, CTimeZoom::kLineLeft, 0, false, 0},
        {60, CTimeZoom::kLineLeft, 0, true, 0},
        {500, CTimeZoom::kLineLeft, 0, true, 380},
        {0, CTimeZoom::kLineRight, 0, true, 120},
        {5, CTimeZoom::kLineRight, 0, true, 125},
        {10000, CTimeZoom::kPageLeft, 0, true, 400},
        {9599, CTimeZoom::kPageLeft, 0, true, 0},
        {0, CTimeZoom::kPageLeft, 0, false, 0},
        {100, CTimeZoom::kPageRight, 0, true, 9700},
        {100, CTimeZoom::kThumbPosition, 3, true, 360},
        {360, CTimeZoom::kThumbTrack, 3, false, 360},
        {700, CTimeZoom::kLeftEdge, 0, true, 0},
        {0, CTimeZoom::kLeftEdge, 0, false, 0},
        {700, CTimeZoom::kRightEdge, 0, true, end},
        {end, CTimeZoom::kRightEdge, 0, false, end},
        {700, 8, 0, false, 700},
        {700, 0xFF, 0, false, 700},
        {700, 0xFF00 | CTimeZoom::kLineRight, 0, true, 820},
    };
    for (auto c : cases) {
        CTimeZoom z = Make(800, 10, c.left);
        EXPECT_EQ(z.Scroll(c.code, c.pos, end), c.changed) << c.left << " code " << c.code;
        EXPECT_EQ(z.GetLeft(), c.after) << c.left << " code " << c.code;
    }
    CTimeZoom stepped = Make(800, 10, 0);
    stepped.SetScrollStep(4);
    EXPECT_TRUE(stepped.Scroll(CTimeZoom::kLineRight, 0, end));
    EXPECT_EQ(stepped.GetLeft(), 480);
}

TEST(TimeZoom, ScrollBarRangeAndTimebaseChange)
{
    CTimeZoom z = Make(800, 10, 1250);
    // 48000 / 120 = 400 units of song plus 80, the units one page shows.
    EXPECT_EQ(z.ScrollMax(48000), 400 + 80);
    EXPECT_EQ(z.ScrollPos(), 10);
    z.SetShownNow(2401);
    // Both times scale by 480 / 120 = 4, so the view stays at the same musical place.
    z.RescaleTimes(120, 480);
    EXPECT_EQ(z.GetUnit(), 480);
    EXPECT_EQ(z.GetLeft(), 5000);
    EXPECT_EQ(z.GetShownNow(), 9604);
    EXPECT_EQ(z.TicksToPixels(480), 10) << "the zoom stays pixels per quarter";
}

} // namespace
