// The MIDI recorder on its own (takes, note pairing, composition, stop rules, the take list shared
// between two threads) and through the engine on the virtual core (input at known frames).
#include "PlaybackFixture.h"

#include "engine/MidiRecorder.h"
#include "engine/PlayStreamList.h"
#include "song/RecordingSnapshot.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/SysxBank.h"
#include "song/SysxBankHost.h"
#include "song/Track.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Packs a message as the recorder takes it: status in the low byte, first data byte in bits 8 to
// 15, second in bits 16 to 23. Msg(0x90, 60, 90) gives 0x5A3C90. Nothing is masked, so a data
// value above 255 would spill into the next field.
uint32_t Msg(int status, int d1 = 0, int d2 = 0)
{
    return static_cast<uint32_t>(status) | static_cast<uint32_t>(d1) << 8 | static_cast<uint32_t>(d2) << 16;
}

struct Got {
    int type, time, a, b;
};

// Copies the events out of a clip so that a test can compare them by index. The clip itself is
// only read.
std::vector<CEvent> EventsOf(const CStream* clip)
{
    std::vector<CEvent> out;
    for (int i = 0; i < clip->GetEventCount(); ++i) {
        int32_t at = 0;
        const CEvent* e = clip->GetEventPtr(i, &at);
        CEvent copy(*e);
        // The tick comes from GetEventPtr's second argument, so it is written into the copy; the
        // tests can then read it with GetTime().
        copy.SetTime(at);
        out.push_back(copy);
    }
    return out;
}

// Drives a recorder directly, without an engine: the test itself plays the input thread, the loop
// wrap and the user interface, and so decides the exact order of calls.
class MidiRecorder : public testing::Test {
protected:
    void SetUp() override
    {
        CSysxBankHost::InstallIfNone();
        song = CSeq::Create();
        ASSERT_NE(song, nullptr);
        track = CTrack::Create(song, 0);
        ASSERT_NE(track, nullptr);
    }
    void TearDown() override
    {
        // The recorder goes before the song it recorded into. Left to the fixture's own
        // destruction, it would outlive the song, because members are destroyed only after
        // TearDown.
        recorder.reset();
        CSeq::Destroy(song);
    }
    // Records the messages (tick, message) on track 0 and stops at the tick.
    CStream* RecordOne(const std::vector<std::pair<int32_t, uint32_t>>& input, int32_t stopTick)
    {
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(recorder->StartRecording(song));
        for (auto& [tick, message] : input)
            recorder->RecordShortMsg(tick, message);
        // The last argument false keeps the take that is still open; true would discard it.
        recorder->StopRecording(song, stopTick, false);
        auto& finished = recorder->GetFinishedTakes();
        // Null tells the caller that no take was finished, which is the expected result when the
        // input held nothing to record.
        return finished.empty() ? nullptr : finished.back();
    }

    CSeq* song = nullptr;
    CTrack* track = nullptr;
    // Must stay declared above the recorder, whose initializer uses it; members are built in this
    // order and destroyed in reverse.
    CPlayStreamList streams;
    std::unique_ptr<CMidiRecorder> recorder = std::make_unique<CMidiRecorder>(streams);
};

