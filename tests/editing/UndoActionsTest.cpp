/*
 * Runs single undo actions on a small song: events, tempos, markers, whole clips and recorded
 * clips, and composites of several actions. Creating an event action also makes its change, and
 * undo and redo then switch between the two states. The Undoable helpers push the finished step
 * onto the document's history, while an action made with Create stays with the test, which steps
 * and deletes it by hand. Many checks are about what happens in between: a changed event, a
 * renamed marker or an emptied clip must not make a step lose data or leave half a change.
 */
#include "EditFixture.h"

#include "editing/AddMarker.h"
#include "editing/AddTempo.h"
#include "editing/EditTransport.h"
#include "editing/Hints.h"
#include "editing/InsertEvent.h"
#include "editing/ModifyEvent.h"
#include "editing/ModifyMarker.h"
#include "editing/ModifyTempo.h"
#include "editing/RemoveEvent.h"
#include "editing/RemoveMarker.h"
#include "editing/UndoComposite.h"
#include "editing/UndoDupeAndSwap.h"
#include "editing/UndoRecording.h"
#include "song/MarkerList.h"
#include "song/TempoMap.h"

namespace {

// Stands in for the transport, so a test can pretend that recording is running and count how often
// playback was paused. Pausing always succeeds.
struct FakeTransport : IEditTransport {
    bool recording = false;
    int pauses = 0;
    bool IsRecording() override { return recording; }
    bool PausePlayback(CSeq*) override
    {
        ++pauses;
        return true;
    }
};

// Reduces a clip to time and key per event, in index order. That is enough to tell the events
// apart, since the clips here give their notes different keys.
std::vector<std::pair<int, int>> TimesKeys(CStream* clip)
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < clip->GetEventCount(); ++i) {
        CEvent e;
        clip->GetEvent(e, i);
        out.emplace_back(e.GetTime(), e.GetKey());
    }
    return out;
}

// Refuses to undo or redo on request.
struct Stubborn : CUndoAction {
    // Claims that it can undo and redo, so a caller learns of the refusal only from the failed
    // call itself.
    const char* GetName() override { return "x"; }
    bool CanUndo() override { return true; }
    bool CanRedo() override { return true; }
    bool Undo() override { return false; }
    bool Redo() override { return false; }
};

} // namespace

using UndoActionsTest = EditFixture;

// An action must take the event as it is at the time of the undo. If redo inserted the event it
// was first given, later changes to it would be lost.
TEST_F(UndoActionsTest, InsertKeepsInPlaceChangesAcrossRedo)
{
    CStream* clip = AddClip(0, {0, 100});
    ASSERT_TRUE(InsertEventUndoable(clip, 1, Note(50, 70), nullptr));
    CEvent e;
    clip->GetEvent(e, 1);
    e.SetVelocity(33);
    // Written straight to the clip, without an undo step, so the insert is still the only action
    // in the history.
    clip->SetEvent(1, e);
    CUndoHistory& history = doc->GetUndoHistory();
    EXPECT_STREQ(history.GetAt(0)->GetName(), "Insert Event");
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(clip->GetEventCount(), 2);
    ASSERT_TRUE(history.Redo());
    clip->GetEvent(e, 1);
    EXPECT_EQ(e.GetVelocity(), 33);
}

// The removal shifts the indexes: the event at 200 was number 3 and is number 2 when it is
// modified. Undo therefore has to run the two steps in reverse, or index 2 would mean another
// event.
TEST_F(UndoActionsTest, RemoveAndModifyRoundTrip)
{
    CStream* clip = AddClip(0, {0, 100, 100, 200});
    auto before = TimesKeys(clip);
    ASSERT_TRUE(RemoveEventUndoable(clip, 0, nullptr));
    // Move the event at 200 to 100, after the events already there.
    int newIndex = -1;
    // The index is reported back because moving an event in time can change its place. It starts
    // as -1, so a value that was never written would show.
    ASSERT_TRUE(ModifyEventUndoable(clip, 2, clip, Note(100, 90), nullptr, true, &newIndex, nullptr));
    EXPECT_EQ(newIndex, 2);
    EXPECT_EQ(TimesKeys(clip), (std::vector<std::pair<int, int>>{{100, 61}, {100, 62}, {100, 90}}));
    CUndoHistory& history = doc->GetUndoHistory();
    EXPECT_STREQ(history.GetAt(1)->GetName(), "Modify Event");
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(TimesKeys(clip), before);
    ASSERT_TRUE(history.Redo());
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(TimesKeys(clip), (std::vector<std::pair<int, int>>{{100, 61}, {100, 62}, {100, 90}}));
}

