// The audio view's axes without a window: pixel conversion, zoom limits and steps, the scroll
// bar's steps and range, scroll codes, scrolling by moving pixels or repainting, the drag's
// auto-scroll, and the ruler's label steps.
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "views/audio/AudioAxis.h"
#include "views/audio/AudioRulerSteps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The pane, scroll bar and second window as the axis drives them.
class FakeAxisWindows : public IAudioAxisWindows {
public:
    int size = 500;
    bool enabled = false;
    int range = -1, thumb = -1;
    std::vector<int> shifts;
    int invalidations = 0;

    int VisibleSize() const override { return size; }
    void SetScrollBar(bool on, int r, int t) override
    {
        enabled = on;
        range = r;
        thumb = t;
    }
    void ScrollWindows(int shift) override { shifts.push_back(shift); }
    void InvalidateWindows() override { ++invalidations; }
};

CAudioAxis Horizontal(FakeAxisWindows* w, float zoom = 1000.0f)
{
    CAudioAxis a;
    a.Setup(zoom, 128, 10000.0f, 0.03125f, CAudioAxis::kHorizontal, w);
    return a;
}

TEST(AudioAxis, ConvertsBetweenUnitsAndPixelsAroundTheOrigin)
{
    struct Case {
        float zoom;
        int64_t origin;
        int64_t value;
        int pixel;
        int64_t back;  // the value of that pixel
    } const cases[] = {
        {1000.0f, 0, 0, 0, 0},
        {1000.0f, 0, 1499, 1, 1000},
        {1000.0f, 0, 1500, 2, 2000},
        {1000.0f, 10000, 25000, 15, 25000},
        {1000.0f, 10000, 0, -10, 0},
        {0.5f, 3, 10, 14, 10},
        // Far outside the pane the pixel stops at +-32767.
        {1.0f, 0, 100000, 32767, 32767},
        {1.0f, 100000, 0, -32767, 100000 - 32767},
    };
    for (const Case& c : cases) {
        FakeAxisWindows w;
        CAudioAxis a = Horizontal(&w, c.zoom);
        a.SetOrigin(c.origin);
        EXPECT_EQ(a.ToPixel(c.value), c.pixel) << c.zoom << " " << c.origin << " " << c.value;
        EXPECT_EQ(a.ToValue(c.pixel), c.back) << c.zoom << " " << c.origin << " " << c.value;
    }
}

TEST(AudioAxis, ZoomStepsStopAtTheLimitsAndReportNoChangeThere)
{
    FakeAxisWindows w;
    CAudioAxis a = Horizontal(&w, 0.03125f);
    EXPECT_FALSE(a.ZoomIn(1.2));
    EXPECT_FALSE(a.StepZoom(true, false));
    EXPECT_FALSE(a.StepZoom(true, true));
    EXPECT_FLOAT_EQ(a.GetZoom(), 0.03125f);
    EXPECT_TRUE(a.StepZoom(false, false));
    EXPECT_FLOAT_EQ(a.GetZoom(), 0.0375f);
    // Shift zooms in to the minimum at once.
    EXPECT_TRUE(a.StepZoom(true, true));
    EXPECT_FLOAT_EQ(a.GetZoom(), 0.03125f);
    // Shift zooms out by 2 while it can: 0.03125 x 2^18 passes 10000, which stops it.
    EXPECT_TRUE(a.StepZoom(false, true));
    EXPECT_FLOAT_EQ(a.GetZoom(), 10000.0f);
    EXPECT_FALSE(a.ZoomOut(1.2));
    EXPECT_TRUE(a.ZoomIn(1.2));
    EXPECT_FLOAT_EQ(a.GetZoom(), 10000.0f / 1.2f);
    // Values outside the limits are not taken.
    EXPECT_TRUE(a.SetZoom(0.01));
    EXPECT_TRUE(a.SetZoom(20000.0));
    EXPECT_FLOAT_EQ(a.GetZoom(), 10000.0f / 1.2f);
    a.SetZoom(2.5);
    EXPECT_FLOAT_EQ(a.GetZoom(), 2.5f);
}