// A note is stored with a duration, so the recorder has to find an end for each note-on: the
// matching note-off, a new note-on of the same key, the punch out or the stop. Each case checks
// one of these rules on a single take.
TEST_F(MidiRecorder, PairsNotesWhileKeysAreHeld)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, uint32_t>> input;
        int32_t stop;
        bool punch;
        std::vector<std::pair<int, int>> notes;  // tick, duration
    };
    // A second note-on ends the first (200 - 100 = 100). A held note ends at the stop (1000 - 400
    // = 600) or at the punch out (800 - 400 = 400), and its duration is capped at 65535. A
    // note-off counts only for the same key and channel, so the note on channel 0 runs to the stop
    // (50 - 10 = 40). A tick below 0 is recorded as 0, which makes the last duration 30 and not
    // 35.
    const Case cases[] = {
        {"retrigger", {{100, Msg(0x90, 60, 90)}, {200, Msg(0x90, 60, 90)}, {300, Msg(0x80, 60, 0)}}, 1000, false,
         {{100, 100}, {200, 100}}},
        {"held across stop", {{400, Msg(0x90, 60, 90)}}, 1000, false, {{400, 600}}},
        {"held past punch out", {{400, Msg(0x90, 60, 90)}}, 1000, true, {{400, 400}}},
        {"held too long", {{0, Msg(0x90, 60, 90)}}, 70000, false, {{0, 65535}}},
        {"velocity 0 ends", {{10, Msg(0x91, 64, 90)}, {70, Msg(0x91, 64, 0)}}, 1000, false, {{10, 60}}},
        {"off of another key", {{10, Msg(0x90, 64, 90)}, {20, Msg(0x80, 65, 0)}, {30, Msg(0x80, 64, 0)}}, 1000,
         false, {{10, 20}}},
        {"off on another channel", {{10, Msg(0x90, 64, 90)}, {20, Msg(0x81, 64, 0)}}, 50, false, {{10, 40}}},
        {"negative tick", {{-5, Msg(0x90, 64, 90)}, {30, Msg(0x80, 64, 0)}}, 50, false, {{0, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case starts with no finished takes. The song and track are kept,
        // so the takes of earlier cases stay on the track; only the returned take is examined.
        recorder = std::make_unique<CMidiRecorder>(streams);
        // The range is passed in each case but counts only when the flag is true: "held across
        // stop" runs to 1000 in spite of the 800 here.
        recorder->SetPunch(c.punch, 0, 800);
        CStream* take = RecordOne(c.input, c.stop);
        ASSERT_NE(take, nullptr);
        std::vector<std::pair<int, int>> notes;
        for (const CEvent& e : EventsOf(take))
            if (e.GetType() == CEvent::Note)
                notes.emplace_back(e.GetTime(), e.GetDuration());
        EXPECT_EQ(notes, c.notes);
    }
}

TEST_F(MidiRecorder, IgnoresWhatIsNoEvent)
{
    // Controller 123, active sensing, clock and note-offs without a note record nothing, so the
    // take is empty, destroyed at stop, and nothing is finished.
    CStream* take = RecordOne({{10, Msg(0xB0, 123, 0)}, {20, Msg(0xFE)}, {30, Msg(0xF8)}, {40, Msg(0x80, 60, 0)}}, 100);
    EXPECT_EQ(take, nullptr);
    EXPECT_EQ(track->GetStreams().GetCount(), 0);
    // The list is shared between threads, so it is read under its own lock. A count of 0 shows
    // that stopping also took the dropped take out of it.
    CCritSecLock lock(streams.Lock());
    EXPECT_EQ(streams.GetCount(), 0);
}

// GetKind() is the event type combined with the channel, taken from the low four bits of the
// status: 0xA2 becomes KeyAft | 2. Each message uses a different channel so that a mixed-up one
// would show.
TEST_F(MidiRecorder, RecordsEachChannelMessage)
{
    CStream* take = RecordOne({{10, Msg(0xA2, 60, 33)},
                               {20, Msg(0xB3, 7, 100)},
                               {30, Msg(0xD4, 55)},
                               {40, Msg(0xE5, 0x12, 0x34)}},
                              100);
    ASSERT_NE(take, nullptr);
    auto events = EventsOf(take);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].GetKind(), CEvent::KeyAft | 2);
    EXPECT_EQ(events[0].GetData1(), 60);
    EXPECT_EQ(events[0].GetData2(), 33);
    EXPECT_EQ(events[1].GetKind(), CEvent::Control | 3);
    EXPECT_EQ(events[1].GetData1(), 7);
    EXPECT_EQ(events[1].GetData2(), 100);
    EXPECT_EQ(events[2].GetKind(), CEvent::ChanAft | 4);
    EXPECT_EQ(events[2].GetValue(), 55);
    EXPECT_EQ(events[3].GetKind(), CEvent::Wheel | 5);
    // The wheel message carries its low seven bits first: 18 + 128 * 52 = 6674.
    EXPECT_EQ(events[3].GetWheelValue(), 0x12 + 128 * 0x34);
    EXPECT_EQ(events[3].GetTime(), 40);
}

