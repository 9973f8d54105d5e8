// Meter/key map: measure:beat:tick conversions, text, boundaries, entries and range edits.
#include "song/MeterKeyMap.h"

#include "TimeMapFakeSong.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using MeterMapPtr = std::unique_ptr<CMeterKeyMap, MeterKeyMapDeleter>;

// Checks a map of meter and key changes that converts between ticks and measure:beat:tick. Meter
// builds an entry from its input fields only; the map computes start, ticksPerBeat and
// ticksPerMeasure from the host song's timebase. Entries reduces a map to measure, beats and beat
// value, so range edits can be compared as plain lists, while tick positions are checked
// separately. Most fixture tests start from the map of MakeMixed, whose changes fall at ticks 0,
// 960 and 1680 with 120 ticks a quarter.
MeterKeyEntry Meter(int measure, int beats, int beatValue, int key = 0)
{
    MeterKeyEntry e;
    e.measure = measure;
    e.beats = beats;
    e.beatValue = beatValue;
    e.key = key;
    return e;
}

// measure, beats, beat value of every entry
std::vector<std::vector<int>> Entries(const CMeterKeyMap& map)
{
    // Key and computed ticks are left out, so equal lists do not mean that Differs would return
    // false.
    std::vector<std::vector<int>> out;
    for (int i = 0; i < map.GetCount(); ++i) {
        const MeterKeyEntry& e = map.GetEntry(i);
        out.push_back({e.measure, e.beats, e.beatValue});
    }
    return out;
}

class MeterKeyMapTest : public ::testing::Test {
protected:
    FakeSong song;
    // The map keeps a pointer to its host, so song is declared first and is destroyed last.
    MeterMapPtr map{CMeterKeyMap::Create(&song)};

    // 4/4 from measure 1, 6/8 from measure 3, 3/4 from measure 5.
    void MakeMixed()
    {
        // The beat value is a power of two: 3 means eighths, 480 / 8 = 60 ticks, and 2 means
        // quarters, 480 / 4 = 120 ticks.
        ASSERT_TRUE(map->InsertEntry(Meter(3, 6, 3)));
        ASSERT_TRUE(map->InsertEntry(Meter(5, 3, 2)));
    }
};

} // namespace

TEST_F(MeterKeyMapTest, DefaultFourFour)
{
    ASSERT_TRUE(map);
    ASSERT_EQ(map->GetCount(), 1);
    const MeterKeyEntry& e = map->GetEntry(0);
    EXPECT_EQ(std::vector<int>({e.measure, e.beats, e.beatValue, e.key, e.start, e.ticksPerBeat,
                                e.ticksPerMeasure}),
              std::vector<int>({1, 4, 2, 0, 0, 120, 480}));
    // The flag pads the beat to two digits; the tick has three digits either way.
    EXPECT_EQ(map->FormatMBT(0, true), "1:01:000");
    EXPECT_EQ(map->FormatMBT(0, false), "1:1:000");
    EXPECT_EQ(map->FormatMBT(600, false), "2:2:000");
    // Tick 5759 is 11 full measures (5280) plus 479, which is three beats of 120 and 119 ticks.
    EXPECT_EQ(map->FormatMBT(1919 + 480 * 8, true), "12:04:119");
    EXPECT_EQ(map->MBTToTicks(2, 2, 0), 600);
    const MBT p = map->TicksToMBT(600);
    EXPECT_EQ(std::vector<int>({p.measure, p.beat, p.tick}), std::vector<int>({2, 2, 0}));
    // Beats and ticks past their measure run on.
    EXPECT_EQ(map->MBTToTicks(1, 5, 0), 480);
    EXPECT_EQ(map->MBTToTicks(1, 1, 130), 130);
}

