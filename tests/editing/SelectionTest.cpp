/*
 * Checks that a selection keeps its event flags, track numbers and time range right while clips
 * and tracks change under it. The tests build clips from lists of tick times, select in them, then
 * edit a clip or send a document hint and read the selection back. The walk tests hand the
 * selection a small callback object, and the value it returns steers the walk. The filter and
 * active-view tests replace state that outlives a single call, so they put it back before they
 * end.
 */
#include "EditFixture.h"

#include "editing/EvtSel.h"
#include "editing/Hints.h"
#include "song/MarkerList.h"

namespace {

// Records each visited clip and index, and returns whatever answer the test has set, so one type
// can drive every kind of walk.
struct EventLog : IForEachEvent {
    std::vector<std::pair<CStream*, int>> calls;
    int answer = walkNext;
    int OnEvent(CSelection*, CStream* clip, int index) override
    {
        calls.emplace_back(clip, index);
        // The walkRemoved answer has to be true when it is returned, so the event is deleted
        // before the walk goes on.
        if (answer == walkRemoved)
            clip->DeleteEvents(index, 1);
        return answer;
    }
};

struct TrackLog : IForEachTrack {
    std::vector<int> numbers;
    int OnTrack(CSelection*, CTrack* track) override
    {
        numbers.push_back(track->GetNumber());
        return walkNext;
    }
};

// Deletes the marker it is given, which moves the later markers down one index; walkRemoved tells
// the walk so.
struct MarkerDeleter : IForEachMarker {
    int OnMarker(CSelection* selection, int index) override
    {
        selection->GetSong()->GetMarkers()->RemoveAt(index);
        return walkRemoved;
    }
};

} // namespace

using SelectionTest = EditFixture;

TEST_F(SelectionTest, SelectingOneNoteAndWidening)
{
    CStream* clip = AddClip(0, {960, 1000, 1100});
    ASSERT_TRUE(Sel()->SelectEvent(clip, 0));
    EXPECT_EQ(Sel()->GetFrom(), 960);
    EXPECT_EQ(Sel()->GetThru(), 960);
    // A single event gives an empty sample range, not one that is a tick long.
    EXPECT_EQ(Sel()->GetSampleFrom(), Sel()->GetSampleThru());
    Sel()->SelectEvent(clip, 1);
    Sel()->SelectEvent(clip, 2);
    EXPECT_EQ(Sel()->GetFrom(), clip->GetStartTime());
    EXPECT_EQ(Sel()->GetThru(), clip->GetEndTime());
    // The middle one does not narrow; the first does.
    Sel()->DeselectEvent(clip, 1);
    // Taken after the middle event is dropped but before the first one is, so the last check
    // compares the two ends around a real narrowing.
    int64_t sampleThru = Sel()->GetSampleThru();
    EXPECT_EQ(Sel()->GetFrom(), 960);
    Sel()->DeselectEvent(clip, 0);
    EXPECT_EQ(Sel()->GetFrom(), 1100);
    EXPECT_LE(Sel()->GetSampleThru(), sampleThru); // narrowing only shrinks
}

TEST_F(SelectionTest, SampleRangeEndsWhereTheTickAfterThruBeginsAndReadsBackTheSame)
{
    song->SetTimebase(480);
    struct {
        int32_t from, thru;
    } cases[] = {{0, 1919}, {0, 1}, {480, 959}, {100, 100}, {0, 0}, {1234, 98765}};
    for (auto& c : cases) {
        Sel()->SelectTimeRange(c.from, c.thru);
        EXPECT_EQ(Sel()->GetSampleFrom(), song->TicksToSamples(c.from)) << c.from;
        // For 0..1919 the end is the first sample of tick 1920. For 100..100 it equals the start,
        // so the range is empty. The cast makes the addition 64-bit.
        const int64_t end = c.from < c.thru ? song->TicksToSamples(static_cast<int64_t>(c.thru) + 1)
                                            : song->TicksToSamples(c.thru);
        EXPECT_EQ(Sel()->GetSampleThru(), end) << c.from << ".." << c.thru;
        // Setting the same sample range (as an audition does) must not move thru.
        Sel()->SetSampleRange(Sel()->GetSampleFrom(), Sel()->GetSampleThru());
        // The end sample belongs to tick thru + 1, so reading it back has to step down again:
        // 0..1919 must not grow to 0..1920.
        EXPECT_EQ(Sel()->GetFrom(), c.from);
        EXPECT_EQ(Sel()->GetThru(), c.thru) << c.from << ".." << c.thru;
    }
}