// The event at 10 leaves clip a and enters clip b at 20, between 0 and 50, so it becomes number 1
// there. The name given replaces the usual one.
TEST_F(UndoActionsTest, ModifyIntoAnotherClipAndNamed)
{
    CStream* a = AddClip(0, {0, 10});
    CStream* b = AddClip(1, {0, 50});
    views.hints.clear();
    CModifyEvent* action = CModifyEvent::Create(a, 1, b, Note(20, 99), nullptr, false, nullptr, "Drag");
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->GetName(), "Drag");
    EXPECT_EQ(a->GetEventCount(), 1);
    EXPECT_EQ(TimesKeys(b)[1], std::make_pair(20, 99));
    // The clips are on two tracks and both change, so two hints go out.
    EXPECT_EQ(views.HintNumbers(), (std::vector<int>{13, 13}));
    ASSERT_TRUE(action->Undo());
    EXPECT_EQ(a->GetEventCount(), 2);
    EXPECT_EQ(b->GetEventCount(), 2);
    // The action is already undone, and a second undo must refuse instead of taking another event
    // out of b. It was never pushed, so the test deletes it.
    EXPECT_FALSE(action->Undo());
    delete action;
}

// Linked clips share their events, so one insert changes the clips on every track that has a link.
TEST_F(UndoActionsTest, LinkedClipChangeHintsEachTrackOnce)
{
    CStream* clip = AddClip(2, {0});
    CTrack* other = CTrack::Create(song, 5);
    CStream::Clone(clip, other, CStream::CloneLinked);
    // This puts a second link on track 2. Three clips change, but the track must still be hinted
    // once, giving one hint for 2 and one for 5.
    CStream::Clone(clip, song->GetTrack(2), CStream::CloneLinked);
    views.hints.clear();
    ASSERT_TRUE(InsertEventUndoable(clip, 1, Note(5, 70), nullptr));
    EXPECT_EQ(views.hints, (std::vector<std::pair<int, intptr_t>>{{hintTrackReplaced, 2}, {hintTrackReplaced, 5}}));
}

// Tempo changes are refused while recording, and playback is paused for a modification only if the
// song runs on a clock other than the internal one.
TEST_F(UndoActionsTest, TempoActions)
{
    FakeTransport transport;
    IEditTransport::Install(&transport);
    TempoEntry entry;
    entry.tick = 480;
    entry.tempo = 12000;
    transport.recording = true;
    EXPECT_FALSE(AddTempoUndoable(song, entry, nullptr));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);
    transport.recording = false;
    ASSERT_TRUE(AddTempoUndoable(song, entry, nullptr));
    // A new song already has one tempo, so the added one is entry 1.
    EXPECT_EQ(song->GetTempoMap()->GetCount(), 2);

    // Internal clock: no pause; another clock pauses.
    int pauses = transport.pauses;
    entry.tempo = 9000;
    ASSERT_TRUE(ModifyTempoUndoable(song, 1, entry, nullptr));
    EXPECT_EQ(transport.pauses, pauses);
    song->SetClock(CSeq::MidiClock);
    entry.tempo = 8000;
    ASSERT_TRUE(ModifyTempoUndoable(song, 1, entry, nullptr));
    EXPECT_EQ(transport.pauses, pauses + 1);
    song->SetClock(CSeq::Internal);

    CUndoHistory& history = doc->GetUndoHistory();
    // The history holds the add at 12000 and the changes to 9000 and 8000. The first undo brings
    // back 9000, the second 12000, and the third removes the entry; one redo then adds it again
    // with 12000.
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(song->GetTempoMap()->GetEntry(1).tempo, 9000);
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(song->GetTempoMap()->GetCount(), 1);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(song->GetTempoMap()->GetEntry(1).tempo, 12000);
    // The transport is a local of this test, so the installed pointer must not outlive it.
    IEditTransport::Install(nullptr);
}