TEST_F(MeterKeyMapTest, SixEightAfterFourFour)
{
    MakeMixed();
    const MeterKeyEntry& e = map->GetEntry(1);
    EXPECT_EQ(e.ticksPerBeat, 60);
    EXPECT_EQ(e.ticksPerMeasure, 360);
    EXPECT_EQ(e.start, 960);
    EXPECT_EQ(map->GetEntry(2).start, 1680);
    // 1270 - 960 = 310, or five eighths of 60 and 10 ticks, hence beat 6.
    EXPECT_EQ(map->FormatMBT(1270, true), "3:06:010");
    EXPECT_EQ(map->FormatMBT(1320, true), "4:01:000");
    // Measure 5 starts at 1680; one quarter of 120 and 3 ticks give 1803.
    EXPECT_EQ(map->MBTToTicks(5, 2, 3), 1803);
    EXPECT_EQ(map->MeasureAt(1679), 4);
    EXPECT_EQ(map->MeasureAt(1680), 5);
    EXPECT_EQ(map->TicksPerBeatAt(959), 120);
    EXPECT_EQ(map->TicksPerBeatAt(960), 60);
    EXPECT_EQ(map->TicksPerMeasureAt(2000), 360);
    // Measures before the first entry fall back to index 0, so a lookup always yields a usable
    // entry.
    EXPECT_EQ(map->IndexAtMeasure(0), 0);
    EXPECT_EQ(map->IndexAtMeasure(4), 1);
    EXPECT_EQ(map->IndexAtTick(100000), 2);
}

TEST_F(MeterKeyMapTest, MeasureAndBeatBoundaries)
{
    MakeMixed();
    struct Case {
        int tick, nextMeasure, prevMeasure, nextBeat, prevBeat;
    };
    // A tick inside a measure or beat steps back to its own start (500 to 480), while a tick on a
    // boundary steps to the one before (480 to 0). Tick 0 has nothing before it and stays. At a
    // meter change the step back uses the old meter's length and the step forward the new one's:
    // from 1680 the previous beat is 60 ticks away and the next 120.
    for (Case c : {Case{0, 480, 0, 120, 0},
                   Case{480, 960, 0, 600, 360},
                   Case{500, 960, 480, 600, 480},
                   Case{960, 1320, 480, 1020, 840},  // 3:1:000 after 4/4 goes to 2:4:000
                   Case{1260, 1320, 960, 1320, 1200},
                   Case{1680, 2040, 1320, 1800, 1620}}) {
        EXPECT_EQ(map->NextMeasureStart(c.tick), c.nextMeasure) << c.tick;
        EXPECT_EQ(map->PrevMeasureStart(c.tick), c.prevMeasure) << c.tick;
        EXPECT_EQ(map->NextBeatStart(c.tick), c.nextBeat) << c.tick;
        EXPECT_EQ(map->PrevBeatStart(c.tick), c.prevBeat) << c.tick;
    }
}

TEST_F(MeterKeyMapTest, EveryTickSurvivesTextAndBack)
{
    std::mt19937 rng(11);
    // Measures run from 2 to 61 and may repeat, in which case the later meter replaces the earlier
    // one. Beat values 1 to 4 divide the 480 ticks of a whole note evenly.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(map->InsertEntry(Meter(2 + int(rng() % 60), 1 + int(rng() % 13), 1 + int(rng() % 4))));
    // Measure 70 lies past every inserted change, so the stretch after the last entry is covered
    // as well.
    const int end = map->MBTToTicks(70, 1, 0);
    for (int t = 0; t < end; ++t) {
        const MBT p = map->TicksToMBT(t);
        ASSERT_EQ(map->MBTToTicks(p), t);
        // Alternating the padding sends both text forms through the parser.
        const std::string text = map->FormatMBT(t, t % 2 == 0);
        ASSERT_EQ(map->MBTToTicks(CMeterKeyMap::ParseMBT(text.c_str())), t) << text;
    }
}

TEST(MeterKeyMapParse, TextFormsAndDefaults)
{
    struct Case {
        const char* text;
        int measure, beat, tick;
    };
    // Zero or missing fields become 1 for measure and beat and 0 for tick. A measure of six digits
    // falls back to 1 while the beat and tick after it are still read. The separator need not be a
    // colon, blanks are skipped, and a fourth field is ignored.
    for (Case c : {Case{"", 1, 1, 0}, Case{"0:0:5", 1, 1, 5}, Case{"123456:2:3", 1, 2, 3},
                   Case{"4|3.7", 4, 3, 7}, Case{"  7  ", 7, 1, 0}, Case{"2:3:4:5", 2, 3, 4},
                   Case{"12::", 12, 1, 0}, Case{"a:b:c", 1, 1, 0}}) {
        const MBT p = CMeterKeyMap::ParseMBT(c.text);
        EXPECT_EQ(std::vector<int>({p.measure, p.beat, p.tick}),
                  std::vector<int>({c.measure, c.beat, c.tick}))
            << '"' << c.text << '"';
    }
    // The nines show that null text still overwrites all three outputs with the defaults.
    int m = 9, b = 9, t = 9;
    CMeterKeyMap::ParseMBT(nullptr, m, b, t);
    EXPECT_EQ(std::vector<int>({m, b, t}), std::vector<int>({1, 1, 0}));
}