// Seven messages become two events. Controllers 101 and 100 select the parameter, and 6 and 38
// give its value, 2 * 128 + 0 = 256. Controllers 0 and 32 give the bank, 1 * 128 + 2 = 130, which
// is held until the program change arrives.
TEST_F(MidiRecorder, ComposesParameterAndPatchEvents)
{
    CStream* take = RecordOne({{0, Msg(0xB0, 101, 0)},
                               {1, Msg(0xB0, 100, 0)},
                               {2, Msg(0xB0, 6, 2)},
                               {3, Msg(0xB0, 38, 0)},
                               {100, Msg(0xB1, 0, 1)},
                               {110, Msg(0xB1, 32, 2)},
                               {120, Msg(0xC1, 5)}},
                              200);
    ASSERT_NE(take, nullptr);
    auto events = EventsOf(take);
    ASSERT_EQ(events.size(), 2u);
    // Starts at -1 so that the 0 expected below can only come from GetParamValue writing it.
    int coarse = -1;
    EXPECT_EQ(events[0].GetType(), CEvent::Rpn);
    EXPECT_EQ(events[0].GetParamNumber(), 0);
    EXPECT_EQ(events[0].GetParamValue(&coarse), 256);
    EXPECT_EQ(coarse, 0);
    EXPECT_EQ(events[1].GetKind(), CEvent::Patch | 1);
    EXPECT_EQ(events[1].GetPatch(), 5);
    EXPECT_EQ(events[1].GetBank(), 130);
    EXPECT_EQ(events[1].GetBankMethod(), 0);
    // The patch event takes the tick of the program change, not those of the bank controllers at
    // 100 and 110.
    EXPECT_EQ(events[1].GetTime(), 120);
}

// OnLoopWrap closes a take that holds events and moves on to the one prepared for the next pass;
// PrepareNextTake then supplies another. A take with no events is not closed but carried over, so
// an empty pass leaves nothing behind.
TEST_F(MidiRecorder, MakesOneTakePerLoopPassThatHoldsEvents)
{
    ASSERT_TRUE(recorder->StartRecording(song));
    recorder->RecordShortMsg(10, Msg(0x90, 60, 90));   // held into the wrap
    recorder->OnLoopWrap(480);
    ASSERT_TRUE(recorder->PrepareNextTake(song));
    recorder->RecordShortMsg(20, Msg(0x90, 62, 90));
    recorder->RecordShortMsg(30, Msg(0x80, 62, 0));
    recorder->OnLoopWrap(480);
    ASSERT_TRUE(recorder->PrepareNextTake(song));
    recorder->OnLoopWrap(480);   // an empty take goes on into the new pass, counted as recorded there
    EXPECT_EQ(recorder->GetLoopPassCount(), 3);
    CStream* current = nullptr;
    ASSERT_TRUE(recorder->GetCurrentTake(current));
    // Passes count from 0, so three wraps put the open take in pass 3.
    EXPECT_EQ(recorder->GetTakePass(current), 3);
    EXPECT_TRUE(recorder->HasCompletedTakes());
    recorder->StopRecording(song, 100, false);

    auto& finished = recorder->GetFinishedTakes();
    // Only passes 0 and 1 received notes. The take open at the stop was empty and is not among the
    // finished ones.
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_EQ(track->GetStreams().GetCount(), 2);
    auto first = EventsOf(finished[0]);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].GetDuration(), 470);   // closed at the wrap
    auto second = EventsOf(finished[1]);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].GetKey(), 62);
    EXPECT_EQ(second[0].GetDuration(), 10);
    // After the stop the takes belong to the track's list, and the list of streams being recorded,
    // checked below, is empty.
    for (CStream* take : finished)
        EXPECT_TRUE(take->IsListed());
    CCritSecLock lock(streams.Lock());
    EXPECT_EQ(streams.GetCount(), 0);
}