// Markers are kept in time order, so changing one can renumber others. When b at 200 becomes c at
// 50 it moves to entry 0 and a becomes entry 1, which is the one removed next.
TEST_F(UndoActionsTest, MarkerActions)
{
    CMarkerList* markers = song->GetMarkers();
    ASSERT_TRUE(AddMarkerUndoable(song, CMarker(100, false, "a"), nullptr));
    ASSERT_TRUE(AddMarkerUndoable(song, CMarker(200, false, "b"), nullptr));
    ASSERT_TRUE(ModifyMarkerUndoable(song, 1, CMarker(50, false, "c"), nullptr));
    EXPECT_STREQ(markers->GetEntry(0).GetName(), "c");
    ASSERT_TRUE(RemoveMarkerUndoable(song, 1, nullptr)); // "a"
    CUndoHistory& history = doc->GetUndoHistory();
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Undo());
    ASSERT_EQ(markers->GetCount(), 2);
    EXPECT_STREQ(markers->GetEntry(1).GetName(), "b");
    // Renamed meanwhile: the add cannot find its marker.
    CMarker renamed(200, false, "z");
    // Renamed directly, without a step. The history has two of its four steps left to undo, and
    // the failed undo must leave its cursor at 2.
    markers->SetEntry(1, renamed, true);
    EXPECT_FALSE(history.Undo());
    EXPECT_EQ(history.GetCursor(), 2);
}

TEST_F(UndoActionsTest, CompositeOrderAndFailure)
{
    CStream* clip = AddClip(0, {});
    auto* composite = new CUndoComposite(16541);
    // Each Create inserts its event at once, so the composite is filled with finished actions.
    // Their indexes build on each other: redo has to run first to last, since index 2 exists only
    // after the two inserts before it, and undo last to first.
    for (int i = 0; i < 3; ++i)
        composite->Add(CInsertEvent::Create(clip, i, Note(i * 10, 60 + i), nullptr));
    ASSERT_TRUE(composite->Undo());
    EXPECT_EQ(clip->GetEventCount(), 0);
    ASSERT_TRUE(composite->Redo());
    EXPECT_EQ(TimesKeys(clip), (std::vector<std::pair<int, int>>{{0, 60}, {10, 61}, {20, 62}}));

    // One action refuses: the others are stepped back and the song is as it was.
    composite->Add(new Stubborn);
    CUndoComposite* failing = composite;
    EXPECT_FALSE(failing->Undo());
    EXPECT_EQ(clip->GetEventCount(), 3);
    // After a refusal the composite still counts as done, so the undo can be tried again.
    EXPECT_TRUE(failing->CanUndo());
    delete failing;

    // Rollback undoes what was collected so far and empties the composite. It has to go backwards:
    // the removed event returns to the front first, which makes the inserted one number 3 again.
    // The other way round, index 3 would lie past the end of the three events.
    auto* gesture = new CUndoComposite(16541);
    gesture->Add(CInsertEvent::Create(clip, 3, Note(40, 1), nullptr));
    gesture->Add(CRemoveEvent::Create(clip, 0, nullptr));
    gesture->Rollback();
    EXPECT_EQ(gesture->GetCount(), 0);
    EXPECT_EQ(TimesKeys(clip), (std::vector<std::pair<int, int>>{{0, 60}, {10, 61}, {20, 62}}));
    delete gesture;
}

