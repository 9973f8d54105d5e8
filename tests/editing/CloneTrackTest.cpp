/*
 * Checks cloning of the current track, and the destination number proposed for it, against the
 * fixture's song. Tests build tracks with AddClip, choose the source through SetCurrentTrack and
 * then compare the song's tracks; the cloning tests also look at the undo history. The two flags
 * of CloneCurrentTrack ask for events and for properties, in that order.
 */
#include "EditFixture.h"

#include "editing/CloneTrack.h"
#include "editing/EditMessages.h"
#include "editing/Hints.h"
#include "editing/UndoHistory.h"

using CloneTrackTest = EditFixture;

TEST_F(CloneTrackTest, EventsBecomeLinkedClipsSoAnEditShowsInBoth)
{
    CStream* source = AddClip(1, {0, 120});
    song->GetTrack(1)->SetName("Lead");
    song->GetTrack(1)->SetChannel(4);
    doc->SetCurrentTrack(1);
    // Drops the hints sent during setup, so the last one checked below comes from the clone or
    // later.
    views.hints.clear();
    ASSERT_TRUE(CloneCurrentTrack(doc.get(), true, true, 2));
    CTrack* clone = song->GetTrack(2);
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "Lead");
    EXPECT_EQ(clone->GetChannel(), 4);
    ASSERT_EQ(clone->GetStreams().GetCount(), 1);
    CStream* linked = clone->GetStreams().GetAt(0);

    // e is a local value: the new key reaches the clip only through SetEvent, and reading e again
    // from source overwrites it, so 90 can come only from shared events.
    CEvent e;
    ASSERT_TRUE(linked->GetEvent(e, 0));
    e.SetKey(90);
    ASSERT_TRUE(linked->SetEvent(0, e));
    ASSERT_TRUE(source->GetEvent(e, 0));
    EXPECT_EQ(e.GetKey(), 90);
    EXPECT_EQ(views.HintNumbers().back(), hintTrackReplaced);

    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(song->GetTrack(2), nullptr);
    EXPECT_EQ(source->GetEventCount(), 2);
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    ASSERT_NE(song->GetTrack(2), nullptr);
    std::vector<std::string> lines;
    doc->GetUndoHistory().GetHistoryLines(lines);
    EXPECT_EQ(lines[0], "Clone");
}

TEST_F(CloneTrackTest, PropertiesOnlyOntoAnExistingTrackLeaveItsClipsAlone)
{
    AddClip(1, {0});
    // Three events against the source's one, so a replaced clip would show in the count.
    CStream* target = AddClip(5, {0, 10, 20});
    CTrack* source = song->GetTrack(1);
    source->SetName("Pad");
    source->SetPort(3);
    source->SetPatch(40);
    source->SetVolume(77);
    source->SetKeyPlus(-5);
    doc->SetCurrentTrack(1);
    ASSERT_TRUE(CloneCurrentTrack(doc.get(), false, true, 5));
    CTrack* t5 = song->GetTrack(5);
    EXPECT_STREQ(t5->GetName(), "Pad");
    EXPECT_EQ(t5->GetPort(), 3);
    EXPECT_EQ(t5->GetPatch(), 40);
    EXPECT_EQ(t5->GetVolume(), 77);
    EXPECT_EQ(t5->GetKeyPlus(), -5);
    ASSERT_EQ(t5->GetStreams().GetCount(), 1);
    EXPECT_EQ(t5->GetStreams().GetAt(0)->GetEventCount(), 3);
    // All five properties make one undo step, so a single Undo restores them.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_STRNE(song->GetTrack(5)->GetName(), "Pad");
    EXPECT_EQ(song->GetTrack(5)->GetStreams().GetAt(0), target);
}

TEST_F(CloneTrackTest, RefusalsChangeNothing)
{
    AddClip(1, {0});
    AddClip(2, {0});
    doc->SetCurrentTrack(1);
    IEditMessages::ClearLastWarning();
    EXPECT_FALSE(CloneCurrentTrack(doc.get(), true, false, 2));
    EXPECT_EQ(IEditMessages::LastWarning(), CCloneTrack::kNonEmptyTrack);
    // Destinations are zero-based, 0 to 255; these two lie just outside.
    EXPECT_FALSE(CloneCurrentTrack(doc.get(), true, true, 256));
    EXPECT_FALSE(CloneCurrentTrack(doc.get(), true, true, -1));
    EXPECT_FALSE(CloneCurrentTrack(doc.get(), false, false, 9));
    doc->SetCurrentTrack(7); // no such track
    EXPECT_FALSE(CloneCurrentTrack(doc.get(), true, true, 9));
    EXPECT_EQ(song->GetTracks().GetCount(), 2);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);
}

TEST_F(CloneTrackTest, ProposedDestinationIsTheFirstFreeNumberAfterTheCurrentTrack)
{
    AddClip(0, {0});
    AddClip(1, {0});
    AddClip(3, {0});
    doc->SetCurrentTrack(0);
    EXPECT_EQ(ProposedCloneDestination(doc.get()), 3); // number 2, one-based
    // Skips track 3, which exists, and leaves only 255 free, hence 256 one-based.
    for (int n = 2; n <= 254; ++n)
        if (!song->GetTrack(n))
            CTrack::Create(song, n);
    EXPECT_EQ(ProposedCloneDestination(doc.get()), 256);
}