// Discarding at the stop drops only the open take with note 61. The take with note 60 was
// completed by the wrap and is kept.
TEST_F(MidiRecorder, DiscardKeepsEarlierPasses)
{
    ASSERT_TRUE(recorder->StartRecording(song));
    recorder->RecordShortMsg(10, Msg(0x90, 60, 90));
    recorder->OnLoopWrap(480);
    recorder->RecordShortMsg(20, Msg(0x90, 61, 90));
    recorder->StopRecording(song, 100, true);
    auto& finished = recorder->GetFinishedTakes();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(EventsOf(finished[0])[0].GetKey(), 60);
}

// Here the discard comes during recording and hits the take that the wrap completed. The open take
// is untouched, so note 61 is recorded and is the only one to finish.
TEST_F(MidiRecorder, DiscardLastTakeDropsTheCompletedOne)
{
    ASSERT_TRUE(recorder->StartRecording(song));
    recorder->RecordShortMsg(10, Msg(0x90, 60, 90));
    recorder->OnLoopWrap(480);
    recorder->DiscardLastTake();
    EXPECT_FALSE(recorder->HasCompletedTakes());
    recorder->RecordShortMsg(20, Msg(0x90, 61, 90));
    recorder->StopRecording(song, 100, false);
    ASSERT_EQ(recorder->GetFinishedTakes().size(), 1u);
    EXPECT_EQ(EventsOf(recorder->GetFinishedTakes()[0])[0].GetKey(), 61);
}

TEST_F(MidiRecorder, DeletesTheTrackItCreatedWhenNothingCame)
{
    // The song has no track 5, so StartRecording has to create it; that makes it the recorder's to
    // remove again if nothing arrives.
    recorder->SetRecordTrackNumber(5);
    ASSERT_TRUE(recorder->StartRecording(song));
    ASSERT_NE(song->GetTrack(5), nullptr);
    recorder->StopRecording(song, 100, false);
    EXPECT_EQ(song->GetTrack(5), nullptr);

    // A track that was there stays, and one that received something stays too.
    recorder->SetRecordTrackNumber(0);
    ASSERT_TRUE(recorder->StartRecording(song));
    recorder->StopRecording(song, 100, false);
    EXPECT_NE(song->GetTrack(0), nullptr);
    recorder->SetRecordTrackNumber(6);
    ASSERT_TRUE(recorder->StartRecording(song));
    // Velocity 1 is the smallest that still counts as a note-on; 0 would be a note-off and leave
    // the take empty.
    recorder->RecordShortMsg(1, Msg(0x90, 60, 1));
    recorder->StopRecording(song, 100, false);
    ASSERT_NE(song->GetTrack(6), nullptr);
    EXPECT_EQ(song->GetTrack(6)->GetStreams().GetCount(), 1);
}

// The completed take stays on the track it was recorded on, and what follows goes to the new
// track, which ChangeRecordTrack creates because the song has only track 0. The count of 1 on the
// old track shows that the empty take open at the change did not stay there.
TEST_F(MidiRecorder, ChangesRecordTrackMidway)
{
    ASSERT_TRUE(recorder->StartRecording(song));
    recorder->RecordShortMsg(10, Msg(0x90, 60, 90));
    recorder->OnLoopWrap(480);
    ASSERT_TRUE(recorder->ChangeRecordTrack(song, 3));
    recorder->RecordShortMsg(20, Msg(0x90, 61, 90));
    recorder->StopRecording(song, 100, false);
    ASSERT_EQ(track->GetStreams().GetCount(), 1);
    ASSERT_NE(song->GetTrack(3), nullptr);
    ASSERT_EQ(song->GetTrack(3)->GetStreams().GetCount(), 1);
    EXPECT_EQ(EventsOf(song->GetTrack(3)->GetStreams()[0])[0].GetKey(), 61);
}

TEST_F(MidiRecorder, PausedStartAndStopDoNothing)
{
    recorder->PauseRecording();
    // While paused, starting reports success but opens no take, so the return value alone does not
    // tell whether recording is running.
    EXPECT_TRUE(recorder->StartRecording(song));
    CStream* take = nullptr;
    EXPECT_FALSE(recorder->GetCurrentTake(take));
    recorder->ResumeRecording();
    ASSERT_TRUE(recorder->StartRecording(song));
    recorder->RecordShortMsg(10, Msg(0x90, 60, 90));
    recorder->PauseRecording();
    recorder->StopRecording(song, 100, false);
    // The stop was ignored because of the pause, so the take with its note is still open. The stop
    // after resuming finishes it.
    EXPECT_TRUE(recorder->GetCurrentTake(take));
    recorder->ResumeRecording();
    recorder->StopRecording(song, 100, false);
    EXPECT_EQ(recorder->GetFinishedTakes().size(), 1u);
}

