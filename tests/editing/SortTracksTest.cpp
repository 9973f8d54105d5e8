/*
 * Sorts a small song's tracks with SortTracksBy and reads the result back by track number. A sort
 * renumbers the tracks from 0 with no gaps, so the tests start from scattered numbers and look up
 * 0, 1, 2 afterwards. The fixture supplies the document, its song and a record of the hints sent
 * to views; Undo and Redo go through the document's history. Where one test sorts repeatedly, it
 * empties history and song between rounds.
 */
#include "EditFixture.h"

#include "editing/Hints.h"
#include "editing/SortTracks.h"
#include "editing/UndoHistory.h"

using SortTracksTest = EditFixture;

TEST_F(SortTracksTest, ByNamePacksTheTracksAndUndoRestoresTheNumbers)
{
    // By name, Bass moves from 5 to 0, Drums from 9 to 1 and Piano from 0 to 2.
    const std::pair<int, const char*> tracks[] = {{0, "Piano"}, {5, "Bass"}, {9, "Drums"}};
    for (auto& [n, name] : tracks) {
        AddClip(n, {n * 10});
        song->GetTrack(n)->SetName(name);
    }
    // Drops hints from the setup, so the comparison below sees only what the sort sends.
    views.hints.clear();
    ASSERT_TRUE(SortTracksBy(doc.get(), sortByName, sortAscending));
    EXPECT_EQ(song->GetTracks().GetCount(), 3);
    EXPECT_STREQ(song->GetTrack(0)->GetName(), "Bass");
    EXPECT_STREQ(song->GetTrack(1)->GetName(), "Drums");
    EXPECT_STREQ(song->GetTrack(2)->GetName(), "Piano");
    EXPECT_EQ(views.HintNumbers(), (std::vector<int>{hintTracksRemapped}));

    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    for (auto& [n, name] : tracks) {
        // Stops before a null track is dereferenced on the next line.
        ASSERT_NE(song->GetTrack(n), nullptr) << n;
        EXPECT_STREQ(song->GetTrack(n)->GetName(), name);
    }
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    EXPECT_STREQ(song->GetTrack(0)->GetName(), "Bass");
}

TEST_F(SortTracksTest, ByMutedDescendingPutsMutedTracksFirst)
{
    for (int n : {2, 4, 6, 8}) {
        AddClip(n, {0});
        song->GetTrack(n)->SetMute(n == 4 || n == 8);
    }
    ASSERT_TRUE(SortTracksBy(doc.get(), sortByMuted, sortDescending));
    EXPECT_TRUE(song->GetTrack(0)->IsMuted());
    EXPECT_TRUE(song->GetTrack(1)->IsMuted());
    EXPECT_FALSE(song->GetTrack(2)->IsMuted());
    EXPECT_FALSE(song->GetTrack(3)->IsMuted());
    // Four tracks fill 0 to 3, so the old number 4 must be vacant.
    EXPECT_EQ(song->GetTrack(4), nullptr);
}

TEST_F(SortTracksTest, NumericKeysAndNamesCompareAsTheyShould)
{
    struct Case {
        int key, order;
        std::vector<int> channels; // of tracks 0, 1, 2 afterwards
    } cases[] = {
        {sortByChannel, sortAscending, {-1, 3, 9}},
        {sortByChannel, sortDescending, {9, 3, -1}},
        {sortBySize, sortDescending, {9, 3, -1}}, // the channel-9 track has the most events
    };
    for (const Case& c : cases) {
        doc->GetUndoHistory().Clear();
        // Destroy shortens the list, so index 0 is a new track on each pass until none is left.
        while (song->GetTracks().GetCount())
            CTrack::Destroy(song->GetTracks().GetValueAt(0));
        // Event counts 3, 1 and 2 go with channels 9, -1 and 3, so sorting by size, descending,
        // must give 9, 3, -1.
        AddClip(10, {0, 1, 2});
        song->GetTrack(10)->SetChannel(9);
        AddClip(20, {0});
        song->GetTrack(20)->SetChannel(-1);
        AddClip(30, {0, 1});
        song->GetTrack(30)->SetChannel(3);
        ASSERT_TRUE(SortTracksBy(doc.get(), c.key, c.order));
        std::vector<int> got;
        for (int n = 0; n < 3; ++n)
            got.push_back(song->GetTrack(n)->GetChannel());
        EXPECT_EQ(got, c.channels) << c.key << " " << c.order;
    }
    // Names compare byte by byte, case-sensitive: upper case first.
    doc->GetUndoHistory().Clear();
    while (song->GetTracks().GetCount())
        CTrack::Destroy(song->GetTracks().GetValueAt(0));
    AddClip(3, {0});
    song->GetTrack(3)->SetName("bass");
    AddClip(4, {0});
    // 'Z' is 90 and 'b' is 98; ignoring case would put "bass" first.
    song->GetTrack(4)->SetName("Zither");
    ASSERT_TRUE(SortTracksBy(doc.get(), sortByName, sortAscending));
    EXPECT_STREQ(song->GetTrack(0)->GetName(), "Zither");
    EXPECT_FALSE(SortTracksBy(doc.get(), 7, sortAscending));
}