TEST(AudioAxis, ContentNarrowerThanThePaneDisablesTheBarAndZeroesTheOrigin)
{
    FakeAxisWindows w;
    CAudioAxis a = Horizontal(&w);
    a.SetExtent(400000);  // 400 px at 1000 units per pixel, in a 500 px pane
    a.SetOrigin(12345);
    a.UpdateScrollBar();
    EXPECT_FALSE(a.IsEnabled());
    EXPECT_FALSE(w.enabled);
    EXPECT_EQ(a.GetOrigin(), 0);
    EXPECT_EQ(a.GetMaxOrigin(), 0);
}

TEST(AudioAxis, WiderContentGivesStepsRangeAndThumb)
{
    FakeAxisWindows w;
    CAudioAxis a = Horizontal(&w);
    a.SetExtent(2000000);  // 2000 px
    a.SetOrigin(750000);
    a.UpdateScrollBar();
    EXPECT_TRUE(a.IsEnabled());
    EXPECT_EQ(a.GetPageStep(), 250000);
    EXPECT_EQ(a.GetLineStep(), 31250);
    EXPECT_EQ(a.GetMaxOrigin(), 1500000);
    EXPECT_EQ(a.GetScrollRange(), 1500);
    EXPECT_EQ(a.GetThumb(), 750);
    EXPECT_EQ(a.GetOrigin(), 750000);
    EXPECT_EQ(w.range, 1500);
    EXPECT_EQ(w.thumb, 750);

    // A pane of 3 units or less pages by 1.
    FakeAxisWindows tiny;
    tiny.size = 3;
    CAudioAxis b;
    b.Setup(1.0f, 16, 1500.0f, 0.5f, CAudioAxis::kVertical, &tiny);
    b.SetExtent(100);
    b.UpdateScrollBar();
    EXPECT_EQ(b.GetPageStep(), 1);
    EXPECT_EQ(b.GetLineStep(), 1);
}

TEST(AudioAxis, ScrollCodesMoveTheOriginWithinItsRange)
{
    struct Case {
        int code;
        int thumb;
        int64_t origin;
    } const cases[] = {
        {kScrollLineDown, 0, 750000 + 31250}, {kScrollLineUp, 0, 750000 - 31250},
        {kScrollPageDown, 0, 1000000},        {kScrollPageUp, 0, 500000},
        {kScrollThumbTrack, 300, 300000},     {kScrollThumbPosition, 1500, 1500000},
        {kScrollTop, 0, 0},                   {kScrollBottom, 0, 1500000},
        {99, 0, 750000},
    };
    for (const Case& c : cases) {
        FakeAxisWindows w;
        CAudioAxis a = Horizontal(&w);
        a.SetExtent(2000000);
        a.SetOrigin(750000);
        a.UpdateScrollBar();
        a.Scroll(c.code, c.thumb);
        EXPECT_EQ(a.GetOrigin(), c.origin) << c.code;
    }
    // Never past either end.
    FakeAxisWindows w;
    CAudioAxis a = Horizontal(&w);
    a.SetExtent(2000000);
    a.UpdateScrollBar();
    a.Scroll(kScrollPageUp, 0);
    EXPECT_EQ(a.GetOrigin(), 0);
    a.Scroll(kScrollBottom, 0);
    a.Scroll(kScrollPageDown, 0);
    EXPECT_EQ(a.GetOrigin(), 1500000);
}

TEST(AudioAxis, ScrollingMovesPixelsAboveOneUnitPerPixelAndRepaintsAtOrBelow)
{
    FakeAxisWindows w;
    CAudioAxis a = Horizontal(&w, 2.0f);
    a.SetExtent(10000);
    a.UpdateScrollBar();
    a.ScrollTo(200, true);
    ASSERT_EQ(w.shifts.size(), 1u);
    EXPECT_EQ(w.shifts[0], -100);
    EXPECT_EQ(w.invalidations, 0);

    FakeAxisWindows w1;
    CAudioAxis b = Horizontal(&w1, 1.0f);
    b.SetExtent(10000);
    b.UpdateScrollBar();
    b.ScrollTo(200, true);
    EXPECT_TRUE(w1.shifts.empty());
    EXPECT_EQ(w1.invalidations, 1);
    // The same origin again changes nothing.
    b.ScrollTo(200, true);
    EXPECT_EQ(w1.invalidations, 1);
}