TEST_F(MidiRecorder, KeepsSystemExclusiveWhole)
{
    // Short messages become events; a message too long for one becomes a bank of its own.
    std::vector<uint8_t> shortMsg = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    // The filler is below 0x80, as data bytes inside a system-exclusive message must be; a higher
    // value would read as a status byte.
    std::vector<uint8_t> longMsg(3000, 0x11);
    longMsg.front() = 0xF0;
    longMsg.back() = 0xF7;
    ASSERT_TRUE(recorder->StartRecording(song));
    recorder->RecordSysx(10, shortMsg.data(), static_cast<int>(shortMsg.size()));
    recorder->RecordSysx(20, longMsg.data(), static_cast<int>(longMsg.size()));
    // A note after the long message checks that recording goes on normally and that the order is
    // kept.
    recorder->RecordShortMsg(30, Msg(0x90, 60, 90));
    recorder->StopRecording(song, 100, false);
    ASSERT_EQ(recorder->GetFinishedTakes().size(), 1u);
    auto events = EventsOf(recorder->GetFinishedTakes()[0]);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].GetType(), CEvent::SysxData);
    EXPECT_EQ(std::vector<uint8_t>(events[0].GetSysxData(), events[0].GetSysxData() + events[0].GetSysxLength()),
              shortMsg);
    EXPECT_EQ(events[1].GetType(), CEvent::SysxBank);
    EXPECT_EQ(events[1].GetTime(), 20);
    CSysxBank* bank = nullptr;
    // The event holds only the bank's number; the bytes live in the song's bank list and are
    // looked up there.
    ASSERT_TRUE(song->GetSysxBanks().Lookup(events[1].GetData1(), bank));
    ASSERT_EQ(bank->GetLength(), 3000);
    EXPECT_EQ(std::vector<uint8_t>(bank->GetData(), bank->GetData() + 3000), longMsg);
    EXPECT_EQ(events[2].GetType(), CEvent::Note);
}

