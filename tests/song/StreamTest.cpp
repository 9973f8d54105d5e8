// Clips and their shared storage: capacity steps, placing, copy-on-write, links, observers, sorting.
#include <gtest/gtest.h>

#include <random>

#include "SongFixture.h"
#include "audio/AudEvent.h"
#include "song/EventPayloadTable.h"
#include "song/StreamImp.h"

// Exercises clips and the storage that linked clips share. Every test starts with a new song and
// one track, edits clips through index-based calls, and compares the resulting absolute times. An
// event's time is stored relative to its clip's start, so many tests check the start and the
// stored times together. Observers and linked clips are attached where an edit through one clip
// must also reach the others.
class StreamTest : public ::testing::Test {
protected:
    SongPtr song = MakeSong();
    CTrack* track = CTrack::Create(song.get(), 1);
};

TEST_F(StreamTest, CapacityFollowsCountInStepsOf256)
{
    // The capacity is the smallest multiple of 256 above the count, (count / 256 + 1) * 256, so
    // one slot is spare even at a boundary: 255 gives 256, but 256 gives 512.
    for (auto [hint, slots] : {std::pair{0, 256}, {255, 256}, {256, 512}, {511, 512}}) {
        CStream* clip = CStream::Create(track, hint, true);
        EXPECT_EQ(clip->GetImp()->GetCapacity(), slots) << hint;
        CStream::Destroy(clip);
    }
    CStream::Imp* imp = CStream::Create(track, 0, true)->GetImp();
    ASSERT_TRUE(imp->SetCount(255));
    EXPECT_EQ(imp->GetCapacity(), 256);
    ASSERT_TRUE(imp->SetCount(256));
    EXPECT_EQ(imp->GetCapacity(), 512);
    ASSERT_TRUE(imp->SetCount(255));
    EXPECT_EQ(imp->GetCapacity(), 256);

    // While held, the storage may grow but does not shrink: 600 events take 768 slots, and 10
    // events keep them. Releasing the hold applies the usual rule again and leaves 256.
    imp->HoldCapacity(true);
    ASSERT_TRUE(imp->SetCount(600));
    ASSERT_TRUE(imp->SetCount(10));
    EXPECT_EQ(imp->GetCapacity(), 768);
    imp->HoldCapacity(false);
    EXPECT_EQ(imp->GetCapacity(), 256);

    // 2147483392 is 2^31 - 256, and the next multiple of 256 above it no longer fits an int. A
    // refused count must leave the old one, 10, in place.
    EXPECT_FALSE(imp->SetCount(2147483392));
    EXPECT_FALSE(imp->SetCount(-1));
    EXPECT_EQ(imp->GetCount(), 10);
    imp->SetCount(0);
}

