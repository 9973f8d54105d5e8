// Snapping to the grid: steps counted from each measure's start and capped at the next measure,
// the measure grid over measures of different lengths, the grid length, timebase changes, and
// zero crossings of audio.
#include "SongDocFixture.h"

#include "audio/AudEvent.h"
#include "views/timeline/SnapGrid.h"

#include <vector>

namespace {

class SnapGridTest : public SongDocFixture {
protected:
    void SetUp() override
    {
        SongDocFixture::SetUp();
        grid.SetOwner(doc.get());
        grid.SetGridTimebase(song->GetTimebase());
    }
    CSnapGrid grid;
};

struct SnapCase {
    int beats;  // meter of the whole song, x/4
    int grid;
    int32_t in;
    int32_t out;
};

TEST_F(SnapGridTest, SnapsToTheNearestStepFromTheMeasureStart)
{
    ASSERT_EQ(song->GetTimebase(), 120);
    const SnapCase cases[] = {
        // 4/4, Quarter
        {4, 120, 59, 0}, {4, 120, 60, 120}, {4, 120, 479, 480}, {4, 120, -7, 0}, {4, 120, 1000, 960},
        // 3/4 (360 ticks), Half Triplet: steps count from the measure start, the next start caps
        {3, 160, 359, 320}, {3, 160, 530, 520}, {3, 160, 300, 320}, {3, 160, 700, 680}, {3, 160, 711, 680}, {3, 160, 1079, 1040},
        // 3/4, Whole: never 480, the next measure's start instead
        {3, 480, 239, 0}, {3, 480, 240, 360}, {3, 480, 359, 360}, {3, 480, 600, 720},
    };
    for (const SnapCase& c : cases) {
        SetMeter(1, c.beats);
        grid.SetGrid(c.grid);
        EXPECT_EQ(grid.SnapTime(c.in), c.out) << c.beats << "/4 grid " << c.grid << " at " << c.in;
    }
}

TEST_F(SnapGridTest, WholeGridInThreeFourNeverLeavesTheMeasureBoundaries)
{
    SetMeter(1, 3);
    grid.SetGrid(CSnapGrid::StandardGrid(1, 120));
    for (int32_t t = 0; t < 360; ++t) {
        const int32_t s = grid.SnapTime(t);
        ASSERT_TRUE(s == 0 || s == 360) << t << " -> " << s;
    }
}

TEST_F(SnapGridTest, MeasureGridSnapsToTheNearestMeasureStartOfTheMeterInForce)
{
    // Measure 1 in 4/4 (0..480), measure 2 in 3/4 (480..840), measure 3 on in 5/4 (840..1440).
    SetMeter(2, 3);
    SetMeter(3, 5);
    grid.SetGrid(CSnapGrid::kMeasureFactor * 120);
    const std::pair<int32_t, int32_t> cases[] = {
        {239, 0}, {240, 480}, {480, 480}, {659, 480}, {660, 840}, {839, 840}, {1139, 840}, {1140, 1440},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(grid.SnapTime(in), out) << in;
    EXPECT_EQ(grid.GridLengthAt(500), 360);
    EXPECT_EQ(grid.GridLengthAt(0), 480);
    EXPECT_EQ(grid.GridLengthAt(-50), 480);
    EXPECT_EQ(grid.GridLengthAt(900), 600);
}

TEST_F(SnapGridTest, SnapAbsoluteCountsStepsFromZeroButStillStopsAtTheNextMeasure)
{
    SetMeter(1, 3);
    grid.SetGrid(160);
    EXPECT_EQ(grid.SnapTime(530), 520);
    EXPECT_EQ(grid.SnapAbsolute(530), 480);
    EXPECT_EQ(grid.SnapAbsolute(359), 320);
    EXPECT_EQ(grid.SnapAbsolute(700), 640);
    // 1120 counted from 0 lies past the next measure (1080), which caps it.
    EXPECT_EQ(grid.SnapAbsolute(1079), 1080);
    EXPECT_EQ(grid.SnapAbsolute(-3), 0);
}

TEST_F(SnapGridTest, NoGridOrSnappingOffLeavesTimesButNeverNegative)
{
    for (int g : {1, 0, -1}) {
        grid.SetGrid(g);
        EXPECT_EQ(grid.SnapTime(59), 59) << g;
        EXPECT_EQ(grid.SnapTime(-5), 0) << g;
        EXPECT_EQ(grid.SnapAbsolute(-5), 0) << g;
        EXPECT_EQ(grid.GridLengthAt(100), 0) << g;
    }
    grid.SetGrid(120);
    EXPECT_EQ(grid.GridLengthAt(100), 120);
    grid.Enable(false);
    EXPECT_EQ(grid.SnapTime(59), 59);
    EXPECT_EQ(grid.SnapTime(-5), 0);
    EXPECT_EQ(grid.GridLengthAt(100), 0);
}

TEST_F(SnapGridTest, WithoutAnOwnerNothingSnaps)
{
    CSnapGrid lone;
    lone.SetGrid(120);
    EXPECT_EQ(lone.SnapTime(59), 59);
    EXPECT_EQ(lone.SnapTime(-1), 0);
    EXPECT_EQ(lone.GridLengthAt(59), 0);
}

TEST(SnapGridRescale, FollowsTheTimebaseItWasMadeIn)
{
    struct Case {
        int grid, gridTb, oldTb, newTb, grid2, tb2;
    } cases[] = {
        {120, 120, 120, 480, 480, 480},                      // Quarter
        {4000 * 120, 120, 120, 480, 4000 * 480, 480},        // Measure
        {40, 120, 120, 96, 32, 96},                          // Eighth Triplet
        {7, 120, 120, 48, 3, 48},                            // 2.8 rounds to 3
        {120, 120, 96, 480, 120, 120},                       // another old timebase: nothing
        {120, 120, 120, 120, 120, 120},                      // no change
        {-1, 120, 120, 480, -1, 480},                        // no grid: only the timebase
        {1, 120, 120, 480, 1, 480},
    };
    for (const Case& c : cases) {
        CSnapGrid g;
        g.SetGrid(c.grid);
        g.SetGridTimebase(c.gridTb);
        g.Rescale(c.oldTb, c.newTb);
        EXPECT_EQ(g.GetGrid(), c.grid2) << c.grid << " " << c.oldTb << "->" << c.newTb;
        EXPECT_EQ(g.GetGridTimebase(), c.tb2);
    }
}

TEST(SnapGridStandards, ValuesForTimebase120)
{
    const int expected[] = {480000, 480, 240, 160, 120, 80, 60, 40, 30, 20, 15, 10};
    for (int i = 0; i < CSnapGrid::kStandardCount; ++i)
        EXPECT_EQ(CSnapGrid::StandardGrid(i, 120), expected[i]) << i;
}

// Samples held in memory.
class VectorWave : public IAudWaveData {
public:
    explicit VectorWave(std::vector<int32_t> s, bool fail = false) : samples(std::move(s)), failing(fail) {}
    bool Read(int64_t first, int64_t last, int32_t* out) const override
    {
        if (failing || first < 0 || last >= static_cast<int64_t>(samples.size()))
            return false;
        for (int64_t i = first; i <= last; ++i)
            *out++ = samples[static_cast<size_t>(i)];
        return true;
    }
    std::vector<int32_t> samples;
    bool failing;
};

struct ClipHolder {
    explicit ClipHolder(std::vector<int32_t> samples, bool fail = false)
    {
        clip = CAudEvent::Create();
        clip->SetDuration(static_cast<int64_t>(samples.size()));
        clip->SetWaveData(std::make_shared<VectorWave>(std::move(samples), fail));
    }
    ~ClipHolder() { CAudEvent::Destroy(clip); }
    CAudEvent* clip;
};

// n samples of value v.
std::vector<int32_t> Flat(size_t n, int32_t v)
{
    return std::vector<int32_t>(n, v);
}

TEST(SnapZeroCrossing, FindsTheNearerCrossingWithinTheWindow)
{
    CSnapGrid g;
    // Positive up to 5000, negative from 5000 on, one zero at 6000.
    std::vector<int32_t> s = Flat(5000, 100);
    std::vector<int32_t> neg = Flat(5000, -100);
    s.insert(s.end(), neg.begin(), neg.end());
    s[6000] = 0;
    ClipHolder c(s);

    EXPECT_EQ(g.SnapToZeroCrossing(c.clip, 4990), 4990) << "off: unchanged";
    ASSERT_TRUE(g.EnableZeroCrossing(true));
    EXPECT_EQ(g.SnapToZeroCrossing(c.clip, 6000), 6000) << "a zero sample is itself";
    EXPECT_EQ(g.SnapToZeroCrossing(c.clip, 4990), 4999) << "forward to the last sample before the sign change";
    EXPECT_EQ(g.SnapToZeroCrossing(c.clip, 5010), 5000) << "backward to the first sample after it";
    EXPECT_EQ(g.SnapToZeroCrossing(c.clip, 5700), 6000) << "the zero is nearer than the sign change";
    EXPECT_EQ(g.SnapToZeroCrossing(c.clip, 1000), 1000) << "no crossing within 2048 samples";
    // The window reaches 2048 samples on; its last pair is not compared.
    EXPECT_EQ(g.SnapToZeroCrossing(c.clip, 2953), 4999);
    EXPECT_EQ(g.SnapToZeroCrossing(c.clip, 2952), 2952);
    EXPECT_FALSE(g.EnableZeroCrossing(false));
    EXPECT_EQ(g.SnapToZeroCrossing(c.clip, 4990), 4990);
}

TEST(SnapZeroCrossing, EqualDistancesGoBackward)
{
    CSnapGrid g;
    g.EnableZeroCrossing(true);
    // Zeros at 100 and 110 among negative samples: 105 lies between.
    std::vector<int32_t> s = Flat(300, -50);
    s[100] = 0;
    s[110] = 0;
    ClipHolder c(s);
    EXPECT_EQ(g.SnapToZeroCrossing(c.clip, 105), 100);
    EXPECT_EQ(g.SnapToZeroCrossing(c.clip, 106), 110);
}

TEST(SnapZeroCrossing, ReadsOnlyInsideTheClipAndKeepsThePositionWhenItCannot)
{
    CSnapGrid g;
    g.EnableZeroCrossing(true);
    // Near the end of a clip the window ends at its last sample instead of one past it, so a
    // crossing there is still found.
    std::vector<int32_t> s = Flat(3000, -10);
    s[2990] = 0;
    ClipHolder c(s);
    EXPECT_EQ(g.SnapToZeroCrossing(c.clip, 2980), 2990);
    EXPECT_EQ(g.SnapToZeroCrossing(c.clip, 3000), 3000) << "past the clip";
    EXPECT_EQ(g.SnapToZeroCrossing(c.clip, -4), -4);

    ClipHolder failing(s, true);
    EXPECT_EQ(g.SnapToZeroCrossing(failing.clip, 2980), 2980);

    CAudEvent* bare = CAudEvent::Create();
    bare->SetDuration(3000);
    EXPECT_EQ(g.SnapToZeroCrossing(bare, 2980), 2980) << "no samples behind the clip";
    CAudEvent::Destroy(bare);
}

} // namespace