TEST_F(MeterKeyMapTest, InsertReplacesSameMeasureAndRemoveKeepsOne)
{
    MakeMixed();
    ASSERT_TRUE(map->InsertEntry(Meter(3, 7, 3, -2)));
    EXPECT_EQ(map->GetCount(), 3);
    EXPECT_EQ(map->GetEntry(1).beats, 7);
    EXPECT_EQ(map->GetEntry(1).key, -2);
    // Measures 3 and 4 now last 7 x 60 = 420 ticks each, so the entry at measure 5 moves from 1680
    // to 1800.
    EXPECT_EQ(map->GetEntry(2).start, 960 + 2 * 420);
    // A measure before 1 is the first measure.
    ASSERT_TRUE(map->InsertEntry(Meter(-4, 3, 2)));
    EXPECT_EQ(map->GetCount(), 3);
    EXPECT_EQ(map->GetEntry(0).beats, 3);
    // Two measures of 3/4 put measure 3 at 2 x 360 = 720.
    EXPECT_EQ(map->GetEntry(1).start, 720);

    EXPECT_TRUE(map->RemoveEntry(1));
    EXPECT_EQ(map->GetEntry(1).start, 4 * 360);
    // Removing the first entry pulls the next one, from measure 5, to measure 1, because a map has
    // to begin with a meter there.
    EXPECT_TRUE(map->RemoveEntry(0));
    EXPECT_EQ(map->GetEntry(0).measure, 1);
    EXPECT_EQ(map->GetEntry(0).start, 0);
    EXPECT_FALSE(map->RemoveEntry(0)) << "the last entry stays";
}

TEST_F(MeterKeyMapTest, MetersThatWouldDivideByZeroAreClampedWhereTheyEnter)
{
    ASSERT_TRUE(map->InsertEntry(Meter(2, 0, 2)));
    ASSERT_TRUE(map->InsertEntry(Meter(3, -5, 40)));
    ASSERT_TRUE(map->InsertEntry(Meter(4, 3, -3)));
    ASSERT_TRUE(map->SetEntry(0, Meter(1, 4, 12), true));
    // Beats are raised to at least 1 and beat values are held within 0 to 8: 40 and 12 become 8,
    // and -3 becomes 0.
    EXPECT_EQ(Entries(*map), (std::vector<std::vector<int>>{{1, 4, 8}, {2, 1, 2}, {3, 1, 8}, {4, 3, 0}}));
    for (int i = 0; i < map->GetCount(); ++i) {
        EXPECT_GE(map->GetEntry(i).ticksPerBeat, 1);
        EXPECT_GE(map->GetEntry(i).ticksPerMeasure, 1);
    }
    // A later, smaller timebase leaves beats of at least one tick.
    song.timebase = 48;
    // Changing the host's timebase leaves the stored ticks as they were, so Recalc has to follow.
    // A whole note is now 192 ticks, and 192 / 256 would give beats of 0 without the lower limit
    // of 1.
    map->Recalc(0);
    EXPECT_EQ(map->GetEntry(0).ticksPerBeat, 1);
    EXPECT_EQ(map->GetEntry(2).ticksPerBeat, 1);
    EXPECT_EQ(map->FormatMBT(3, false), "1:4:000");
    // The last meter has three whole notes of 192 ticks, so its measures last 576 ticks.
    EXPECT_EQ(map->MeasureAt(10000), 4 + (10000 - map->GetEntry(3).start) / (192 * 3));
}