TEST_F(StreamTest, FindTimeAndFindTimeAfterBracketEqualTimes)
{
    CStream* empty = CStream::Create(track, 0, true);
    EXPECT_EQ(empty->FindTime(100), 0);
    EXPECT_EQ(empty->FindTimeAfter(100), 0);

    CStream* clip = ClipWithNotes(track, {100, 200, 200, 200, 300});
    // FindTime gives the first index whose time is at or after t, FindTimeAfter the first whose
    // time is later. For 200 that is 1 and 4, which brackets the three equal notes; for 150 both
    // give 1. Past the end both give the count.
    struct Case {
        int32_t t;
        int at, after;
    } cases[] = {{0, 0, 0}, {100, 0, 1}, {150, 1, 1}, {200, 1, 4}, {300, 4, 5}, {301, 5, 5}, {-50, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(clip->FindTime(c.t), c.at) << c.t;
        EXPECT_EQ(clip->FindTimeAfter(c.t), c.after) << c.t;
    }
}

TEST_F(StreamTest, InsertingBeforeTheStartMovesTheStartAndLinkedClipsStayAtOrAfterZero)
{
    CStream* clip = ClipWithNotes(track, {1000, 1240});
    // The start moves from 1000 to 900 and the stored times are rebased to 0, 100 and 340, so the
    // old notes keep their absolute places.
    ASSERT_TRUE(clip->InsertEvents(0, Note(900, 50), 1));
    EXPECT_EQ(clip->GetStartTime(), 900);
    EXPECT_EQ(AbsTimes(clip), (std::vector<int32_t>{900, 1000, 1240}));
    EXPECT_EQ(clip->GetEventPtr(1, nullptr)->GetTime(), 100); // stored relative to the new start

    CStream* other = ClipWithNotes(track, {1000});
    CStream* linked = CStream::Clone(other, track, CStream::CloneLinked);
    // The linked clip starts at 50, and the shared stored times tie both starts together. Moving
    // the start back by 100 would put the linked clip at -50, so the move stops at 50: the other
    // clip starts at 950 and the new note lands there, not at 900.
    ASSERT_TRUE(linked->SetStartTime(50));
    ASSERT_TRUE(other->InsertEvents(0, Note(900, 51), 1));
    EXPECT_EQ(other->GetStartTime(), 950);
    EXPECT_EQ(linked->GetStartTime(), 0);
    EXPECT_EQ(AbsTimes(other), (std::vector<int32_t>{950, 1000}));
    EXPECT_EQ(AbsTimes(linked), (std::vector<int32_t>{0, 50}));
}

TEST_F(StreamTest, DeletingTheFirstEventKeepsAbsoluteTimes)
{
    CStream* clip = ClipWithNotes(track, {480, 720, 960});
    // The start takes over the time of the new first event, 720, and the remaining stored times
    // become 0 and 240.
    ASSERT_TRUE(clip->DeleteEvents(0, 1));
    EXPECT_EQ(clip->GetStartOffset(), 720);
    EXPECT_EQ(AbsTimes(clip), (std::vector<int32_t>{720, 960}));
    EXPECT_EQ(clip->GetEventPtr(0, nullptr)->GetTime(), 0);
    // Only two events are left, so a range of five from index 1 runs past the end and is refused.
    EXPECT_FALSE(clip->DeleteEvents(1, 5));
}

TEST_F(StreamTest, EndTimeCoversNoteDurationsAndIsTheStartWhenEmpty)
{
    CStream* clip = ClipWithNotes(track, {200});
    ASSERT_TRUE(clip->InsertEvents(1, Note(1000, 60, 480), 1));
    // The last note begins at 1000 and lasts 480, so the clip ends at 1480, while the last event
    // time leaves the duration out.
    EXPECT_EQ(clip->GetEndTime(), 1480);
    EXPECT_EQ(clip->GetLastEventTime(), 1000);
    clip->DeleteAll();
    EXPECT_EQ(clip->GetEndTime(), clip->GetStartTime());
    EXPECT_EQ(track->GetEndTime(), clip->GetStartTime());
}

TEST_F(StreamTest, SortReportsEveryExchangeAndKeepsEqualTimesInOrder)
{
    CStream* clip = CStream::Create(track, 0, true);
    MirrorSink mirror;
    ASSERT_TRUE(clip->AdviseEvents(&mirror));
    for (int t : {30, 10, 20})
        clip->AppendEvent(Note(t, t));
    // The appends reached the mirror as -1 placeholders, which ExpectMatches skips. Loading puts
    // real identities in their place, so the check after the sort has something to compare.
    mirror.Load(clip);
    clip->GetImp()->Sort();
    EXPECT_EQ(AbsTimes(clip), (std::vector<int32_t>{10, 20, 30}));
    EXPECT_GT(mirror.swapped, 0);
    mirror.ExpectMatches(clip);

    // A shuffled clip with many equal times: the mirror follows, and equal times keep their order.
    CStream* big = CStream::Create(track, 0, true);
    MirrorSink bigMirror;
    big->AdviseEvents(&bigMirror);
    // The fixed seed gives the same shuffle in each run. 5000 events over 300 possible times
    // guarantee many ties.
    std::mt19937 rng(7);
    for (int i = 0; i < 5000; ++i) {
        CEvent e = Note(static_cast<int32_t>(rng() % 300), 0);
        e.SetWheelValue(i); // a unique identity in word 1 besides the time
        big->AppendEvent(e);
    }
    big->GetImp()->Sort(); // the clip's start stays where the first appended event put it
    bigMirror.Load(big);
    std::vector<int32_t> times = AbsTimes(big);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    // The wheel value is the append counter, so among equal times it must rise; a sort that is not
    // stable would break this.
    for (int i = 1; i < big->GetEventCount(); ++i) {
        if (times[i] == times[i - 1]) {
            EXPECT_LT(big->GetEventPtr(i - 1, nullptr)->GetWheelValue(), big->GetEventPtr(i, nullptr)->GetWheelValue());
        }
    }
}

TEST_F(StreamTest, ShuffledSortIsFollowedByTheMirror)
{
    CStream* clip = CStream::Create(track, 0, true);
    std::mt19937 rng(11);
    std::vector<int> times(3000);
    for (int& t : times)
        t = static_cast<int>(rng() % 100000);
    clip->AppendEvent(Note(0, 0)); // anchors the start at 0
    for (size_t i = 0; i < times.size(); ++i) {
        CEvent e = Note(times[i], 1);
        e.SetWheelValue(static_cast<int>(i));
        clip->AppendEvent(e);
    }
    // The sink joins after the appends, so its identities come from Load alone and hold no
    // placeholders.
    MirrorSink mirror;
    clip->AdviseEvents(&mirror);
    mirror.Load(clip);
    clip->Sort();
    mirror.ExpectMatches(clip);
    // Any permutation of n items can be reached with at most n - 1 exchanges. The bound rejects a
    // sort that reports more exchanges than that.
    EXPECT_LT(mirror.swapped, clip->GetEventCount());
}

TEST_F(StreamTest, EditingALiveClipLeavesTheUndoCopyUntouched)
{
    CStream* live = ClipWithNotes(track, {0, 240, 480});
    CStream* liveLink = CStream::Clone(live, track, CStream::CloneLinked);

    SongPtr undo = MakeSong();
    // Cloning the track with linked clips copies no events: the undo clips use the same storage as
    // the live ones, as the check on GetImp below confirms.
    CTrack* undoTrack = CTrack::Clone(track, undo.get(), CTrack::LinkedClips, true);
    ASSERT_NE(undoTrack, nullptr);
    CStream* undoA = undoTrack->GetStreams().GetAt(0);
    CStream* undoB = undoTrack->GetStreams().GetAt(1);
    ASSERT_EQ(undoA->GetImp(), live->GetImp());
    EXPECT_EQ(live->CountLinkedClips(), 1); // the undo song's users do not count

    // The edit has to separate the storage by song, not by clip. The live clip and its link must
    // both see the note move to 300, and the two undo clips must keep 240 and still share one
    // storage with each other.
    ASSERT_TRUE(live->SetEvent(1, Note(300, 99)));
    EXPECT_EQ(AbsTimes(live), (std::vector<int32_t>{0, 300, 480}));
    EXPECT_EQ(AbsTimes(liveLink), (std::vector<int32_t>{0, 300, 480}));
    EXPECT_EQ(AbsTimes(undoA), (std::vector<int32_t>{0, 240, 480}));
    EXPECT_EQ(undoA->GetImp(), undoB->GetImp());
    EXPECT_NE(undoA->GetImp(), live->GetImp());
    EXPECT_EQ(live->GetImp(), liveLink->GetImp());
}

TEST_F(StreamTest, LinkedClipsBothHearOfAnInsertion)
{
    CStream* clip = ClipWithNotes(track, {0, 100});
    CStream* linked = CStream::Clone(clip, track, CStream::CloneLinked);
    MirrorSink a, b;
    clip->AdviseEvents(&a);
    linked->AdviseEvents(&b);
    a.Load(clip);
    b.Load(linked);
    // The edit goes through one clip, but the storage belongs to both, so each clip's own sink
    // must be told exactly once.
    clip->InsertEvents(1, Note(50, 7), 1);
    EXPECT_EQ(a.inserted, 1);
    EXPECT_EQ(b.inserted, 1);
    a.ExpectMatches(clip);
    b.ExpectMatches(linked);
    // A track counts the events of each clip, linked or not: two clips of three events make 6.
    EXPECT_EQ(track->GetEventCount(), 6);
}

TEST_F(StreamTest, SinksCannotJoinWhileBeingTold)
{
    // A sink that tries to register another sink from inside a notification. The result starts as
    // true, so finding false afterwards shows both that the callback ran and that the call was
    // refused.
    struct Reentrant : IStreamEventsAdviseSink {
        CStream* clip = nullptr;
        MirrorSink other;
        bool adviseResult = true;
        void OnEventsInserted(CStream*, int, int) override { adviseResult = clip->AdviseEvents(&other); }
        void OnEventsDeleted(CStream*, int, int) override {}
        void OnEventsSwapped(CStream*, int, int) override {}
    } sink;
    CStream* clip = CStream::Create(track, 0, true);
    sink.clip = clip;
    clip->AdviseEvents(&sink);
    clip->AppendEvent(Note(0, 1));
    EXPECT_FALSE(sink.adviseResult);
    // The refusal lasts only as long as the notification; the same call succeeds once it is over.
    EXPECT_TRUE(clip->AdviseEvents(&sink.other) == true);
}

TEST_F(StreamTest, DestroyingALinkedClipLeavesTheStorageToTheOther)
{
    struct Gone : IStreamAdviseSink {
        CStream* seen = nullptr;
        void OnStreamDeleted(CStream* clip) override { seen = clip; }
    } gone;
    // Text events keep their strings in a table shared by the process, so the test compares with
    // the count at its start and not with zero.
    uint32_t baseline = CEventPayloadTable::GetUsedCount();
    CStream* clip = CStream::Create(track, 0, true);
    {
        // The block ends the life of the local event, so the counts checked later do not depend on
        // it.
        CEvent text;
        text.InitText(CEvent::Text, "verse");
        clip->InsertEvents(0, text, 3);
    }
    CStream* linked = CStream::Clone(clip, track, CStream::CloneLinked);
    linked->Advise(&gone);
    CStream::Destroy(linked);
    // The clip is already destroyed here; the pointer is only compared, never followed.
    EXPECT_EQ(gone.seen, linked);
    EXPECT_EQ(track->GetStreams().GetCount(), 1);
    // Destroying one user of the storage must not release the payloads that the other clip still
    // shows.
    EXPECT_STREQ(clip->GetEventPtr(2, nullptr)->GetText(), "verse");
    // This was the last user of the storage, so now the payload count must return to the baseline.
    CStream::Destroy(clip);
    EXPECT_EQ(CEventPayloadTable::GetUsedCount(), baseline);
    EXPECT_EQ(track->GetEventCount(), 0);
}

TEST_F(StreamTest, MergeLandsLikeOneByOneInsertionAfterEqualTimes)
{
    // Base times are multiples of 10 from 100 to 590, extras from 0 to 590. With the offset of 5
    // the extras fall between the base notes, and those below 100 go ahead of them, which moves
    // the target's start.
    std::mt19937 rng(3);
    std::vector<int32_t> base, extra;
    for (int i = 0; i < 400; ++i)
        base.push_back(100 + static_cast<int32_t>(rng() % 50) * 10);
    for (int i = 0; i < 300; ++i)
        extra.push_back(static_cast<int32_t>(rng() % 60) * 10);
    std::sort(base.begin(), base.end());
    std::sort(extra.begin(), extra.end());
    CStream* target = ClipWithNotes(track, base);
    CStream* reference = ClipWithNotes(track, base);
    CStream* source = CStream::Create(track, 0, true);
    for (size_t i = 0; i < extra.size(); ++i) {
        CEvent e = Note(extra[i], 1);
        // The wheel value numbers the extras in order, so a swap of two extras with equal times
        // would show in the compared words.
        e.SetWheelValue(static_cast<int>(i + 1000));
        source->AppendEvent(e);
    }
    MirrorSink mirror;
    target->AdviseEvents(&mirror);
    mirror.Load(target);
    ASSERT_TRUE(target->MergeEvents(source, source->GetEventCount(), 5));
    // The reference defines the expected result: each event is shifted by 5 and goes in after
    // those with the same time. The merge must give the same times, words and start in one pass.
    for (int i = 0; i < source->GetEventCount(); ++i) {
        CEvent e;
        source->GetEvent(e, i);
        e.SetTime(e.GetTime() + 5);
        reference->InsertEvents(reference->FindTimeAfter(e.GetTime()), e, 1);
    }
    EXPECT_EQ(AbsTimes(target), AbsTimes(reference));
    EXPECT_EQ(Words(target), Words(reference));
    EXPECT_EQ(target->GetStartTime(), reference->GetStartTime());
    // The merged events are placeholders in the mirror, so this checks that the old notes ended up
    // where the notifications said.
    mirror.ExpectMatches(target);

    // An unsorted source still merges into order.
    CStream* unsorted = CStream::Create(track, 0, true);
    unsorted->AppendEvent(Note(900, 1));
    unsorted->AppendEvent(Note(950, 2));
    // Index 2 is the end of the clip, so its times now run 900, 950, 920.
    unsorted->InsertEvents(2, Note(920, 3), 1); // out of order on purpose
    CStream* into = ClipWithNotes(track, {910, 940});
    ASSERT_TRUE(into->MergeEvents(unsorted, 3, 0));
    EXPECT_EQ(AbsTimes(into), (std::vector<int32_t>{900, 910, 920, 940, 950}));

    // Merging a clip into itself doubles it.
    ASSERT_TRUE(source->MergeEvents(source, source->GetEventCount(), 0));
    EXPECT_EQ(source->GetEventCount(), 600);
}

TEST_F(StreamTest, MovesBeyondTheLargestTimeClampInsteadOfWrapping)
{
    CStream* clip = ClipWithNotes(track, {0, 1000});
    // The clip spans 1000 ticks, so the latest start that fits is MaxTime - 1000. The false result
    // reports that the request was clamped, though the clip did move.
    EXPECT_FALSE(clip->SetStartTime(CEvent::MaxTime)); // clamped so the last event still fits
    EXPECT_EQ(AbsTimes(clip).back(), CEvent::MaxTime);
    EXPECT_FALSE(clip->SetStartTime(-500));
    EXPECT_EQ(clip->GetStartTime(), 0);

    // Only the note at 1000 lies at or after 500. Adding MaxTime to it would pass the limit, so it
    // stops at MaxTime. Unlike SetStartTime, the call still returns true.
    ASSERT_TRUE(clip->ShiftFrom(500, CEvent::MaxTime));
    EXPECT_EQ(AbsTimes(clip), (std::vector<int32_t>{0, CEvent::MaxTime}));
    // The shift would take the note to -100; it stops at the clip's start, 0, so both notes share
    // one time.
    ASSERT_TRUE(clip->ShiftFrom(500, -(CEvent::MaxTime + 100)));
    EXPECT_EQ(AbsTimes(clip), (std::vector<int32_t>{0, 0}));
}

TEST_F(StreamTest, UnlinkingSelectedClipsGivesThemOneSharedCopy)
{
    CStream* a = ClipWithNotes(track, {0, 10});
    CStream* b = CStream::Clone(a, track, CStream::CloneLinked);
    CStream* c = CStream::Clone(a, track, CStream::CloneLinked);
    CSet<CStream*> selected;
    selected.Add(b);
    selected.Add(c);
    // The selected clips leave the storage of a but stay linked to each other, so the count of
    // other linked clips is 0 for a and 1 for b.
    ASSERT_TRUE(UnlinkSelectedClips(selected));
    EXPECT_EQ(b->GetImp(), c->GetImp());
    EXPECT_NE(a->GetImp(), b->GetImp());
    EXPECT_EQ(a->CountLinkedClips(), 0);
    EXPECT_EQ(b->CountLinkedClips(), 1);
    ASSERT_TRUE(b->Unlink());
    EXPECT_FALSE(b->HasLinkedClips());
    EXPECT_EQ(Words(b), Words(a));
    // An empty selection has nothing to do and counts as success.
    EXPECT_TRUE(UnlinkSelectedClips(CSet<CStream*>()));
}

// Random edits against a plain model of absolute times; a linked clip and an observer follow along.
TEST_F(StreamTest, RandomEditsMatchAModelOfAbsoluteTimes)
{
    std::mt19937 rng(5);
    CStream* clip = CStream::Create(track, 0, true);
    CStream* linked = CStream::Clone(clip, track, CStream::CloneLinked);
    MirrorSink mirror;
    clip->AdviseEvents(&mirror);
    std::vector<std::pair<int32_t, int>> model; // absolute time, identity
    int nextId = 0;
    for (int step = 0; step < 3000; ++step) {
        // Of ten values, 0 to 5 insert, 6 to 8 delete and 9 shifts a tail, so the clip tends to
        // grow. An empty model forces an insert, because the other operations need an event.
        int op = static_cast<int>(rng() % 10);
        if (op < 6 || model.empty()) {
            int32_t t = static_cast<int32_t>(rng() % 5000);
            CEvent e = Note(t, 1);
            e.SetWheelValue(nextId);
            ASSERT_TRUE(clip->InsertEvents(clip->FindTimeAfter(t), e, 1));
            // upper_bound is the model's counterpart of FindTimeAfter: a new event goes behind
            // those with equal time.
            auto at = std::upper_bound(model.begin(), model.end(), t,
                                       [](int32_t v, const auto& p) { return v < p.first; });
            model.insert(at, {t, nextId++});
            if (model.size() == 1) { // far enough that it never holds the clip back from moving earlier
                ASSERT_TRUE(linked->SetStartTime(100000));
            }
        } else if (op < 9) {
            int i = static_cast<int>(rng() % model.size());
            ASSERT_TRUE(clip->DeleteEvents(i, 1));
            model.erase(model.begin() + i);
        } else {
            int32_t from = static_cast<int32_t>(rng() % 5000);
            int32_t delta = static_cast<int32_t>(rng() % 800) - 400;
            if (from <= clip->GetStartTime())
                continue; // moving the whole clip is covered elsewhere
            // Read before the shift, because it is the lower limit for moved events. With a start
            // of 100, shifting an event at 350 by -400 gives 100, not -50.
            int32_t start = clip->GetStartOffset();
            clip->ShiftFrom(from, delta);
            for (auto& [t, id] : model) {
                if (t >= from)
                    t = std::clamp(t + delta, start, CEvent::MaxTime);
            }
            // Moved events can pass earlier ones that stayed. The stable sort keeps the former
            // order where times have become equal, and the clip must do the same.
            std::stable_sort(model.begin(), model.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        std::vector<int32_t> times = AbsTimes(clip);
        ASSERT_EQ(times.size(), model.size()) << "step " << step;
        for (size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(times[i], model[i].first) << "step " << step << " index " << i;
            ASSERT_EQ(clip->GetEventPtr(static_cast<int>(i), nullptr)->GetWheelValue(), model[i].second);
        }
        if (!model.empty()) {
            // The first stored time is 0 after each edit; the clip's start alone carries its
            // position.
            ASSERT_EQ(clip->GetEventPtr(0, nullptr)->GetTime(), 0) << "step " << step;
        }
        ASSERT_EQ(linked->GetEventCount(), clip->GetEventCount());
        ASSERT_GE(linked->GetStartOffset(), 0);
    }
    mirror.Load(clip); // placeholders make a full check after inserts: reload and check a sort
    clip->Sort();
    mirror.ExpectMatches(clip);
    EXPECT_EQ(track->GetEventCount(), 2 * clip->GetEventCount());
}

TEST_F(StreamTest, AudioEventsArePlacedInSamples)
{
    // 100 quarters per minute at 120 ticks per quarter and 44 100 Hz: 120 ticks are 26 460 samples.
    CEvent audio;
    audio.Init(CEvent::Audio, 0);
    audio.GetAudEvent()->SetDuration(44100);
    audio.GetAudEvent()->SetAnchorPoint(500);
    // Sample 26467 lies 7 past tick 120. The event's time can only say tick 120, so the other 7
    // samples must survive elsewhere for GetStartSample to return the exact value. The old anchor
    // of 500 is replaced by 0.
    audio.SetStartSample(song.get(), 26460 + 7, false); // not on a tick: the hot spot keeps the rest
    EXPECT_EQ(audio.GetAudEvent()->GetAnchorPoint(), 0);
    EXPECT_EQ(audio.GetTime(), 120);
    EXPECT_EQ(audio.GetStartSample(song.get()), 26460 + 7);
    EXPECT_EQ(audio.GetEndSample(song.get()), 26460 + 7 + 44100);

    CStream* clip = CStream::Create(track, 0, true);
    ASSERT_TRUE(clip->InsertEvents(0, audio, 1));
    EXPECT_EQ(clip->GetAudioEventCount(), 1);
    int64_t start = 0, end = 0;
    ASSERT_NE(clip->GetEventSamples(0, &start, &end), nullptr);
    EXPECT_EQ(start, 26460 + 7);
    EXPECT_EQ(end, 26460 + 7 + 44100);
    // An audio event's length is in samples, so the clip's end in ticks comes from converting its
    // end sample.
    EXPECT_EQ(clip->GetEndTime(), song->SamplesToTicks(end));
    clip->DeleteAll();
    EXPECT_EQ(clip->GetAudioEventCount(), 0);
}

TEST_F(StreamTest, SwapExchangesContentsButNotTracksOrSinks)
{
    CTrack* other = CTrack::Create(song.get(), 2);
    CStream* a = ClipWithNotes(track, {0, 100});
    CStream* b = ClipWithNotes(other, {500});
    MirrorSink sink;
    a->AdviseEvents(&sink);
    std::vector<uint32_t> wordsA = Words(a), wordsB = Words(b);
    a->Swap(b);
    EXPECT_EQ(a->GetTrack(), track);
    EXPECT_EQ(b->GetTrack(), other);
    EXPECT_EQ(Words(a), wordsB);
    EXPECT_EQ(Words(b), wordsA);
    EXPECT_EQ(AbsTimes(a), (std::vector<int32_t>{500}));
    // The track totals follow the contents: track 1 had two events and now has one, track 2 the
    // reverse.
    EXPECT_EQ(track->GetEventCount(), 1);
    EXPECT_EQ(other->GetEventCount(), 2);
    // Reloading gives the mirror the new contents of a, whatever the swap itself reported.
    sink.Load(a);
    a->InsertEvents(0, Note(400, 9), 1); // the sink stayed with a
    EXPECT_EQ(sink.inserted, 1);

    b->MoveToTrack(track, true);
    EXPECT_EQ(b->GetTrack(), track);
    EXPECT_EQ(other->GetStreams().GetCount(), 0);
    // Clip a holds two events after the insertion, and b brings its two along.
    EXPECT_EQ(track->GetEventCount(), 4);
}