TEST_F(SelectionTest, IndexesFollowInsertDeleteSwap)
{
    CStream* clip = AddClip(0, {0, 10, 20, 30});
    Sel()->SelectEvent(clip, 2);
    CEvtSel* entry = Sel()->GetStreamSel(clip);
    // One event inserted in front moves the selected one from index 2 to 3, and deleting it below
    // moves it back. The same entry pointer is used throughout.
    clip->InsertEvents(0, Note(0, 10), 1);
    EXPECT_TRUE(entry->IsSelected(3));
    EXPECT_FALSE(entry->IsSelected(2));
    clip->DeleteEvents(0, 1);
    EXPECT_TRUE(entry->IsSelected(2));
    // The entry is told of the swap directly, without an edit to the clip, so this checks only how
    // the flags at 2 and 0 change places.
    entry->OnEventsSwapped(clip, 2, 0);
    EXPECT_TRUE(entry->IsSelected(0));
    EXPECT_FALSE(entry->IsSelected(2));
}

TEST_F(SelectionTest, TrackHintsRemapTrackNumbers)
{
    for (int n : {1, 3, 5})
        AddClip(n, {0});
    for (int n : {1, 3, 5})
        Sel()->SelectTrack(n, true);
    // Tracks from 3 upward move by 2, so {1, 3, 5} becomes {1, 5, 7}. Only the hint is sent; the
    // test does not move the song's tracks.
    doc->NotifyViews(nullptr, hintTracksShifted, MakeShiftHintArg(3, 2));
    const CSet<int>& tracks = Sel()->GetTracks();
    ASSERT_EQ(tracks.GetCount(), 3);
    EXPECT_EQ(tracks.GetAt(0), 1);
    EXPECT_EQ(tracks.GetAt(1), 5);
    EXPECT_EQ(tracks.GetAt(2), 7);
    // A negative shift closes the gap again.
    doc->NotifyViews(nullptr, hintTracksShifted, MakeShiftHintArg(5, -2));
    EXPECT_EQ(Sel()->GetTracks().GetAt(1), 3);
}

TEST_F(SelectionTest, HintsThatLeaveModifiedAlone)
{
    struct {
        int hint;
        bool modifies;
    } cases[] = {{hintSelection, false}, {hintNow, false}, {hintCurrentTrack, false}, {hintSetup, false},
                 {hintAudioData, false}, {hintMarkers, true}, {hintTrackReplaced, true}, {hintTracksChanged, true}};
    for (auto& c : cases) {
        // Cleared for each case, so that a hint which modifies the document cannot hide one that
        // does not.
        doc->SetModifiedFlag(false);
        doc->NotifyViews(nullptr, c.hint, -1);
        EXPECT_EQ(doc->IsModified(), c.modifies) << c.hint;
    }
    // Three of the hints modify the document, but clearing the flag also sets the count to 0, so
    // only the last case is still counted.
    EXPECT_EQ(doc->GetChangeCount(), 1);
    doc->SetModifiedFlag(false);
    EXPECT_EQ(doc->GetChangeCount(), 0);
    // While a layout is applied the views hear nothing, the selection still does.
    doc->SetViewNotification(false);
    // Emptied first, so that anything found afterwards can only come from the marker hint.
    views.hints.clear();
    doc->NotifyViews(nullptr, hintMarkers, -1);
    EXPECT_TRUE(views.hints.empty());
}

TEST_F(SelectionTest, LinkedClipsAreWalkedOnce)
{
    CStream* first = AddClip(0, {0, 10});
    CStream* second = CStream::Clone(first, song->GetTrack(0), CStream::CloneLinked);
    ASSERT_TRUE(second->HasLinkedClips());
    // Both linked clips are put in the selection, first before second, yet the only call must name
    // second and event 1, whichever flag the walk is given.
    Sel()->AddStreamSel(first, nullptr);
    Sel()->SelectEvent(second, 1);
    EventLog log;
    EXPECT_TRUE(Sel()->ForEachEvent(&log, false));
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0], std::make_pair(second, 1));
    log.calls.clear();
    EXPECT_TRUE(Sel()->ForEachEvent(&log, true));
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0], std::make_pair(second, 1));
}

TEST_F(SelectionTest, EventWalkAnswers)
{
    CStream* a = AddClip(0, {0, 10, 20});
    CStream* b = AddClip(1, {0, 10});
    Sel()->SelectStream(a);
    Sel()->SelectStream(b);
    EventLog skip;
    skip.answer = walkSkipClip;
    EXPECT_TRUE(Sel()->ForEachEvent(&skip, false));
    EXPECT_EQ(skip.calls.size(), 2u); // the first event of each clip

    EventLog stop;
    stop.answer = walkStop;
    // A stopped walk returns false, while a walk that skips clips or removes events still returns
    // true.
    EXPECT_FALSE(Sel()->ForEachEvent(&stop, false));
    EXPECT_EQ(stop.calls.size(), 1u);

    // This walk comes last because it empties both clips. Its 5 calls are the 3 events of a and
    // the 2 of b, so no event is missed as the indexes close up.
    EventLog remove;
    remove.answer = walkRemoved;
    EXPECT_TRUE(Sel()->ForEachEvent(&remove, false));
    EXPECT_EQ(remove.calls.size(), 5u);
    EXPECT_EQ(a->GetEventCount(), 0);
    EXPECT_EQ(b->GetEventCount(), 0);
    EXPECT_TRUE(Sel()->IsEmpty());
}