// ReadTake lets a view follow a take while it grows. It copies the events from a given index on
// and reports how far the take is settled, meaning that no event before that index can still
// change. The view keeps those and reads again from there.
TEST_F(MidiRecorder, ReadTakeCopiesTheTakeAndSettlesBeforeTheFirstHeldNote)
{
    SRecordingSnapshot snap;
    EXPECT_FALSE(recorder->ReadTake(0, snap));
    const uint8_t sysx[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    ASSERT_TRUE(recorder->StartRecording(song));
    recorder->RecordShortMsg(10, Msg(0x90, 60, 90));
    recorder->RecordShortMsg(20, Msg(0x91, 62, 80));   // held
    recorder->RecordShortMsg(30, Msg(0x80, 60, 0));
    recorder->RecordSysx(35, sysx, 6);                 // a payload kind: left out of the copy
    recorder->RecordShortMsg(40, Msg(0xB0, 7, 100));
    ASSERT_TRUE(recorder->ReadTake(0, snap));
    CStream* take = nullptr;
    ASSERT_TRUE(recorder->GetCurrentTake(take));
    EXPECT_EQ(snap.take, take);
    EXPECT_EQ(snap.track, 0);
    // The count covers the whole take: two notes, the system-exclusive message and the controller.
    // The note-off for key 60 only completed event 0.
    EXPECT_EQ(snap.eventCount, 4);
    // Event 0 has its duration, but event 1 is still held. Settling stops at the first held note,
    // although the events after it are complete.
    EXPECT_EQ(snap.settled, 1);
    // The index is the position in the take, not in the copy, so it jumps from 1 to 3 where the
    // payload event is left out. Key and duration are compared for notes only.
    struct Want {
        int index, type, time, key, duration;
    };
    auto check = [&](const std::vector<Want>& want) {
        // Inside the lambda a fatal assertion leaves only the lambda, which is enough to keep the
        // loop from reading past the end.
        ASSERT_EQ(snap.events.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            const CEvent& e = snap.events[i].event;
            EXPECT_EQ(snap.events[i].index, want[i].index);
            EXPECT_EQ(e.GetType(), want[i].type);
            EXPECT_EQ(e.GetTime(), want[i].time);
            if (want[i].type == CEvent::Note) {
                EXPECT_EQ(e.GetKey(), want[i].key);
                EXPECT_EQ(e.GetDuration(), want[i].duration);
            }
        }
    };
    // A held note is copied with duration 0xFFFF until its end is known; the ended one has 30 - 10
    // = 20.
    check({{0, CEvent::Note, 10, 60, 20}, {1, CEvent::Note, 20, 62, 0xFFFF}, {3, CEvent::Control, 40, 0, 0}});

    // Read on from the settled index once the held note ends: nothing is held any more.
    recorder->RecordShortMsg(50, Msg(0x81, 62, 0));
    ASSERT_TRUE(recorder->ReadTake(snap.settled, snap));
    // With no note held, the settled index equals the event count, so the next read would start at
    // the end.
    EXPECT_EQ(snap.settled, 4);
    check({{1, CEvent::Note, 20, 62, 30}, {3, CEvent::Control, 40, 0, 0}});

    // A loop pass moves to another take, which a reader sees by its identity.
    recorder->OnLoopWrap(60);
    ASSERT_TRUE(recorder->PrepareNextTake(song));
    recorder->RecordShortMsg(70, Msg(0x90, 64, 90));
    ASSERT_TRUE(recorder->ReadTake(0, snap));
    EXPECT_NE(snap.take, take);
    check({{0, CEvent::Note, 70, 64, 0xFFFF}});
    recorder->StopRecording(song, 100, false);
    // Without an open take the read fails and also clears the snapshot, so a view cannot go on
    // using the old take's pointer or events.
    EXPECT_FALSE(recorder->ReadTake(0, snap));
    EXPECT_EQ(snap.take, nullptr);
    EXPECT_TRUE(snap.events.empty());
}

TEST_F(MidiRecorder, TakeIsNeverFreedWhileTheInputThreadAppends)
{
    // The input thread appends while the user-interface thread discards and prepares takes; a
    // take destroyed under an append shows as a use after free under the sanitizer.
    ASSERT_TRUE(recorder->StartRecording(song));
    std::atomic<bool> done{false};
    std::thread input([&] {
        int32_t tick = 0;
        while (!done.load()) {
            recorder->RecordShortMsg(tick, Msg(0x90, tick % 128, 90));
            recorder->RecordShortMsg(tick + 1, Msg(0x80, tick % 128, 0));
            // The wrap comes once in 32 notes and one tick after the note-off, so no note is held
            // across it. Ticks keep rising over the wraps, which keeps them in order within each
            // take.
            if (tick % 64 == 0)
                recorder->OnLoopWrap(tick + 2);
            tick += 2;
        }
    });
    // The views' read runs on this thread too: every copy is a time-sorted prefix of a take (none
    // is open when the wraps have used up the takes prepared so far).
    SRecordingSnapshot snap;
    // The result is gathered in a flag and checked once after the join, rather than reported for
    // each of up to 2000 snapshots.
    bool sorted = true;
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(recorder->PrepareNextTake(song));
        recorder->DiscardLastTake();
        if (!recorder->ReadTake(0, snap))
            continue;
        // The copy may be shorter than the take, since payload events are left out, but never
        // longer.
        sorted = sorted && snap.events.size() <= static_cast<size_t>(snap.eventCount);
        for (size_t k = 1; k < snap.events.size(); ++k)
            sorted = sorted && snap.events[k - 1].event.GetTime() <= snap.events[k].event.GetTime();
    }
    done.store(true);
    // The input thread must have ended before the stop, so that nothing is appended to takes being
    // finished and the list can be read below without a lock.
    input.join();
    EXPECT_TRUE(sorted);
    recorder->StopRecording(song, 1 << 20, false);
    for (CStream* take : recorder->GetFinishedTakes())
        EXPECT_GT(take->GetEventCount(), 0);
}

