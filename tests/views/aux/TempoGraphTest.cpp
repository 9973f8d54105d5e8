// The tempo axis without a window: zoom steps, the zoom that keeps the page above tempo 0, the
// band zoom that refuses a pane of no height, the scroll rule and the scale's labels.
#include <gtest/gtest.h>

#include "ui/SplitterWnd.h"
#include "views/aux/TempoGraph.h"

TEST(TempoGraphTest, ZoomSteps)
{
    struct Case {
        int zoom;
        bool shift;
        int in, out;
    } cases[] = {
        {1, false, 1, 2}, {80, false, 64, 100}, {100, false, 80, 100}, {10, false, 8, 13}, {2, false, 1, 3},
        {50, true, 1, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTempoGraph::ZoomInStep(c.zoom, c.shift), c.in) << c.zoom;
        EXPECT_EQ(CTempoGraph::ZoomOutStep(c.zoom, c.shift), c.out) << c.zoom;
    }
}

TEST(TempoGraphTest, VerticalZoomKeepsTheCentreAndThePageAboveZero)
{
    CTempoGraph g;
    g.SetTop(15000);
    ASSERT_TRUE(g.SetVerticalZoom(10, 400));
    // Centre 14800 stays: top = 15000 + 400 * 10 / 2 - 400 / 2.
    EXPECT_EQ(g.GetTop(), 16800);
    EXPECT_EQ(g.YOf(14800), 200);
    // Near the bottom a larger zoom would put the top below a page: it stops at page + 1.
    g.SetTop(2000);
    ASSERT_TRUE(g.SetVerticalZoom(20, 400));
    EXPECT_EQ(g.GetTop(), 400 * 20 + 1);
    // Out of range: refused, nothing changes, no history.
    const auto depth = g.GetHistory().size();
    EXPECT_FALSE(g.SetVerticalZoom(0, 400));
    EXPECT_FALSE(g.SetVerticalZoom(101, 400));
    EXPECT_EQ(g.GetZoom(), 20);
    EXPECT_EQ(g.GetHistory().size(), depth);
    ASSERT_TRUE(g.PopHistory());
    EXPECT_EQ(g.GetZoom(), 10);
    EXPECT_EQ(g.GetTop(), 2000);
}

TEST(TempoGraphTest, ZoomToTempoRange)
{
    CTempoGraph g;
    g.SetAxis(25000, 50);
    // The pane showed 25000..5000; the band 14000..12000 fills it.
    ASSERT_TRUE(g.ZoomToTempoRange(25000, 5000, 14000, 12000));
    EXPECT_EQ(g.GetZoom(), 5);
    EXPECT_EQ(g.GetTop(), 14000);
    // A pane of no height showed no span; a band at or below 0 neither: refused.
    EXPECT_FALSE(g.ZoomToTempoRange(14000, 14000, 13000, 12000));
    EXPECT_FALSE(g.ZoomToTempoRange(25000, 5000, 0, -100));
    EXPECT_EQ(g.GetZoom(), 5);
    EXPECT_EQ(g.GetHistory().size(), 1u);
}

TEST(TempoGraphTest, ScrollRule)
{
    // Pane of 100 pixels at 10 units: page 1000, line 200.
    struct Case {
        int top, code, pos;
        bool moved;
        int want;
    } cases[] = {
        {25000, SB_LINEUP, 0, false, 25000},  {24900, SB_LINEUP, 0, true, 25000},
        {10000, SB_LINEDOWN, 0, true, 9800},  {1001, SB_LINEDOWN, 0, false, 1001},
        {24500, SB_PAGEUP, 0, true, 25000},   {10000, SB_PAGEDOWN, 0, true, 9000},
        {1500, SB_PAGEDOWN, 0, true, 1001},   {10000, 6, 0, true, 25000},
        {10000, 7, 0, true, 1001},            {10000, SB_THUMBTRACK, 5000, true, 20000},
    };
    for (const Case& c : cases) {
        CTempoGraph g;
        g.SetAxis(c.top, 10);
        EXPECT_EQ(g.Scroll(c.code, c.pos, 100), c.moved) << c.top << " code " << c.code;
        EXPECT_EQ(g.GetTop(), c.want) << c.top << " code " << c.code;
    }
}

TEST(TempoGraphTest, ScaleLabelsEveryTwentyPixels)
{
    CTempoGraph g;
    g.SetAxis(12345, 10);
    const auto labels = g.Labels(0, 60);
    // 12345 rounds down to 12200 at y 14, then every 20 pixels 200 less.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0], std::make_pair(14, 12200));
    EXPECT_EQ(labels[1], std::make_pair(34, 12000));
    EXPECT_EQ(labels[2], std::make_pair(54, 11800));
    // The bottom of the axis: the last label and the line at 0.
    g.SetAxis(500, 10);
    const auto bottom = g.Labels(0, 1000);
    ASSERT_FALSE(bottom.empty());
    EXPECT_EQ(bottom.back(), std::make_pair(50, 0));
}