TEST_F(SelectionTest, TracksWalkHighestFirst)
{
    AddClip(2, {0});
    AddClip(9, {0});
    Sel()->SelectTrack(2, true);
    Sel()->SelectTrack(9, true);
    TrackLog log;
    EXPECT_TRUE(Sel()->ForEachTrack(&log));
    // The tracks were selected in the order 2, 9, so the result shows that the walk goes by
    // descending number and not by order of selection.
    EXPECT_EQ(log.numbers, (std::vector<int>{9, 2}));
}

TEST_F(SelectionTest, MarkerRangeIsInclusive)
{
    CMarkerList* markers = song->GetMarkers();
    for (int32_t t : {100, 480, 480, 480, 481, 900})
        markers->Insert(CMarker(t, false, "m"));
    // With from equal to thru, the range still holds the three markers at 480, which have indexes
    // 1 to 3.
    Sel()->SelectTimeRange(480, 480);
    EXPECT_TRUE(Sel()->HasMarkerInRange());
    EXPECT_FALSE(Sel()->IsMarkerInRange(4)); // 481
    MarkerDeleter deleter;
    EXPECT_TRUE(Sel()->ForEachMarker(&deleter));
    // Each removal brings the next marker at 480 to the same index, so a walk that stepped on
    // regardless would leave one behind. 100, 481 and 900 remain.
    ASSERT_EQ(markers->GetCount(), 3);
    EXPECT_EQ(markers->GetEntry(0).GetTime(), 100);
    EXPECT_EQ(markers->GetEntry(1).GetTime(), 481);
    Sel()->SelectTimeRange(1000, 2000);
    EXPECT_FALSE(Sel()->HasMarkerInRange());
}

namespace {

// Passes keys from 62 up, which in a clip with keys 60 to 63 are the events at indexes 2 and 3.
bool HighKeys(const CEvent& event, int32_t, const CSeq*)
{
    return event.GetKey() >= 62;
}

// Stands in for the application's views: the test sets which tracks the active view shows and
// whether there is such a view.
struct ViewsShowing : RecordingViews {
    std::vector<int> shown;
    bool active = false;
    bool GetActiveViewTracks(std::vector<int>& tracks) override
    {
        tracks = shown;
        return active;
    }
};

} // namespace

TEST_F(SelectionTest, FilterReappliesAndKeepsTheRange)
{
    CStream* clip = AddClip(0, {0, 10, 20, 30}); // keys 60..63
    Sel()->SelectStream(clip);
    CTrkEvtSelection::SetFilterTest(HighKeys);
    // The whole clip was selected before the test function was set, so reapplying it has to drop
    // events 0 and 1.
    Sel()->ReapplyFilter();
    CEvtSel* entry = Sel()->GetStreamSel(clip);
    EXPECT_EQ(entry->CountSelected(), 2);
    EXPECT_TRUE(entry->IsSelected(2));
    EXPECT_TRUE(entry->IsSelected(3));
    // With the filter in force, deselecting an edge event does not narrow the range.
    Sel()->SetFilterActive(true);
    int32_t from = Sel()->GetFrom(), thru = Sel()->GetThru();
    Sel()->DeselectEvent(clip, 3);
    EXPECT_EQ(Sel()->GetFrom(), from);
    EXPECT_EQ(Sel()->GetThru(), thru);
    Sel()->SetFilterActive(false);
    // The test function is set on the class, not on this selection, so it would still be in force
    // for later tests.
    CTrkEvtSelection::SetFilterTest(nullptr);
}

TEST_F(SelectionTest, SelectAllInActiveView)
{
    for (int n : {1, 2, 3})
        AddClip(n, {0, 10});
    ViewsShowing showing;
    doc->SetViews(&showing);
    Sel()->SelectTrack(2, true);
    // No active view, or the track view: nothing changes.
    Sel()->SelectAllInActiveView();
    EXPECT_EQ(Sel()->GetTracks().GetCount(), 1);
    showing.active = true;
    // 3 and 1 are taken and come out sorted as 1, 3. Track 2 stands behind 9, so it is not
    // reached, and its earlier selection is lost as well.
    showing.shown = {3, 1, 9, 2};
    Sel()->SelectAllInActiveView();
    const CSet<int>& tracks = Sel()->GetTracks();
    ASSERT_EQ(tracks.GetCount(), 2); // stops at 9, which has no track
    EXPECT_EQ(tracks.GetAt(0), 1);
    EXPECT_EQ(tracks.GetAt(1), 3);
    EXPECT_FALSE(Sel()->IsTrackSelected(2, true));
    EXPECT_TRUE(Sel()->IsTrackSelected(3, true));
    // showing is a local object, so the document must go back to the fixture's views before it is
    // destroyed.
    doc->SetViews(&views);
}