// ---- through the engine on the virtual core --------------------------------------------------

class VirtualRecording : public PlaybackFixture {
protected:
    void SetUp() override
    {
        // Calls the base of PlaybackFixture and skips that class's own SetUp, because the engine
        // has to be opened with an input device in its settings. The inherited TearDown still
        // closes the engine and destroys the song.
        EngineFixture::SetUp();
        WriteIni("[Options]\nCore=virtual\nSendLocalOff=0\nPumpDataMsec=500\n"
                 "[MIDI Output Devices]\n0=virtual:out_a\n[MIDI Input Devices]\n0=virtual:in_a\n");
        ASSERT_EQ(engine->Open("virtual"), 0);
        CMidiFxHost::Install();
        song = CSeq::Create();
        ASSERT_NE(song, nullptr);
        CSeq::RecordFilter all;
        // With each bit set, the song's filter lets through events of any kind.
        all.kindMask = 0xFFFFFFFFu;
        song->SetRecordFilter(all);
        ASSERT_TRUE(engine->SetPlaySong(song));
    }
    // The tick that the tempo map gives for a frame after the start frame.
    int32_t TickOf(int64_t frame) const
    {
        // The start frame is subtracted first, so the result counts from where playback began.
        // Half a second after it, the map is asked for 24000 samples at 48000 per second.
        return song->GetTempoMap()->SamplesToTicks(static_cast<int>(frame - start), 48000);
    }
    void RunFrames(int64_t frames)
    {
        // Runs whole periods, so it can pass the requested frame by up to one period less a frame.
        // In each period the clock moves first, then playback is pumped, then the input that has
        // arrived is drained, and the idle step comes last.
        for (int64_t done = 0; done < frames; done += Virtual().GetPeriod()) {
            Virtual().Advance(Virtual().GetPeriod());
            engine->PumpPlayback();
            if (CInputThread* input = engine->GetThreads().GetInputThread())
                input->Drain();
            engine->PumpAudio(nullptr);
        }
    }
    // Has to be set before TickOf is given an absolute frame. The virtual clock moves only when
    // advanced, so the frame read just before Record is the one recording starts on.
    int64_t start = 0;
};

TEST_F(VirtualRecording, RecordsInputOnTheTickOfItsFrame)
{
    start = Virtual().GetFrame();
    ASSERT_TRUE(engine->Record(nullptr, nullptr, nullptr));
    const int64_t frames[] = {1000, 7000, 12345, 24000, 30001};
    Virtual().Inject(0, start + frames[0], {0x90, 60, 100});
    Virtual().Inject(0, start + frames[1], {0x80, 60, 0});
    Virtual().Inject(0, start + frames[2], {0xB0, 7, 90});
    Virtual().Inject(0, start + frames[3], {0x91, 62, 80});
    Virtual().Inject(0, start + frames[4], {0x81, 62, 0});
    std::vector<uint8_t> sysx(600, 0x22);
    sysx.front() = 0xF0;
    sysx.back() = 0xF7;
    Virtual().Inject(0, start + 36000, sysx);
    RunFrames(48000);
    ASSERT_TRUE(engine->Stop(nullptr, false));

    auto& finished = engine->GetRecorder().GetFinishedTakes();
    ASSERT_EQ(finished.size(), 1u);
    auto events = EventsOf(finished[0]);
    // Two note pairs make two events, and the controller and the long message make one each.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_NEAR(events[0].GetTime(), TickOf(start + frames[0]), 1);
    // The duration is the difference of two ticks that are each converted from a frame, hence the
    // tolerance of one tick.
    EXPECT_NEAR(events[0].GetDuration(), TickOf(start + frames[1]) - TickOf(start + frames[0]), 1);
    EXPECT_NEAR(events[1].GetTime(), TickOf(start + frames[2]), 1);
    EXPECT_EQ(events[2].GetKind(), CEvent::Note | 1);
    EXPECT_NEAR(events[2].GetTime(), TickOf(start + frames[3]), 1);
    EXPECT_NEAR(events[2].GetDuration(), TickOf(start + frames[4]) - TickOf(start + frames[3]), 1);
    // 600 bytes reach the program in three buffers and are recorded as one message.
    EXPECT_EQ(events[3].GetType(), CEvent::SysxBank);
    CSysxBank* bank = nullptr;
    ASSERT_TRUE(song->GetSysxBanks().Lookup(events[3].GetData1(), bank));
    EXPECT_EQ(std::vector<uint8_t>(bank->GetData(), bank->GetData() + bank->GetLength()), sysx);
    // SetUp creates no track here, so recording made track 0 itself.
    ASSERT_NE(song->GetTrack(0), nullptr);
    EXPECT_EQ(song->GetTrack(0)->GetStreams().GetCount(), 1);
}

