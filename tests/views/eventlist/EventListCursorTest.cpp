// The event list's rows against the events python3-mido reads from a real MIDI file, loaded
// through the program's own loader, and the cursor's stepping, seeking and kind filter.
#include "views/eventlist/EventListCursor.h"

#include "MidoRows.h"

#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "platform/registry/Registry.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks how an event list cursor merges the events of several tracks' clips into numbered rows,
// and how it seeks by row, time and event with some kinds hidden. Events come from a loaded file
// or from AddClip and Put; UseAllTracks then gathers the song's tracks into the dictionary that
// the cursors are built on. RowOf turns a cursor row into a plain value, so that rows from the
// file, from a walk and from a seek can be compared directly. After a change of the kind filter
// the tests call RebuildAndSeek before they read rows again.
class EventListCursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No document is alive at either unload: this one runs before the document is created, the
        // one in TearDown after it is destroyed.
        RegUnloadAll();
        doc = std::make_unique<CTunemillDoc>(64);
    }
    void TearDown() override
    {
        doc.reset();
        RegUnloadAll();
    }
    void UseAllTracks()
    {
        // Emptied first, so the dictionary holds just the tracks the song has now. A track created
        // later is not in it until the next call.
        tracks.RemoveAll();
        const CDict<int, CTrack*>& all = doc->GetSong()->GetTracks();
        for (int i = 0; i < all.GetCount(); ++i)
            tracks.Add(all.GetKeyAt(i), all.GetValueAt(i));
    }
    // A row that the cursor refuses gives a value no real event has, so a comparison fails instead
    // of reading a null clip. Reading also leaves the cursor on that row, which the Next and Prev
    // checks after the loops depend on.
    Row RowOf(CEventListCursor& cursor, int row)
    {
        CStream* clip = nullptr;
        int index = -1;
        if (!cursor.GetAt(row, &clip, &index))
            return {-1, -1, "none"};
        int32_t time = 0;
        const CEvent* e = clip->GetEventPtr(index, &time);
        return {time, clip->GetTrack()->GetNumber(), Describe(*e)};
    }
    CStream* AddClip(int track, int32_t start)
    {
        CSeq* song = doc->GetSong();
        // The track is created on first use only, so a second call with the same number adds
        // another clip to the same track.
        CTrack* t = song->GetTrack(track);
        if (!t)
            t = CTrack::Create(song, track);
        CStream* clip = CStream::Create(t, 16, true);
        clip->SetStartTime(start);
        return clip;
    }
    static void Put(CStream* clip, int kind, int32_t time, int a, int b)
    {
        CEvent e;
        e.InitWithData(kind, a, b);
        e.SetTime(time);
        clip->AppendEvent(e);
    }

    // Declared first, so it exists before SetUp creates the document and is destroyed after the
    // other members.
    TestHome home;
    std::unique_ptr<CTunemillDoc> doc;
    // Cursors take this dictionary's address; they are locals of the tests and so end before it.
    CDict<int, CTrack*> tracks;
};

TEST_F(EventListCursorTest, RowsOfARealFileAreWhatMidoReadsForwardAndBack)
{
    if (!QFile::exists(kBlupi))
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    const std::vector<Row> mido = MidoRows(kBlupi);
    ASSERT_GT(mido.size(), 1000u) << "python3-mido gave nothing";
    ASSERT_TRUE(OnOpenDocument(*doc, kBlupi));
    UseAllTracks();
    CEventListCursor cursor(&tracks);
    EXPECT_EQ(cursor.RebuildAndSeek(0), 0);
    // Must stop the test on a mismatch, since the loops below index mido by the cursor's row
    // numbers.
    ASSERT_EQ(cursor.GetTotal(), static_cast<int>(mido.size()));
    for (int row = 0; row < cursor.GetTotal(); ++row)
        ASSERT_EQ(RowOf(cursor, row), mido[static_cast<size_t>(row)]) << "row " << row;
    EXPECT_TRUE(cursor.Next()) << "the last row steps onto the empty end row";
    EXPECT_FALSE(cursor.Next());
    // Starts from the end row, so the whole merge is run in reverse down to row 0, where Prev has
    // nowhere to go.
    for (int row = cursor.GetTotal() - 1; row >= 0; --row)
        ASSERT_EQ(RowOf(cursor, row), mido[static_cast<size_t>(row)]) << "back at row " << row;
    EXPECT_FALSE(cursor.Prev());

    // Hiding notes takes as many rows away as mido has note-ons; the others keep their order.
    const auto notes = std::count_if(mido.begin(), mido.end(), [](const Row& r) { return r.text.rfind("note", 0) == 0; });
    // Without any notes in the file, the filter check below would pass while hiding nothing.
    ASSERT_GT(notes, 0);
    cursor.SetKindShown(CEvent::Note, false);
    cursor.RebuildAndSeek(0);
    EXPECT_EQ(cursor.GetTotal(), static_cast<int>(mido.size()) - static_cast<int>(notes));
    std::vector<Row> others;
    std::copy_if(mido.begin(), mido.end(), std::back_inserter(others), [](const Row& r) { return r.text.rfind("note", 0) != 0; });
    for (int row = 0; row < cursor.GetTotal(); ++row)
        ASSERT_EQ(RowOf(cursor, row), others[static_cast<size_t>(row)]) << "row " << row << " without notes";
    cursor.SetKindShown(CEvent::Note, true);
    cursor.RebuildAndSeek(0);
    EXPECT_EQ(cursor.GetTotal(), static_cast<int>(mido.size()));
}

