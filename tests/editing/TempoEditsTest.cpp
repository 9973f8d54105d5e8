// The tempo edits the Tempo dialog and the tempo view share: taps, insert or change at a time,
// and many changes merged at once as inserting them one by one would leave them.
#include "EditFixture.h"

#include <random>

#include "editing/TempoEdits.h"
#include "editing/UndoAction.h"
#include "editing/UndoHistory.h"
#include "song/TempoMap.h"

namespace {

using Entries = std::vector<std::pair<int, int>>; // (tick, tempo)

// Flattens a map so that EXPECT_EQ can compare it whole. The accumulated times are left out, so
// the batch test checks them separately.
Entries Tempos(const CTempoMap* map)
{
    Entries out;
    for (int i = 0; i < map->GetCount(); ++i)
        out.emplace_back(map->GetEntry(i).tick, map->GetEntry(i).tempo);
    return out;
}

// An ASSERT in a helper returns from the helper only; the failure is recorded, but the calling
// test carries on with the entries inserted so far.
void Put(CTempoMap* map, const Entries& entries)
{
    for (auto [tick, tempo] : entries) {
        TempoEntry e;
        e.tick = tick;
        e.tempo = tempo;
        ASSERT_TRUE(map->InsertEntry(e));
    }
}

class TempoEditsTest : public EditFixture {};

} // namespace

TEST(TapTempoTest, IntervalsGiveWholeBeatsClamped)
{
    // Tempos are hundredths of a beat per minute. 500 ms gives 60000 / 500 = 120 beats, stored as
    // 12000; 499 ms gives 120.24, cut to the same whole beat. 10 ms would be 6000 beats and is
    // held at 250, 70000 ms would be under one and is raised to 8. An interval of 0 gives the
    // upper limit.
    const std::pair<uint32_t, int> cases[] = {
        {500, 12000}, {499, 12000}, {10, 25000}, {1, 25000}, {0, 25000}, {70000, 800}, {1000, 6000},
    };
    for (auto [ms, tempo] : cases)
        EXPECT_EQ(TapTempo(ms), tempo) << ms << " ms";
    CTapTempo taps;
    int tempo = -1;
    // The first tap has no interval to measure, so it returns false and leaves the caller's tempo
    // alone, which the -1 shows.
    EXPECT_FALSE(taps.Tap(1000, tempo));
    EXPECT_EQ(tempo, -1);
    EXPECT_TRUE(taps.Tap(1500, tempo));
    EXPECT_EQ(tempo, 12000);
    // A tap never expires: the next one after a long pause is slow.
    EXPECT_TRUE(taps.Tap(71500, tempo));
    // 71500 - 1500 is 70000 ms, so the result is the lower limit.
    EXPECT_EQ(tempo, 800);
}

TEST_F(TempoEditsTest, InsertAndChangeAtATime)
{
    // With insert false, the change in force at the tick is edited: at 1500 that is the one from
    // 960, which moves to 1500. At 100 it is the first one, which takes the new tempo but stays at
    // tick 0.
    struct Case {
        const char* name;
        int tick, tempo;
        bool insert;
        Entries want;
        const char* undoName;
    } cases[] = {
        {"insert between changes adds", 700, 9000, true, {{0, 10000}, {480, 12000}, {700, 9000}, {960, 6000}}, "Add Tempo"},
        {"insert where a change starts modifies it", 480, 9000, true, {{0, 10000}, {480, 9000}, {960, 6000}}, "Modify Tempo"},
        {"change after the last moves it", 1500, 7000, false, {{0, 10000}, {480, 12000}, {1500, 7000}}, "Modify Tempo"},
        {"change of the first keeps tick 0", 100, 13000, false, {{0, 13000}, {480, 12000}, {960, 6000}}, "Modify Tempo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The default entry puts tempo 10000 at tick 0, the first pair in the expected lists
        // wherever the case doesn't change it.
        song->GetTempoMap()->ResetTo(TempoEntry{});
        Put(song->GetTempoMap(), {{480, 12000}, {960, 6000}});
        const Entries before = Tempos(song->GetTempoMap());
        ASSERT_TRUE(SetTempoAt(song, c.tick, c.tempo, c.insert));
        EXPECT_EQ(Tempos(song->GetTempoMap()), c.want);
        EXPECT_STREQ(doc->GetUndoHistory().GetAt(0)->GetName(), c.undoName);
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
        EXPECT_EQ(Tempos(song->GetTempoMap()), before);
        // Keeps GetAt(0) above pointing at the step of the current case.
        doc->GetUndoHistory().Clear();
    }
}

// Whatever a batch holds (unsorted, repeated ticks, tick 0, beyond the map), the map ends as
// after inserting the entries one by one, accumulated times included.
TEST_F(TempoEditsTest, BatchEqualsOneByOne)
{
    // The fixed seed repeats the same draws on each run, so the round number in a failure's trace
    // leads back to the same data.
    std::mt19937 random(43);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // Both maps start with equal entries and stand apart from the song's own map, so this test
        // has to destroy them itself.
        CTempoMap* batch = CTempoMap::Create(song);
        CTempoMap* single = CTempoMap::Create(song);
        Entries start;
        for (int i = 0; i < static_cast<int>(random() % 20); ++i)
            start.emplace_back(static_cast<int>(random() % 2000), 800 + static_cast<int>(random() % 24200));
        Put(batch, start);
        Put(single, start);
        std::vector<TempoEntry> entries(random() % 30);
        for (TempoEntry& e : entries) {
            // Ticks reach 2499 while the starting entries stop at 1999, so some changes can land
            // after the last one.
            e.tick = static_cast<int>(random() % 2500);
            e.tempo = 800 + static_cast<int>(random() % 24200);
            ASSERT_TRUE(single->InsertEntry(e));
        }
        ASSERT_TRUE(InsertTempoEntries(*batch, entries));
        // Must stop the test on a mismatch, because the loop indexes both maps by the batch map's
        // count.
        ASSERT_EQ(batch->GetCount(), single->GetCount());
        for (int i = 0; i < batch->GetCount(); ++i) {
            EXPECT_EQ(batch->GetEntry(i).tick, single->GetEntry(i).tick);
            EXPECT_EQ(batch->GetEntry(i).tempo, single->GetEntry(i).tempo);
            EXPECT_EQ(batch->GetEntry(i).accTime, single->GetEntry(i).accTime);
        }
        CTempoMap::Destroy(batch);
        CTempoMap::Destroy(single);
    }
}