TEST(AudioAxis, AutoScrollBringsThePointInExceptAboveTheTopRow)
{
    FakeAxisWindows w;
    w.size = 300;
    CAudioAxis v;
    v.Setup(1000.0f, 16, 1500.0f, 2.0f, CAudioAxis::kVertical, &w);
    v.SetExtent(10 * 32768);
    v.UpdateScrollBar();

    // At the top row a point above the pane stays negative and nothing scrolls.
    int y = -5;
    EXPECT_TRUE(v.AutoScroll(y, true));
    EXPECT_EQ(y, -5);
    EXPECT_EQ(v.GetOrigin(), 0);
    // Below the pane: brought in, one line down.
    y = 400;
    EXPECT_TRUE(v.AutoScroll(y, true));
    EXPECT_EQ(y, 299);
    EXPECT_EQ(v.GetOrigin(), v.GetLineStep());
    // Now above the pane scrolls back up and clamps.
    y = -5;
    EXPECT_TRUE(v.AutoScroll(y, true));
    EXPECT_EQ(y, 0);
    EXPECT_EQ(v.GetOrigin(), 0);
    // Inside: nothing.
    y = 10;
    EXPECT_FALSE(v.AutoScroll(y, true));
    // Horizontally a point before the pane always comes in.
    int x = -3;
    EXPECT_TRUE(v.AutoScroll(x, false));
    EXPECT_EQ(x, 0);
}

TEST(AudioRulerSteps, SampleStepsGrowTenfoldPerDecadeOfZoom)
{
    struct Case {
        double zoom;
        int64_t major, minor;
    } const cases[] = {
        {0.03125, 10, 1}, {0.125, 10, 1}, {0.2, 100, 10}, {1.0, 100, 10},
        {1.5, 1000, 100}, {10.0, 1000, 100}, {10.5, 10000, 1000}, {1000.0, 100000, 10000},
    };
    for (const Case& c : cases) {
        const SAudioRulerSteps s = GetSampleRulerSteps(c.zoom);
        EXPECT_EQ(s.major, c.major) << c.zoom;
        EXPECT_EQ(s.minor, c.minor) << c.zoom;
    }
}

TEST(AudioRulerSteps, TimeStepsTakeTheLargestUnitTheSpanReaches)
{
    CSeq* song = CSeq::Create();
    ASSERT_NE(song, nullptr);
    song->GetTempoMap()->SetSmpteFormat(smpte25);
    const int64_t rate = song->GetSampleRate();
    const int64_t frame = rate / 25;
    // labelWidth 10: the span is 70 pixels of the zoom.
    struct Case {
        double samplesPerSpan;
        int64_t major, minor;
    } const cases[] = {
        {0.5 * frame, frame, frame / 4},
        {3.0 * frame, 2 * frame, frame / 2},
        {12.0 * frame, 10 * frame, 2 * frame},
        {2.5 * rate, 2 * rate, rate / 2},
        {45.0 * rate, 30 * rate, 5 * rate},
        {6.0 * 60 * rate, 5 * 60 * rate, 60 * rate},
        {2.0 * 3600 * rate, 3600 * rate, 900 * rate},
    };
    for (const Case& c : cases) {
        const SAudioRulerSteps s = GetTimeRulerSteps(*song, c.samplesPerSpan / 70.0, 10);
        EXPECT_EQ(s.major, c.major) << c.samplesPerSpan;
        EXPECT_EQ(s.minor, c.minor) << c.samplesPerSpan;
    }
    // The label is the nearest frame, the song's offset added.
    EXPECT_EQ(FormatSampleSmpte(*song, 0), "00:00:00:00");
    EXPECT_EQ(FormatSampleSmpte(*song, rate * 61 + frame * 3 - 1), "00:01:01:03");
    song->GetTempoMap()->SetSmpteOffset(25 * 3600);
    EXPECT_EQ(FormatSampleSmpte(*song, rate), "01:00:01:00");
    CSeq::Destroy(song);
}

} // namespace