TEST_F(EventListCursorTest, SeekTimeAndFarSeeksAgreeWithALinearWalk)
{
    if (!QFile::exists(kBlupi))
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    ASSERT_TRUE(OnOpenDocument(*doc, kBlupi));
    UseAllTracks();
    CEventListCursor cursor(&tracks);
    for (bool filtered : {false, true}) {
        cursor.SetKindShown(CEvent::Note, !filtered);
        cursor.RebuildAndSeek(0);
        // The rows read one by one serve as the reference. They have to be in time order for the
        // binary search below to be valid.
        std::vector<Row> linear;
        for (int row = 0; row < cursor.GetTotal(); ++row)
            linear.push_back(RowOf(cursor, row));
        ASSERT_FALSE(linear.empty());
        const int32_t last = linear.back().time;
        for (int32_t time : {-5, 0, 1, last / 7, last / 3, last / 2, last - 1, last, last + 1}) {
            const auto expected = std::lower_bound(linear.begin(), linear.end(), time,
                                                   [](const Row& r, int32_t t) { return r.time < t; }) - linear.begin();
            // The expected row is the first at or after the time: -5 gives row 0, a time shared by
            // several rows gives the first of them, and last + 1 gives the end row, equal to the
            // total.
            EXPECT_EQ(cursor.SeekTime(time), expected) << "time " << time << (filtered ? " without notes" : "");
        }
        // A thumb jump far away and back lands on the same rows as the walk.
        for (int row : {cursor.GetTotal() - 1, 3, cursor.GetTotal() / 2, cursor.GetTotal() / 2 + 100, 0})
            EXPECT_EQ(RowOf(cursor, row), linear[static_cast<size_t>(row)]) << "row " << row;
    }
}

TEST_F(EventListCursorTest, TiesGoToTheLowerTrackAndEarlierClipAndReverseExactly)
{
    // Track 2 is listed before track 5; track 5 has two clips, the second starting earlier.
    CStream* a = AddClip(5, 0);
    CStream* b = AddClip(5, 100);
    CStream* c = AddClip(2, 0);
    // Four controllers share tick 100, so only the tie rule orders them, and their values 1 to 4
    // tell them apart. After the text at 50 they come out as 4, 1, 2, 3: track 2 first, then clip
    // a in its own order, then clip b.
    Put(a, 0xB0, 100, 7, 1);
    Put(a, 0xB0, 100, 7, 2);
    Put(b, 0xB0, 100, 7, 3);  // times are absolute
    CEvent text;
    text.InitText(CEvent::Text, "x");
    text.SetTime(50);
    c->AppendEvent(text);  // clips hold their events in time order
    Put(c, 0xB0, 100, 7, 4);
    UseAllTracks();
    CEventListCursor cursor(&tracks);
    cursor.RebuildAndSeek(0);
    ASSERT_EQ(cursor.GetTotal(), 5);
    std::vector<std::string> forward;
    for (int row = 0; row < 5; ++row)
        forward.push_back(RowOf(cursor, row).text + "@" + std::to_string(RowOf(cursor, row).track));
    EXPECT_EQ(forward, (std::vector<std::string>{"kind 1@2", "ctrl c0 #7=4@2", "ctrl c0 #7=1@5", "ctrl c0 #7=2@5",
                                                 "ctrl c0 #7=3@5"}));
    // Stepping back has to apply the tie rule mirrored; otherwise rows of equal time would change
    // places depending on the direction.
    std::vector<std::string> back;
    for (int row = 4; row >= 0; --row)
        back.push_back(RowOf(cursor, row).text + "@" + std::to_string(RowOf(cursor, row).track));
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, forward);

    EXPECT_EQ(cursor.FindEvent(b, 0), 4);
    EXPECT_EQ(cursor.FindEvent(a, 1), 3);
    // Nothing lies at or after 101, so the seek gives the end row 5, which holds no event.
    EXPECT_EQ(cursor.SeekTime(101), 5);
    EXPECT_FALSE(cursor.GetAt(5, nullptr, nullptr));
    cursor.SetKindShown(CEvent::Text, false);
    cursor.RebuildAndSeek(0);
    EXPECT_EQ(cursor.GetTotal(), 4);
    EXPECT_EQ(cursor.FindEvent(c, 0), 4) << "a hidden event has no row";
    // The index counts the clip's events including hidden ones: the controller is still event 1 of
    // its clip although it is now row 0.
    EXPECT_EQ(cursor.FindEvent(c, 1), 0);
    EXPECT_EQ(cursor.Seek(0), 0);
    EXPECT_EQ(RowOf(cursor, 0).text, "ctrl c0 #7=4");
}

TEST_F(EventListCursorTest, NoRowsWithoutTracksClipsOrShownKinds)
{
    CEventListCursor none(&tracks);
    // With no tracks row 0 is already the end row, so there is nothing to read and no step either
    // way.
    EXPECT_EQ(none.RebuildAndSeek(0), 0);
    EXPECT_EQ(none.GetTotal(), 0);
    EXPECT_FALSE(none.GetAt(0, nullptr, nullptr));
    EXPECT_FALSE(none.Next());
    EXPECT_FALSE(none.Prev());

    CTrack::Create(doc->GetSong(), 3);  // a track without clips
    CStream* clip = AddClip(4, 0);
    Put(clip, 0xE0, 10, 0, 64);
    UseAllTracks();
    CEventListCursor cursor(&tracks);
    EXPECT_EQ(cursor.RebuildAndSeek(0), 0);
    EXPECT_EQ(cursor.GetTotal(), 1);
    // Hiding the only event's kind must give the same empty list as having no tracks.
    cursor.SetKindShown(CEvent::Wheel, false);
    EXPECT_EQ(cursor.RebuildAndSeek(0), 0);
    EXPECT_EQ(cursor.GetTotal(), 0);
    EXPECT_FALSE(cursor.GetAt(0, nullptr, nullptr));
}

} // namespace
