// Markers: the marker in force, insertion order, automatic names, SMPTE locking and range edits.
#include <gtest/gtest.h>

#include "SongFixture.h"
#include "song/MarkerList.h"
#include "song/TempoMap.h"

// Runs a song's marker list through inserts, lookups, automatic naming and range edits, then
// compares the resulting times and names. Each test gets a new song, fills its list through Add
// and reads it back through Times, which asks the list for ticks. A marker's own GetTime gives the
// stored number instead, and for an SMPTE-locked marker that is a frame count, so the tempo tests
// compare both readings.
class MarkerListTest : public ::testing::Test {
protected:
    SongPtr song = MakeSong();
    // Borrowed from the song, so song has to be declared first and nothing here frees the list.
    CMarkerList* markers = song->GetMarkers();

    void Add(std::initializer_list<int32_t> times)
    {
        // Names are built from the time, so 480 becomes "m480" and a test can tell which marker
        // survived an edit.
        for (int32_t t : times)
            ASSERT_TRUE(markers->Insert(CMarker(t, false, ("m" + std::to_string(t)).c_str())));
    }
    std::vector<int32_t> Times() const
    {
        std::vector<int32_t> out;
        for (int i = 0; i < markers->GetCount(); ++i)
            out.push_back(markers->GetTime(markers->GetEntry(i)));
        return out;
    }
};

TEST_F(MarkerListTest, IndexAtTickGivesTheMarkerInForce)
{
    // An empty list still answers 0, so callers must check the count before using the index.
    EXPECT_EQ(markers->IndexAtTick(100), 0);
    Add({0, 480, 960});
    for (auto [t, i] : {std::pair{479, 0}, {480, 1}, {959, 1}, {960, 2}, {5000, 2}})
        EXPECT_EQ(markers->IndexAtTick(t), i) << t;
    // With the marker at 0 gone, tick 100 lies before the first marker (480), and the answer is
    // again index 0.
    markers->RemoveAt(0);
    EXPECT_EQ(markers->IndexAtTick(100), 0);
}

TEST_F(MarkerListTest, EqualTimesInsertAfterAndFindMatchesExactly)
{
    Add({0, 480, 960});
    ASSERT_TRUE(markers->Insert(CMarker(480, false, "second")));
    EXPECT_STREQ(markers->GetEntry(2).GetName(), "second");
    // Time alone is not enough for a match: two markers sit at 480, and the name, its case and the
    // lock flag decide.
    EXPECT_EQ(markers->Find(CMarker(480, false, "second")), 2);
    EXPECT_EQ(markers->Find(CMarker(480, false, "m480")), 1);
    EXPECT_EQ(markers->Find(CMarker(480, true, "m480")), -1);
    EXPECT_EQ(markers->Find(CMarker(480, false, "M480")), -1);
}

TEST_F(MarkerListTest, AutomaticNamesTakeANewLetterEachPass)
{
    char name[8];
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        markers->NextAutoName(name, sizeof name);
        names.push_back(name);
    }
    markers->NextLetter();
    markers->NextLetter(); // nothing named since: stays on B
    markers->NextAutoName(name, sizeof name);
    names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"A1", "A2", "A3", "B1"}));
    // From B, 24 further letters end on Z; the one after that wraps to A, and the number restarts
    // at 1 with each letter.
    for (int i = 0; i < 24; ++i) {
        markers->NextLetter();
        markers->NextAutoName(name, sizeof name);
    }
    EXPECT_STREQ(name, "Z1");
    markers->NextLetter();
    markers->NextAutoName(name, sizeof name);
    EXPECT_STREQ(name, "A1");
}

TEST_F(MarkerListTest, LockedMarkersFollowTheTempoMap)
{
    CMarker hit(0, true, "hit");
    markers->SetTime(hit, 240); // two quarters at 100 BPM: 1.2 s, 36 frames at 30 fps
    int32_t frames = hit.GetTime();
    ASSERT_TRUE(markers->Insert(hit));
    EXPECT_EQ(markers->GetTime(markers->GetEntry(0)), 240);
    TempoEntry fast = song->GetTempoMap()->GetEntry(0);
    fast.tempo = 20000;
    // At 200 BPM the unchanged 1.2 s last four quarters, so the same 36 frames now read as tick
    // 480.
    song->GetTempoMap()->SetEntry(0, fast, true);
    EXPECT_EQ(markers->GetEntry(0).GetTime(), frames);
    EXPECT_EQ(markers->GetTime(markers->GetEntry(0)), 480);
}