// The edit is made on a copy, and the commit exchanges the contents with the song's clip. The clip
// pointer stays valid and shows one event after the commit and two after the undo.
TEST_F(UndoActionsTest, DupeAndSwapCommitsOnce)
{
    CStream* clip = AddClip(0, {0, 10});
    CStream* copy = nullptr;
    CUndoDupeAndSwap* action = CUndoDupeAndSwap::CreateForStream(16624, Sel(), clip, &copy);
    ASSERT_NE(action, nullptr);
    copy->DeleteEvents(0, 1);
    EXPECT_EQ(clip->GetEventCount(), 2); // the song's clip is untouched until the swap
    ASSERT_TRUE(action->CommitAndPush());
    // A second commit must refuse, or the same action would be in the history twice.
    EXPECT_FALSE(action->CommitAndPush());
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
    EXPECT_EQ(clip->GetEventCount(), 1);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(clip->GetEventCount(), 2);

    // A song without a document cannot push.
    CSeq* loose = CSeq::Create();
    CTrack* track = CTrack::Create(loose, 0);
    CStream* looseClip = CStream::Create(track, 4, true);
    // Neither the selection nor the place for the copy is required. As the push fails, the action
    // still belongs to the caller, who deletes it before the song goes.
    CUndoDupeAndSwap* orphan = CUndoDupeAndSwap::CreateForStream(16624, nullptr, looseClip, nullptr);
    ASSERT_NE(orphan, nullptr);
    EXPECT_FALSE(orphan->CommitAndPush());
    delete orphan;
    CSeq::Destroy(loose);
}

// The clips are already in the song when the step is made, so it is pushed as done. Undo empties
// both tracks, and redo must bring back the same clip objects, each on its own track.
TEST_F(UndoActionsTest, RecordingStepMovesClipsOutAndBack)
{
    CStream* a = AddClip(2, {0});
    CStream* b = AddClip(5, {0});
    CSet<CStream*> clips;
    clips.Add(a);
    clips.Add(b);
    doc->GetUndoHistory().Push(new CUndoRecording(doc.get(), clips));
    views.hints.clear();
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(song->GetTrack(2)->GetStreams().GetCount(), 0);
    EXPECT_EQ(song->GetTrack(5)->GetStreams().GetCount(), 0);
    std::vector<int> hints = views.HintNumbers();
    // One such hint is sent for each of the two clips taken out, and the last hint is of the other
    // kind.
    EXPECT_EQ(std::count(hints.begin(), hints.end(), 15), 2);
    EXPECT_EQ(hints.back(), 13);
    ASSERT_TRUE(doc->GetUndoHistory().Redo());
    EXPECT_EQ(a->GetTrack(), song->GetTrack(2));
    EXPECT_EQ(b->GetTrack(), song->GetTrack(5));
    // Dropped while undone: the recorded clips go with the holding song (the leak check sees it).
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    doc->GetUndoHistory().Clear();
    EXPECT_EQ(song->GetTrack(2)->GetStreams().GetCount(), 0);
}

TEST_F(UndoActionsTest, ModifyThatCannotPlaceTheEventKeepsIt)
{
    // A redo into a clip that lost its events meanwhile cannot insert at the kept index: the
    // event it took out goes back, so nothing is lost and the step can be tried again.
    CStream* a = AddClip(0, {0, 10});
    CStream* b = AddClip(1, {0, 50, 60});
    // The event at 55 goes between 50 and 60, so the kept index in b is 2. With b emptied, that
    // index no longer exists when redo wants it.
    CModifyEvent* action = CModifyEvent::Create(a, 1, b, Note(55, 99), nullptr, false, nullptr, nullptr);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->Undo());
    b->DeleteAll();
    auto before = TimesKeys(a);
    EXPECT_FALSE(action->Redo());
    EXPECT_EQ(TimesKeys(a), before);
    EXPECT_EQ(b->GetEventCount(), 0);
    EXPECT_TRUE(action->CanRedo());
    delete action;
}
