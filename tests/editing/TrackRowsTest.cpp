// Moving a track to another number, inserting an empty row and deleting tracks with their row:
// the renumbering, the one undo step each, the hints, and the refusals at the last row.
#include "EditFixture.h"

#include "editing/CmdTrackShift.h"
#include "editing/Hints.h"
#include "editing/MoveTrack.h"
#include "editing/TrackRows.h"
#include "editing/UndoHistory.h"

#include <map>
#include <string>

namespace {

class TrackRowsTest : public EditFixture {
protected:
    // Tracks named after the numbers they were made with.
    void MakeTracks(std::initializer_list<int> numbers)
    {
        for (int n : numbers)
            CTrack::Create(song, n)->SetName(std::to_string(n).c_str());
    }
    // Number -> name of every track.
    std::map<int, std::string> Layout() const
    {
        std::map<int, std::string> out;
        const auto& tracks = song->GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i)
            out[tracks.GetKeyAt(i)] = tracks.GetValueAt(i)->GetName();
        return out;
    }
};

} // namespace

TEST_F(TrackRowsTest, MoveRenumbersTheTracksBetweenAndUndoRedoRunTheTableBothWays)
{
    const struct {
        int from, to;
        std::map<int, std::string> after;
    } cases[] = {
        // Track 5 onto row 2: 5 -> 2, 2 -> 3, 3 -> 4, 4 -> 5.
        {5, 2, {{1, "1"}, {2, "5"}, {3, "2"}, {4, "3"}, {5, "4"}, {6, "6"}}},
        // Track 2 onto row 5: 2 -> 5, 3 -> 2, 4 -> 3, 5 -> 4.
        {2, 5, {{1, "1"}, {2, "3"}, {3, "4"}, {4, "5"}, {5, "2"}, {6, "6"}}},
    };
    for (const auto& c : cases) {
        SetUp();
        MakeTracks({1, 2, 3, 4, 5, 6});
        const auto before = Layout();
        TrackRenumberTable table;
        ASSERT_TRUE(CMoveTrack::BuildTable(c.from, c.to, table));
        views.hints.clear();
        ASSERT_TRUE(CMoveTrack::Create(doc.get(), table));
        EXPECT_EQ(Layout(), c.after) << c.from << " -> " << c.to;
        ASSERT_EQ(views.HintNumbers(), std::vector<int>{hintTracksRemapped});
        EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
        std::string name;
        doc->GetUndoHistory().GetUndoMenuText(name);
        EXPECT_NE(name.find("Drag Move"), std::string::npos) << name;

        ASSERT_TRUE(doc->GetUndoHistory().Undo());
        EXPECT_EQ(Layout(), before);
        ASSERT_TRUE(doc->GetUndoHistory().Redo());
        EXPECT_EQ(Layout(), c.after);
        TearDown();
    }
}

TEST_F(TrackRowsTest, EmptyNumbersInsideTheMovedRangeMoveAlongAsEmptyRowsAndTheSelectionFollows)
{
    MakeTracks({2, 4, 5});  // 3 has no track
    Sel()->SelectTrack(4, true);
    TrackRenumberTable table;
    ASSERT_TRUE(CMoveTrack::BuildTable(5, 2, table));
    ASSERT_TRUE(CMoveTrack::Create(doc.get(), table));
    EXPECT_EQ(Layout(), (std::map<int, std::string>{{2, "5"}, {3, "2"}, {5, "4"}}));
    EXPECT_EQ(song->GetTrack(4), nullptr) << "the empty row 3 is now row 4";
    EXPECT_TRUE(Sel()->IsTrackSelected(5, false)) << "track 4 moved to 5 and stays selected";
    EXPECT_FALSE(Sel()->IsTrackSelected(4, false));
}

TEST_F(TrackRowsTest, MoveReachesTheLastRowButNothingBeyondTheTable)
{
    MakeTracks({250, 253, 255});
    TrackRenumberTable table;
    ASSERT_TRUE(CMoveTrack::BuildTable(250, 255, table));
    ASSERT_TRUE(CMoveTrack::Create(doc.get(), table));
    EXPECT_EQ(Layout(), (std::map<int, std::string>{{252, "253"}, {254, "255"}, {255, "250"}}));

    // Out of the grid, or onto itself: no table is made and the given one is left alone.
    for (auto [from, to] : {std::pair{3, 256}, {3, -1}, {256, 3}, {-1, 3}, {7, 7}, {255, 32767}}) {
        TrackRenumberTable untouched;
        untouched.fill(-7);
        EXPECT_FALSE(CMoveTrack::BuildTable(from, to, untouched)) << from << " -> " << to;
        EXPECT_EQ(untouched[0], -7);
        EXPECT_EQ(untouched[255], -7);
    }
    // A table that is not a permutation of 0..255 (a number past the grid, two tracks onto one)
    // changes nothing and pushes nothing.
    const auto before = Layout();
    for (auto [index, entry] : {std::pair{255, 256}, {3, 4}, {9, -1}}) {
        TrackRenumberTable bad;
        for (int n = 0; n < 256; ++n)
            bad[n] = static_cast<int16_t>(n);
        bad[index] = static_cast<int16_t>(entry);
        EXPECT_FALSE(CMoveTrack::Create(doc.get(), bad)) << index << " -> " << entry;
    }
    EXPECT_EQ(Layout(), before);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
}

