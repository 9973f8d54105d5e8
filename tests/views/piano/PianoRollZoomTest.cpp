// The piano roll's vertical geometry: the fader's quantising, the zoom buttons' steps, the row
// height and the key rows' scroll rule.
#include "views/piano/PianoRollZoom.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PianoRollZoom;

TEST(PianoRollZoom, FaderPositionsQuantiseToTheAllowedZooms)
{
    const struct {
        double position;
        int zoom;
    } cases[] = {{0.0, 2}, {-5.0, 2}, {2.49, 2}, {2.5, 3}, {3.49, 3}, {3.5, 4}, {4.9, 4}, {5.0, 6}, {6.99, 6},
                 {7.0, 8}, {9.99, 8}, {10.0, 12}, {12.0, 12}, {1e9, 12}, {std::nan(""), 2}};
    for (const auto& c : cases)
        EXPECT_EQ(Quantize(c.position), c.zoom) << c.position;
}

TEST(PianoRollZoom, ButtonsStepThroughTheZoomsAndStopAtTheEnds)
{
    const int in[][2] = {{2, 2}, {3, 2}, {4, 3}, {6, 4}, {8, 6}, {12, 8}};
    for (const auto& c : in)
        EXPECT_EQ(StepIn(c[0], false), c[1]) << c[0];
    const int out[][2] = {{2, 3}, {3, 4}, {4, 6}, {6, 8}, {8, 12}, {12, 12}};
    for (const auto& c : out)
        EXPECT_EQ(StepOut(c[0], false), c[1]) << c[0];
    // Shift jumps to the end, but not past the end already reached.
    EXPECT_EQ(StepIn(8, true), 2);
    EXPECT_EQ(StepOut(3, true), 12);
    EXPECT_EQ(StepIn(2, true), 2);
    EXPECT_EQ(StepOut(12, true), 12);
}

TEST(PianoRollZoom, RowHeightIsTwoLinesOverTheZoomAndNeverDividesByZero)
{
    EXPECT_EQ(RowHeight(13, 2), 13);
    EXPECT_EQ(RowHeight(13, 12), 2);
    EXPECT_EQ(RowHeight(13, 0), 13);  // a damaged zoom counts as the tallest rows
    EXPECT_EQ(RowHeight(4, 12), 1);
}

TEST(PianoRollZoom, KeyRowsScrollByTheirRule)
{
    enum { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumb = 5, kTop = 6, kBottom = 7 };
    const struct {
        unsigned code;
        int pos, rows, top, expected;
    } cases[] = {
        {kLineUp, 0, 40, 100, 101},  {kLineUp, 0, 40, 127, 127},   {kLineDown, 0, 40, 41, 40},
        {kLineDown, 0, 40, 40, 40},  // the last key already shows
        {kPageUp, 0, 40, 100, 127},  {kPageUp, 0, 40, 60, 100},    {kPageDown, 0, 40, 100, 60},
        {kPageDown, 0, 40, 70, 40},  {kPageDown, 0, 40, 40, 40},   {kTop, 0, 40, 50, 127},
        {kBottom, 0, 40, 90, 40},    {kThumb, 40, 40, 90, 127},    {kThumb, 127, 40, 90, 40},
        {kThumb, 90, 40, 50, 77},    {8, 0, 40, 90, 90},           {0xFF, 0, 40, 90, 90},
    };
    for (const auto& c : cases) {
        int top = c.top;
        const bool changed = ScrollTopKey(c.code, c.pos, c.rows, top);
        EXPECT_EQ(top, c.expected) << "code " << c.code << " from " << c.top;
        EXPECT_EQ(changed, c.expected != c.top);
    }
    // The scroll bar's thumb shows the top key and the thumb rule reads it back.
    const SKeyScrollBar bar = KeyScrollBar(40, 90);
    EXPECT_EQ(bar.minimum, 40);
    EXPECT_EQ(bar.maximum, 127);
    int top = 0;
    ScrollTopKey(kThumb, bar.position, 40, top);
    EXPECT_EQ(top, 90);
    EXPECT_FALSE(KeyScrollBar(200, 127).enabled);
}
