// The audio view's rows without a window: clip order and bisection, the rows of the picked
// tracks, boundaries and extent, snapping to clip edges and to the grid, and the hit test.
#include "../timeline/SongDocFixture.h"

#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "song/Event.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/audio/AudViewTrk.h"
#include "views/audio/AudioAxis.h"
#include "views/audio/AudioRows.h"
#include "views/timeline/SnapGrid.h"

#include <string>

namespace {

SAudViewClip Clip(int64_t start, int64_t end, int index = 0)
{
    SAudViewClip c;
    c.start = start;
    c.end = end;
    c.index = index;
    return c;
}

TEST(AudViewTrk, FindClipBisectsOverStarts)
{
    CAudViewTrk empty(nullptr);
    EXPECT_EQ(empty.FindClip(100, true), -1);
    EXPECT_EQ(empty.FindClip(100, false), -1);

    CAudViewTrk row(nullptr);
    for (int64_t s : {300, 100, 200, 200})
        row.Insert(Clip(s, s + 50));
    struct Case {
        int64_t time;
        bool after;
        int index;
    } const cases[] = {
        {50, true, 0},   {100, true, 1},  {199, true, 1},  {200, true, 3}, {300, true, 4}, {350, true, 4},
        {50, false, 0},  {100, false, 0}, {150, false, 0}, {200, false, 0}, {250, false, 2}, {301, false, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(row.FindClip(c.time, c.after), c.index) << c.time << " " << c.after;
}

TEST(AudViewTrk, ClipsOfEqualStartKeepTheirOrder)
{
    CAudViewTrk row(nullptr);
    row.Insert(Clip(200, 300, 1));
    row.Insert(Clip(100, 300, 2));
    row.Insert(Clip(200, 250, 3));
    row.Insert(Clip(200, 260, 4));
    ASSERT_EQ(row.GetClipCount(), 4);
    EXPECT_EQ(row.GetClip(0).index, 2);
    EXPECT_EQ(row.GetClip(1).index, 1);
    EXPECT_EQ(row.GetClip(2).index, 3);
    EXPECT_EQ(row.GetClip(3).index, 4);
}

class FixedPane : public IAudioAxisWindows {
public:
    int size;
    explicit FixedPane(int s) : size(s) {}
    int VisibleSize() const override { return size; }
    void SetScrollBar(bool, int, int) override {}
    void ScrollWindows(int) override {}
    void InvalidateWindows() override {}
};

class AudioRowsTest : public SongDocFixture {
protected:
    void SetUp() override
    {
        SongDocFixture::SetUp();
        // The pixel places below are worked out at 44.1 kHz. A new song takes the rate of the
        // last audio device opened in the process (an earlier JACK test's 48 kHz), so pin it.
        song->GetAudDocument()->SetSampleRate(CAudDocument::DefaultSampleRate);
        grid.SetOwner(doc.get());
        grid.SetGridTimebase(song->GetTimebase());
        h.Setup(100.0f, 128, 10000.0f, 0.03125f, CAudioAxis::kHorizontal, &hPane);
        v.Setup(1024.0f, 16, 1500.0f, 2.0f, CAudioAxis::kVertical, &vPane);  // 32 px rows
    }
    // An audio clip at the tick on the track, duration samples long, named.
    CAudEvent* AddClip(int number, int32_t tick, int64_t duration, const char* name = "")
    {
        CTrack* t = song->GetTrack(number) ? song->GetTrack(number) : CTrack::Create(song, number);
        CStream* clip = CStream::Create(t, 16, true);
        CAudEvent* a = CAudEvent::Create();
        a->SetDuration(duration);
        a->SetDescription(name);
        CEvent e;
        e.InitAudio(a);
        e.SetTime(tick);
        clip->AppendEvent(e);
        return a;
    }
    void Pick(int number)
    {
        CTrack* t = song->GetTrack(number) ? song->GetTrack(number) : CTrack::Create(song, number);
        rows.Picked()[number] = t;
    }
    int64_t S(int32_t tick) const { return song->TicksToSamples(tick); }

    CSnapGrid grid;
    CAudioRows rows;
    FixedPane hPane{800}, vPane{200};
    CAudioAxis h, v;
};

TEST_F(AudioRowsTest, PickedTracksGetRowsInNumberOrderButNoneBeyondTrack255)
{
    AddClip(7, 0, 1000);
    AddClip(2, 480, 500);
    AddClip(2, 0, 500);
    for (int n : {7, 2, 4, 256})
        Pick(n);
    rows.BuildRows();
    ASSERT_EQ(rows.GetRowCount(), 3);
    EXPECT_EQ(rows.RowOfTrack(2), 0);
    EXPECT_EQ(rows.RowOfTrack(4), 1);
    EXPECT_EQ(rows.RowOfTrack(7), 2);
    EXPECT_EQ(rows.RowOfTrack(256), -1);
    EXPECT_EQ(rows.RowOfTrack(3), -1);
    // Track 4 has no audio: an empty row. Track 2's clips are in start order.
    EXPECT_EQ(rows.GetRow(1).GetClipCount(), 0);
    ASSERT_EQ(rows.GetRow(0).GetClipCount(), 2);
    EXPECT_EQ(rows.GetRow(0).GetClip(0).start, 0);
    EXPECT_EQ(rows.GetRow(0).GetClip(1).start, S(480));
    EXPECT_EQ(rows.GetRow(0).GetClip(1).end, S(480) + 500);
}

TEST_F(AudioRowsTest, RebuildingOneRowLeavesTheOthersAlone)
{
    AddClip(1, 0, 1000);
    AddClip(2, 0, 1000);
    Pick(1);
    Pick(2);
    rows.BuildRows();
    const CAudViewTrk* other = &rows.GetRow(1);
    AddClip(1, 960, 1000);
    AddClip(2, 960, 1000);
    EXPECT_TRUE(rows.RebuildRow(1));
    EXPECT_EQ(&rows.GetRow(1), other);
    EXPECT_EQ(rows.GetRow(0).GetClipCount(), 2);
    EXPECT_EQ(rows.GetRow(1).GetClipCount(), 1);
    EXPECT_FALSE(rows.RebuildRow(9));
}

TEST_F(AudioRowsTest, BoundariesAndExtentIncludeEveryClipEdgeAndTheFixedMargin)
{
    AddClip(1, 0, 1000);
    AddClip(1, 0, 400);
    AddClip(2, 960, 5000);
    Pick(1);
    Pick(2);
    rows.BuildRows();
    rows.ComputeClipBoundaries(song, 777);
    const std::vector<int64_t> expected = {0, 400, 1000, S(960), S(960) + 5000};
    EXPECT_EQ(rows.GetBoundaries(), expected);
    EXPECT_EQ(rows.GetAudioExtent(), std::max(S(960) + 5000, S(song->GetTrack(2)->GetEndTime())) + 777);
    // The same margin whatever was computed before: the extent does not creep.
    rows.ComputeClipBoundaries(song, 777);
    EXPECT_EQ(rows.GetAudioExtent(), std::max(S(960) + 5000, S(song->GetTrack(2)->GetEndTime())) + 777);
}

TEST_F(AudioRowsTest, SnapToBoundaryTakesTheNearestEdgeTheLowerOnATie)
{
    EXPECT_EQ(rows.SnapToBoundary(1234), 1234);  // no boundaries: unchanged
    AddClip(1, 0, 100);
    AddClip(2, 0, 400);
    AddClip(3, 0, 200);
    for (int n : {1, 2, 3})
        Pick(n);
    rows.BuildRows();
    rows.ComputeClipBoundaries(song, 0);
    ASSERT_EQ(rows.GetBoundaries(), (std::vector<int64_t>{0, 100, 200, 400}));
    const std::pair<int64_t, int64_t> cases[] = {{-50, 0},   {50, 0},    {51, 100},  {150, 100}, {151, 200},
                                                 {300, 200}, {301, 400}, {400, 400}, {9000, 400}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(rows.SnapToBoundary(in), out) << in;
}

TEST_F(AudioRowsTest, SnappingFollowsTheGridTheBoundariesOrNothing)
{
    AddClip(1, 0, S(100));
    AddClip(1, 0, S(1000));
    Pick(1);
    rows.BuildRows();
    rows.ComputeClipBoundaries(song, 0);
    // Off: the position as it is.
    grid.Enable(false);
    grid.SetGrid(120);
    EXPECT_EQ(rows.SnapSamples(song, grid, S(70), 0), S(70));
    EXPECT_EQ(rows.SnapTicks(song, grid, S(70), 0), 70);
    // A quarter-note grid: nearest step, or the range's ends outward.
    grid.Enable(true);
    EXPECT_EQ(rows.SnapTicks(song, grid, S(70), 0), 120);
    EXPECT_EQ(rows.SnapTicks(song, grid, S(50), 0), 0);
    EXPECT_EQ(rows.SnapSamples(song, grid, S(70), 0), S(120));
    int64_t from = S(250), to = S(130);
    rows.SnapRange(song, grid, from, to);  // reversed: swapped first, then widened to whole steps
    EXPECT_EQ(from, S(120));
    EXPECT_EQ(to, S(360));
    // The measure grid: one 4/4 measure of 480 ticks.
    grid.SetGrid(CSnapGrid::kMeasureFactor * song->GetTimebase());
    EXPECT_EQ(rows.SnapTicks(song, grid, S(300), 0), 480);
    EXPECT_EQ(rows.SnapTicks(song, grid, S(200), 0), 0);
    // Step -1: the nearest clip boundary, however far.
    grid.SetGrid(-1);
    EXPECT_EQ(rows.SnapSamples(song, grid, S(40), 0), 0);
    EXPECT_EQ(rows.SnapSamples(song, grid, S(700), 0), S(1000));
    EXPECT_EQ(rows.SnapSamples(song, grid, S(90000), 0), S(1000));
    EXPECT_EQ(rows.SnapTicks(song, grid, S(700), 0), 1000);
}

TEST_F(AudioRowsTest, HitTestAnswersTheLatestStartingClipUnderThePoint)
{
    AddClip(1, 0, 90000, "Long");       // 0 .. 900 px at 100 samples per pixel
    AddClip(1, 1, 60000, "First");      // just after it
    AddClip(1, 120, 10000, "Later");    // starts at S(120)
    AddClip(2, 0, 5000, "Other");
    Pick(1);
    Pick(2);
    rows.BuildRows();
    const int later = h.ToPixel(S(120));
    auto width = [](const std::string& s) { return static_cast<int>(s.size()) * 6; };
    SAudioHit hit;

    ASSERT_TRUE(rows.HitTestClip(h, v, later + 20, 16, width, 14, hit));
    EXPECT_EQ(hit.clip.event->GetDescription(), "Later");
    EXPECT_EQ(hit.row, 0);
    EXPECT_TRUE(hit.inside);
    // Past the later clip's end the one before it that still holds the time.
    ASSERT_TRUE(rows.HitTestClip(h, v, later + 150, 16, width, 14, hit));
    EXPECT_EQ(hit.clip.event->GetDescription(), "First");
    ASSERT_TRUE(rows.HitTestClip(h, v, 700, 16, width, 14, hit));
    EXPECT_EQ(hit.clip.event->GetDescription(), "Long");
    EXPECT_EQ(hit.rect.left, 0);
    EXPECT_EQ(hit.rect.right, 900);
    EXPECT_EQ(hit.rect.top, 0);
    EXPECT_EQ(hit.rect.bottom, 32);
    // The name line: on the name, then right of it.
    ASSERT_TRUE(rows.HitTestClip(h, v, 10, 5, width, 14, hit));
    EXPECT_TRUE(hit.onName);
    EXPECT_FALSE(hit.rightOfName);
    ASSERT_TRUE(rows.HitTestClip(h, v, 300, 5, width, 14, hit));
    EXPECT_FALSE(hit.onName);
    EXPECT_TRUE(hit.rightOfName);
    // Second row; then beyond the clips, below the rows and above them: no hit.
    ASSERT_TRUE(rows.HitTestClip(h, v, 20, 40, width, 14, hit));
    EXPECT_EQ(hit.clip.event->GetDescription(), "Other");
    EXPECT_FALSE(rows.HitTestClip(h, v, 100, 40, width, 14, hit));
    EXPECT_FALSE(rows.HitTestClip(h, v, 950, 16, width, 14, hit));
    EXPECT_FALSE(rows.HitTestClip(h, v, 20, 70, width, 14, hit));
    EXPECT_FALSE(rows.HitTestClip(h, v, 20, -3, width, 14, hit));
    EXPECT_FALSE(hit.atTime);
}

} // namespace