TEST_F(MeterKeyMapTest, CloneRecomputesForTheNewTimebaseAndSwapDiffers)
{
    MakeMixed();
    FakeSong fine;
    fine.timebase = 480;
    // The copy is bound to the new host; at 480 ticks a quarter a 4/4 measure lasts 1920, which
    // puts measure 3 at 3840.
    MeterMapPtr copy(map->Clone(&fine));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetEntry(1).start, 2 * 1920);
    EXPECT_EQ(Entries(*copy), Entries(*map));
    EXPECT_TRUE(copy->Differs(*map)) << "computed fields count";

    MeterMapPtr same(map->Clone(&song));
    EXPECT_FALSE(same->Differs(*map));
    // Only the key changes here, from 0 to 1, and that is enough for Differs.
    ASSERT_TRUE(same->SetEntry(2, Meter(5, 3, 2, 1), true));
    EXPECT_TRUE(same->Differs(*map));

    MeterMapPtr plain(CMeterKeyMap::Create(&fine));
    // Swap exchanges the entries but not the hosts, so ticks computed for 120 now sit in a map
    // whose song has 480.
    plain->Swap(*map);
    EXPECT_EQ(plain->GetCount(), 3);
    EXPECT_EQ(plain->GetHost(), &fine);
    EXPECT_EQ(plain->GetEntry(1).start, 960) << "nothing is recomputed";
    EXPECT_EQ(map->GetCount(), 1);
    EXPECT_EQ(map->GetHost(), &song);
}

TEST_F(MeterKeyMapTest, CopyAndCutRanges)
{
    MakeMixed();
    MeterMapPtr clip(CMeterKeyMap::Create(&song));
    bool touched = false;
    // Measure 4 has no entry of its own, so the 6/8 in force there becomes the clip's measure 1,
    // and the change at 5 becomes measure 2.
    ASSERT_TRUE(map->CopyRange(*clip, 4, 6, &touched));
    EXPECT_TRUE(touched);
    EXPECT_EQ(Entries(*clip), (std::vector<std::vector<int>>{{1, 6, 3}, {2, 3, 2}}));
    EXPECT_EQ(clip->GetEntry(1).start, 360);

    struct Case {
        int from, thru;
        bool close;
        std::vector<std::vector<int>> left, cut;
    };
    // Closing the gap pulls later entries back by the measures cut: after 3..4 the change at 5
    // lands on 3. Without closing, the 3/4 stays at 5. The reversed range 4..3 is empty, so the
    // map stays whole and the destination shows plain 4/4, not the 6/8 in force at measure 4.
    const std::vector<Case> cases = {
        {3, 4, true, {{1, 4, 2}, {3, 3, 2}}, {{1, 6, 3}}},
        // The entry moved onto measure 1 takes the first entry's place.
        {1, 2, true, {{1, 6, 3}, {3, 3, 2}}, {{1, 4, 2}}},
        {2, 3, false, {{1, 4, 2}, {5, 3, 2}}, {{1, 4, 2}, {2, 6, 3}}},
        {4, 3, true, {{1, 4, 2}, {3, 6, 3}, {5, 3, 2}}, {{1, 4, 2}}},
    };
    for (const Case& c : cases) {
        // Each cut alters the map, so it is rebuilt for every case. Entry 0 is overwritten rather
        // than removed, since removing it would promote the next meter to measure 1.
        map->SetEntry(0, Meter(1, 4, 2), false);
        while (map->GetCount() > 1)
            map->RemoveEntry(1);
        MakeMixed();
        MeterMapPtr dest(CMeterKeyMap::Create(&song));
        ASSERT_TRUE(map->CutRange(dest.get(), c.from, c.thru, c.close, &touched));
        EXPECT_EQ(Entries(*map), c.left) << c.from << ".." << c.thru;
        EXPECT_EQ(Entries(*dest), c.cut) << c.from << ".." << c.thru;
        EXPECT_EQ(map->GetEntry(0).start, 0);
    }
}