// At 15 BPM and 120 ticks a quarter a tick lasts one frame at 30 fps; four ticks at 120 BPM
// before it put every later tick halfway between two frames. A locked marker read from a tick
// and written back must give that tick again, not the next one on every save.
TEST_F(MarkerListTest, LockedMarkerHalfwayBetweenFramesKeepsItsTick)
{
    CTempoMap* map = song->GetTempoMap();
    TempoEntry first = map->GetEntry(0);
    first.tempo = 12000;
    map->SetEntry(0, first, true);
    TempoEntry slow;
    slow.tick = 4;
    slow.tempo = 1500;
    ASSERT_TRUE(map->InsertEntry(slow));
    // Tick 10 lies at 0.5 + 6 = 6.5 frames, so converting to frames and back must round
    // consistently.
    for (int32_t tick : {10, 11, 1000}) {
        CMarker marker(0, true, "cue");
        markers->SetTime(marker, tick);
        EXPECT_EQ(markers->GetTime(marker), tick);
        CMarker again(0, true, "cue");
        markers->SetTime(again, markers->GetTime(marker));
        EXPECT_EQ(again.GetTime(), marker.GetTime());
    }
}

TEST_F(MarkerListTest, CutWithCloseGapKeepsTheFirstMarker)
{
    Add({0, 480, 960});
    SongPtr clipboard = MakeSong();
    bool any = false;
    // The marker at 480 goes to the clipboard, rebased to 0, and the one at 960 moves back by the
    // 480 ticks removed.
    ASSERT_TRUE(markers->CutRange(clipboard->GetMarkers(), 480, 959, true, &any));
    EXPECT_TRUE(any);
    EXPECT_EQ(Times(), (std::vector<int32_t>{0, 480}));
    EXPECT_STREQ(markers->GetEntry(1).GetName(), "m960");
    ASSERT_EQ(clipboard->GetMarkers()->GetCount(), 1);
    EXPECT_EQ(clipboard->GetMarkers()->GetEntry(0).GetTime(), 0);

    ASSERT_TRUE(markers->CutRange(nullptr, 0, 100, false, &any));
    EXPECT_EQ(Times(), (std::vector<int32_t>{0, 480})); // index 0 always stays
}

TEST_F(MarkerListTest, PasteWithoutGapReplacesTheRangeButNotTheFirstMarker)
{
    Add({1920, 2400, 3840, 4000});
    SongPtr clipboard = MakeSong();
    clipboard->GetMarkers()->Insert(CMarker(0, false, "chorus"));
    // Two passes of 960 cover 1920 to 3840, and the marker exactly at 3840 is replaced too.
    ASSERT_TRUE(markers->PasteRange(*clipboard->GetMarkers(), 1920, 2, 960, false));
    EXPECT_EQ(Times(), (std::vector<int32_t>{1920, 1920, 2880, 4000}));
    EXPECT_STREQ(markers->GetEntry(0).GetName(), "m1920");

    // Opening a gap shifts later markers by 1 x 100: 2880 becomes 2980 and 4000 becomes 4100.
    ASSERT_TRUE(markers->PasteRange(*clipboard->GetMarkers(), 2000, 1, 100, true));
    EXPECT_EQ(Times(), (std::vector<int32_t>{1920, 1920, 2000, 2980, 4100}));

    bool any = false;
    SongPtr copy = MakeSong();
    // Both ends count, and unlike a cut, a copy treats the first marker like the others.
    ASSERT_TRUE(markers->CopyRange(*copy->GetMarkers(), 1920, 2000, &any));
    EXPECT_TRUE(any);
    EXPECT_EQ(copy->GetMarkers()->GetCount(), 3);
}

TEST_F(MarkerListTest, DiffersComparesInOrderAndCloneIsEqual)
{
    Add({0, 480});
    CMarkerList* clone = markers->Clone(song.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(markers->Differs(*clone));
    CMarker renamed(markers->GetEntry(1));
    renamed.SetName("other");
    clone->SetEntry(1, renamed, false);
    EXPECT_TRUE(markers->Differs(*clone));
    markers->Swap(*clone);
    EXPECT_STREQ(markers->GetEntry(1).GetName(), "other");
    // The clone belongs to the caller; after the swap it holds the list's former entries.
    CMarkerList::Destroy(clone);
}
