// The merged walk over clips and the patch cursor.
#include <gtest/gtest.h>

#include "SongFixture.h"
#include "song/SongIterator.h"
#include "song/StreamCursor.h"

// Checks the merged view of a song's events and the patch cursor that is driven through it. Each
// test builds tracks and clips on a fresh song, makes an iterator over a track dictionary, seeks,
// and then reads events by their index in time order. The cursor gets the same iterator together
// with a track and a time, and answers with the bank and patch in force there.
class SongIteratorTest : public ::testing::Test {
protected:
    SongPtr song = MakeSong();

    // Reads by merged index, so the backward pass makes the iterator step from the last event down
    // to the first. A missing event shows up as -1 instead of ending the walk.
    std::vector<int> Keys(CSongIterator& it, bool backward)
    {
        std::vector<int> keys;
        int n = it.GetCount();
        for (int k = 0; k < n; ++k) {
            const CEvent* e = it.PeekEventAt(backward ? n - 1 - k : k, nullptr);
            keys.push_back(e ? e->GetKey() : -1);
        }
        return keys;
    }
};

TEST_F(SongIteratorTest, EqualTimesComeInClipOrderBothWays)
{
    // Track 2 is made before track 1, yet key 3 is expected after keys 1 and 2, so equal times go
    // by track number and not by creation order.
    CTrack* two = CTrack::Create(song.get(), 2);
    CTrack* one = CTrack::Create(song.get(), 1);
    CStream* c = CStream::Create(two, 0, true);
    c->AppendEvent(Note(0, 3));
    CStream* ab = CStream::Create(one, 0, true);
    ab->AppendEvent(Note(0, 1));
    ab->AppendEvent(Note(0, 2));
    CStream* late = CStream::Create(one, 0, true);
    late->AppendEvent(Note(5, 4));
    CStream* mid = CStream::Create(two, 0, true);
    mid->AppendEvent(Note(2, 5));

    CSongIterator it(song->GetTracks());
    EXPECT_EQ(it.SeekTime(0), 0);
    EXPECT_EQ(it.GetCount(), 5);
    EXPECT_EQ(Keys(it, false), (std::vector<int>{1, 2, 3, 5, 4}));
    EXPECT_EQ(Keys(it, true), (std::vector<int>{4, 5, 3, 2, 1}));

    // The last event is at time 5, so seeking 6 gives the count, 5, which is one past the last
    // valid index.
    EXPECT_EQ(it.SeekTime(6), 5);
    EXPECT_FALSE(it.GetAt(5, nullptr, nullptr));
    EXPECT_EQ(it.IndexAfterTime(0), 3);
    EXPECT_EQ(it.SeekTime(1), 3);
    CStream* clip = nullptr;
    int index = -1;
    ASSERT_TRUE(it.GetAt(3, &clip, &index));
    EXPECT_EQ(clip, mid);
    CEvent copy;
    ASSERT_TRUE(it.GetEventAt(copy, 4));
    EXPECT_EQ(copy.GetTime(), 5);
}

TEST_F(SongIteratorTest, TracksWithoutEventsYieldNothing)
{
    CTrack* track = CTrack::Create(song.get(), 1);
    CStream::Create(track, 0, true);
    CSongIterator it(song->GetTracks());
    EXPECT_EQ(it.SeekTime(0), 0);
    EXPECT_EQ(it.GetCount(), 0);
    EXPECT_FALSE(it.GetAt(0, nullptr, nullptr));
    EXPECT_EQ(it.PeekEventAt(0, nullptr), nullptr);
}

TEST_F(SongIteratorTest, PatchCursorFollowsTimeBothWays)
{
    CTrack* track = CTrack::Create(song.get(), 1);
    track->SetBank(3);
    track->SetPatch(40);
    CDict<int, CTrack*> only;
    only.Add(1, track);
    CSongIterator it(only);
    CStreamCursor cursor;
    it.SeekTime(0);
    // With no patch event to find, the cursor falls back to the track's own bank and patch.
    cursor.Update(*track, it, 100);
    EXPECT_EQ(cursor.GetBank(), 3);
    EXPECT_EQ(cursor.GetPatch(), 40);

    CStream* clip = CStream::Create(track, 0, true);
    CEvent five, nine;
    five.InitWithData(CEvent::Patch, -1, 5);
    nine.InitWithData(CEvent::Patch, 2, 9);
    nine.SetTime(960);
    clip->AppendEvent(five);
    clip->AppendEvent(Note(480, 60));
    clip->AppendEvent(nine);
    it.SeekTime(0);
    CStreamCursor patches;
    // The third time goes back from 960 to 100, so the cursor must return to patch 5 and not keep
    // the 9 it has already passed.
    for (auto [t, patch] : {std::pair{480, 5}, {960, 9}, {100, 5}, {2000, 9}}) {
        patches.Update(*track, it, t);
        EXPECT_EQ(patches.GetPatch(), patch) << t;
    }
    EXPECT_EQ(patches.GetBank(), 2);
}