TEST_F(VirtualRecording, PunchKeepsOnlyWhatLiesInside)
{
    start = Virtual().GetFrame();
    int32_t in = TickOf(start + 24000), out = TickOf(start + 48000);
    engine->GetRecorder().SetPunch(true, in, out);   // from 0.5 s to 1 s
    ASSERT_TRUE(engine->Record(nullptr, nullptr, nullptr));
    Virtual().Inject(0, start + 12000, {0x90, 60, 100});   // before
    Virtual().Inject(0, start + 30000, {0x90, 61, 100});   // inside, held past the punch out
    Virtual().Inject(0, start + 60000, {0x90, 62, 100});   // after
    // Runs past frame 60000, so the third note arrives while recording is still on and is left out
    // because of the punch range, not the stop.
    RunFrames(72000);
    ASSERT_TRUE(engine->Stop(nullptr, false));
    engine->GetRecorder().SetPunch(false, 0, 0);
    auto& finished = engine->GetRecorder().GetFinishedTakes();
    ASSERT_EQ(finished.size(), 1u);
    auto events = EventsOf(finished[0]);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].GetKey(), 61);
    // An exact comparison is possible because the held note is cut at the punch-out tick itself,
    // not at a tick worked out from an input frame.
    EXPECT_EQ(events[0].GetTime() + events[0].GetDuration(), out);
}

TEST_F(VirtualRecording, LoopRecordingMakesOneTakePerPass)
{
    AddTempo(0, 9000);
    CSeq::Loop loop;
    loop.stopAtEnd = 1;
    loop.loopContinuously = 1;
    loop.start = 0;
    // TickOf subtracts the same start that is added here, so the length is right even though start
    // is only set below.
    loop.end = TickOf(start + 48000);   // one second
    song->SetLoop(loop);
    start = Virtual().GetFrame();
    ASSERT_TRUE(engine->Record(nullptr, nullptr, nullptr));
    // The note-ons fall on frames 4800, 52800 and 100800 after the start, one in each pass; a key
    // of its own identifies the pass.
    for (int pass = 0; pass < 3; ++pass) {
        Virtual().Inject(0, start + pass * 48000 + 4800, {0x90, static_cast<uint8_t>(60 + pass), 100});
        Virtual().Inject(0, start + pass * 48000 + 9600, {0x80, static_cast<uint8_t>(60 + pass), 0});
    }
    // Stops at 139200 frames, before the third wrap at 144000. Two takes are closed by wraps and
    // the third by the stop.
    RunFrames(3 * 48000 - 4800);
    ASSERT_TRUE(engine->Stop(nullptr, false));
    auto& finished = engine->GetRecorder().GetFinishedTakes();
    ASSERT_EQ(finished.size(), 3u);
    for (int pass = 0; pass < 3; ++pass) {
        auto events = EventsOf(finished[static_cast<size_t>(pass)]);
        ASSERT_EQ(events.size(), 1u) << pass;
        EXPECT_EQ(events[0].GetKey(), 60 + pass);
        // Times in a take count from the song position, which returns to 0 at each wrap, so the
        // note has the same tick in each pass.
        EXPECT_NEAR(events[0].GetTime(), TickOf(start + 4800), 1);
        EXPECT_NEAR(events[0].GetDuration(), TickOf(start + 9600) - TickOf(start + 4800), 1);
    }
}

}  // namespace