TEST_F(TrackRowsTest, InsertOpensAnEmptyRowAndIsRefusedWhenTheLastRowIsTaken)
{
    MakeTracks({1, 7, 8, 20});
    views.hints.clear();
    ASSERT_EQ(InsertTrackRow(doc.get(), 7), ETrackRowResult::Done);
    EXPECT_EQ(Layout(), (std::map<int, std::string>{{1, "1"}, {8, "7"}, {9, "8"}, {21, "20"}}));
    ASSERT_EQ(views.hints.size(), 1u);
    EXPECT_EQ(views.hints[0].first, hintTracksShifted);
    EXPECT_EQ(views.hints[0].second, MakeShiftHintArg(7, 1));
    std::string name;
    doc->GetUndoHistory().GetUndoMenuText(name);
    EXPECT_NE(name.find("Insert Track"), std::string::npos) << name;
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Layout(), (std::map<int, std::string>{{1, "1"}, {7, "7"}, {8, "8"}, {20, "20"}}));

    // A track on row 255 would be pushed to 256: refused, nothing moved or pushed.
    MakeTracks({255});
    const auto before = Layout();
    const int steps = doc->GetUndoHistory().GetCount();
    EXPECT_EQ(InsertTrackRow(doc.get(), 7), ETrackRowResult::Refused);
    EXPECT_EQ(Layout(), before);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps);
    // Above the last track, inserting is harmless.
    EXPECT_EQ(InsertTrackRow(doc.get(), 255), ETrackRowResult::Refused) << "255 itself is taken";
    song->GetTrack(255)->SetNumber(254);
    EXPECT_EQ(InsertTrackRow(doc.get(), 255), ETrackRowResult::Done);
}

TEST_F(TrackRowsTest, DeleteKillsTheCurrentAndSelectedTracksAndClosesTheCurrentRowAsOneStep)
{
    MakeTracks({1, 3, 4, 9, 12});
    AddClip(9, {0, 120});
    Sel()->SelectTrack(9, true);
    const auto before = Layout();
    ASSERT_EQ(DeleteTrackRows(doc.get(), Sel(), 3), ETrackRowResult::Done);
    // 3 and 9 gone; 4 and up down by one, so the gap at 9 stays as an empty row 8.
    EXPECT_EQ(Layout(), (std::map<int, std::string>{{1, "1"}, {3, "4"}, {11, "12"}}));
    EXPECT_FALSE(Sel()->IsTrackSelected(11, false));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
    std::string name;
    doc->GetUndoHistory().GetUndoMenuText(name);
    EXPECT_NE(name.find("Delete Track"), std::string::npos) << name;

    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Layout(), before);
    ASSERT_NE(song->GetTrack(9), nullptr);
    EXPECT_EQ(song->GetTrack(9)->GetStreams().GetCount(), 1) << "the killed track's clip is back";
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    EXPECT_EQ(Layout(), (std::map<int, std::string>{{1, "1"}, {3, "4"}, {11, "12"}}));
}

TEST_F(TrackRowsTest, DeleteOnAnEmptyRowOnlyClosesIt)
{
    MakeTracks({1, 6, 7});
    ASSERT_EQ(DeleteTrackRows(doc.get(), Sel(), 4), ETrackRowResult::Done);
    EXPECT_EQ(Layout(), (std::map<int, std::string>{{1, "1"}, {5, "6"}, {6, "7"}}));
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Layout(), (std::map<int, std::string>{{1, "1"}, {6, "6"}, {7, "7"}}));
    // The last row: nothing above it to close up.
    MakeTracks({255});
    ASSERT_EQ(DeleteTrackRows(doc.get(), Sel(), 255), ETrackRowResult::Done);
    EXPECT_EQ(song->GetTrack(255), nullptr);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_NE(song->GetTrack(255), nullptr);
}