TEST_F(MeterKeyMapTest, PasteInsertsOrReplacesTheSpan)
{
    MeterMapPtr clip(CMeterKeyMap::Create(&song));
    clip->SetEntry(0, Meter(1, 2, 2), true);
    ASSERT_TRUE(clip->InsertEntry(Meter(2, 5, 2)));

    MakeMixed();
    // Two passes of three measures start at 2 and 5, each with 2/4 and then 5/4. The six inserted
    // measures move the 6/8 from 3 to 9 and the 3/4 from 5 to 11.
    ASSERT_TRUE(map->PasteRange(*clip, 2, 2, 3, true));
    EXPECT_EQ(Entries(*map), (std::vector<std::vector<int>>{
                                 {1, 4, 2}, {2, 2, 2}, {3, 5, 2}, {5, 2, 2}, {6, 5, 2}, {9, 6, 3}, {11, 3, 2}}));

    map->SetEntry(0, Meter(1, 4, 2), false);
    while (map->GetCount() > 1)
        map->RemoveEntry(1);
    MakeMixed();
    // Inserting at measure 1 moves the first entry too; the pasted meters come before it.
    map->SetEntry(0, Meter(1, 4, 2), false);
    while (map->GetCount() > 1)
        map->RemoveEntry(1);
    MakeMixed();
    ASSERT_TRUE(map->PasteRange(*clip, 1, 1, 2, true));
    EXPECT_EQ(Entries(*map), (std::vector<std::vector<int>>{
                                 {1, 2, 2}, {2, 5, 2}, {3, 4, 2}, {5, 6, 3}, {7, 3, 2}}));
    // The old first meter follows one measure of 2/4 (240 ticks) and one of 5/4 (600 ticks).
    EXPECT_EQ(map->GetEntry(2).start, 240 + 600);

    map->SetEntry(0, Meter(1, 4, 2), false);
    while (map->GetCount() > 1)
        map->RemoveEntry(1);
    MakeMixed();
    // Pasting over measures 3 and 4 keeps the change at measure 5, just after the span.
    ASSERT_TRUE(map->PasteRange(*clip, 3, 1, 2, false));
    EXPECT_EQ(Entries(*map), (std::vector<std::vector<int>>{{1, 4, 2}, {3, 2, 2}, {4, 5, 2}, {5, 3, 2}}));
    EXPECT_EQ(map->GetEntry(3).start, 960 + 240 + 600);
}

TEST(MeterKeyMapExtremes, ConversionsStayDefinedAtTheEdgesOfTheRanges)
{
    // Run under the undefined-behaviour sanitizer: any overflow aborts the test.
    const int values[] = {INT_MIN, INT_MIN + 1, -1000000, -1, 0, 1, 1000000, INT_MAX - 1, INT_MAX};
    for (int timebase : {1, 48, 480, 100000}) {
        // These stand for the shortest beat after clamping, the longest measure and an ordinary
        // meter.
        for (MeterKeyEntry e : {Meter(1, 1, 30), Meter(1, INT_MAX, 0), Meter(1, 4, 2)}) {
            FakeSong song;
            song.timebase = timebase;
            MeterMapPtr map(CMeterKeyMap::Create(&song));
            map->SetEntry(0, e, true);
            // INT_MAX beats of whole notes and a start this far out exceed an int in ticks, so the
            // arithmetic has to widen or saturate.
            ASSERT_TRUE(map->InsertEntry(Meter(INT_MAX / 2, INT_MAX, 0)));
            ASSERT_TRUE(map->InsertEntry(Meter(INT_MAX, 3, 2)));
            for (int v : values) {
                (void)map->TicksToMBT(v);
                (void)map->FormatMBT(v, true);
                (void)map->MeasureAt(v);
                (void)map->NextMeasureStart(v);
                (void)map->PrevMeasureStart(v);
                (void)map->NextBeatStart(v);
                (void)map->PrevBeatStart(v);
                for (int w : values)
                    (void)map->MBTToTicks(v, w, v);
            }
            // The clip is kept across all values, so each paste and cut also works on what the
            // previous rounds left in it.
            MeterMapPtr clip(CMeterKeyMap::Create(&song));
            for (int v : values) {
                (void)map->CopyRange(*clip, v, INT_MAX, nullptr);
                (void)clip->PasteRange(*map, v, 2, v, true);
                (void)clip->CutRange(nullptr, v, INT_MAX, true, nullptr);
            }
        }
    }
}
