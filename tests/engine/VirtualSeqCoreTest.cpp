// The sequencer core on its manual clock: immediate sending, frame-exact blocks, track state,
// loops, input timestamps, echo, system-exclusive input, count-in and sync output.
#include "engine/core/VirtualSeqCore.h"

#include "SeqTestKit.h"
#include "platform/sys/SysClock.h"
#include "platform/sys/SysEvent.h"

#include <gtest/gtest.h>

using seqtest::BlockFeeder;
using seqtest::Note;
using seqtest::Short;
using seqtest::TempoRef;
using Bytes = std::vector<uint8_t>;

namespace {

class VirtualCore : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(core.Seq16Open(nullptr, nullptr, &playData, &input), 0);
        ASSERT_EQ(core.Seq16MidiOutOpen(&out, 0), 0);
        ASSERT_EQ(core.Seq16MidiInOpen(&in, 0), 0);
        ASSERT_EQ(core.Seq16MidiInStart(in), 0);
        control = static_cast<SeqPlayControl*>(core.Seq16MapBlock(core.Seq16GetPlayControl(), 24, 1));
        queue = static_cast<SeqMidiInQueue*>(core.Seq16MapBlock(core.Seq16GetMidiInQueue(), 32772, 1));
        ASSERT_NE(control, nullptr);
        ASSERT_NE(queue, nullptr);
    }

    // Starts playback of the entries at tick `from` with the reference tempo map.
    void Play(BlockFeeder& feeder, const TempoRef& ref, int32_t from = 0)
    {
        core.Seq16SetTimebase(ref.ppq);
        core.Seq16SetTempo(ref.TempoAt(from));
        core.Seq16SetSeekTime(ref.Time(from));
        feeder.Seek(from);
        core.Seq16Start(from);
    }
    // Advances the clock, pumping the blocks as the play thread would.
    void Run(BlockFeeder& feeder, int64_t frames)
    {
        for (int64_t done = 0; done < frames; done += core.GetPeriod()) {
            feeder.Pump();
            core.Advance(core.GetPeriod());
        }
    }
    std::vector<SeqMidiInQueue::Entry> Drain()
    {
        std::vector<SeqMidiInQueue::Entry> out;
        while (queue->readIndex != queue->writeIndex) {
            out.push_back(queue->entries[queue->readIndex]);
            queue->readIndex = static_cast<int16_t>((queue->readIndex + 1) % SeqMidiInQueue::Capacity);
        }
        return out;
    }

    CSysEvent playData, input;
    CVirtualSeqCore core;
    uint32_t out = 0, in = 0;
    SeqPlayControl* control = nullptr;
    SeqMidiInQueue* queue = nullptr;
};

TEST_F(VirtualCore, ListsDevicesAndRefusesBadIds)
{
    EXPECT_EQ(core.GetMidiOutDevCount(), 2);
    EXPECT_EQ(core.GetMidiInDevName(1), "virtual:in_b");
    EXPECT_EQ(core.GetMidiOutDevName(7), "");
    uint32_t h = 0;
    EXPECT_EQ(core.Seq16MidiOutOpen(&h, 2), seqBadDevice);
    EXPECT_EQ(core.Seq16MidiOutOpen(&h, -1), seqBadDevice);
    EXPECT_EQ(core.Seq16MidiOutOpen(nullptr, 1), seqBadDevice);
    core.SetDeviceBroken(1, true);
    EXPECT_EQ(core.Seq16MidiOutOpen(&h, 1), seqFailed);
    EXPECT_EQ(core.Seq16MidiOutShortMsg(0, 0x90), seqBadHandle);
    EXPECT_EQ(core.Seq16MidiOutShortMsg(out + 5, 0x90), seqBadHandle);
    EXPECT_EQ(core.Seq16MidiOutLongMsg(out, nullptr, 4), seqBadParameter);
    EXPECT_EQ(core.Seq16MidiOutCachePatches(out, 0, nullptr, 0), seqNotSupported);
    EXPECT_EQ(core.Seq16MidiInStart(out), seqBadHandle);  // an output's handle is no input's
}

TEST_F(VirtualCore, ImmediateMessagesGoOutByteForByteInOrder)
{
    ASSERT_EQ(core.Seq16MidiOutShortMsg(out, 0x407F90), 0);        // note on
    ASSERT_EQ(core.Seq16MidiOutShortMsg(out, 0x0005C3), 0);        // program change: two bytes
    const uint8_t sysx[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    ASSERT_EQ(core.Seq16MidiOutLongMsg(out, sysx, sizeof sysx), 0);
    ASSERT_EQ(core.Seq16MidiOutShortMsg(out, 0x00F8), 0);          // one-byte real-time
    core.Advance(256);
    auto got = core.TakeCaptured(0);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].bytes, (Bytes{0x90, 0x7F, 0x40}));
    EXPECT_EQ(got[1].bytes, (Bytes{0xC3, 0x05}));
    EXPECT_EQ(got[2].bytes, Bytes(sysx, sysx + 6));
    EXPECT_EQ(got[3].bytes, Bytes{0xF8});
    for (auto& c : got)
        EXPECT_EQ(c.frame, 0);

    // A closed port takes nothing more.
    ASSERT_EQ(core.Seq16MidiOutClose(out), 0);
    EXPECT_NE(core.Seq16MidiOutShortMsg(out, 0x407F90), 0);
    EXPECT_NE(core.Seq16MidiOutClose(out), 0);
}

TEST_F(VirtualCore, ALongMessageAndAShortSystemExclusiveInOneCycleBothArriveWhole)
{
    Bytes big(401, 0x11);
    big.front() = 0xF0;
    big.back() = 0xF7;
    const uint8_t small[] = {0xF0, 0x01, 0xF7};
    ASSERT_EQ(core.Seq16MidiOutLongMsg(out, big.data(), static_cast<uint32_t>(big.size())), 0);
    ASSERT_EQ(core.Seq16MidiOutLongMsg(out, small, sizeof small), 0);
    ASSERT_EQ(core.Seq16MidiOutShortMsg(out, 0x407F90), 0);
    core.Advance(256);
    auto got = core.TakeCaptured(0);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].bytes, big);
    EXPECT_EQ(got[1].bytes, Bytes(small, small + 3));
    EXPECT_EQ(got[2].bytes, (Bytes{0x90, 0x7F, 0x40}));
}

TEST_F(VirtualCore, BlocksPlayEveryEventOnItsFrameUnderTempoChanges)
{
    TempoRef ref;
    ref.changes = {{0, 12000}, {500, 9037}, {1200, 17750}, {1201, 6000}};
    std::vector<SeqBlockEntry> entries = ref.TempoEntries();
    std::vector<int32_t> ticks;
    for (int32_t t = 0; t < 2400; t += 37) {
        entries.push_back(Note(t, out, 1, 60, 100, 0));
        ticks.push_back(t);
    }
    BlockFeeder feeder(core, entries, 2400, 240);
    core.Advance(1000);  // start somewhere other than frame 0
    Play(feeder, ref);
    Run(feeder, 48000 * 4);
    auto got = core.TakeCaptured(0);
    std::vector<int64_t> ons;
    for (auto& c : got)
        if (c.bytes[0] == 0x91)
            ons.push_back(c.frame);
    ASSERT_EQ(ons.size(), ticks.size());
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_EQ(ons[i] - ons[0], ref.Samples(ticks[i]) - ref.Samples(0)) << "tick " << ticks[i];
    EXPECT_EQ(ons[0], 1024);  // the first cycle after the start command
    EXPECT_NE(core.Seq16IsOutputDone(), 0);
}

// The end of a song counts from the cycle that sent its last note-off: the output is not done
// while the note sounds, and the time it became done was taken in that cycle.
TEST_F(VirtualCore, OutputDoneTimeIsTheCycleOfTheLastNoteOff)
{
    TempoRef ref;
    std::vector<SeqBlockEntry> entries = ref.TempoEntries();
    entries.push_back(Note(0, out, 0, 60, 100, 240));
    BlockFeeder feeder(core, entries, 480, 240);
    Play(feeder, ref);
    bool offSeen = false;
    for (int cycle = 0; cycle < 200 && !offSeen; ++cycle) {
        const int64_t before = GetPreciseCount();
        feeder.Pump();
        core.Advance(core.GetPeriod());
        const int64_t after = GetPreciseCount();
        for (const auto& c : core.TakeCaptured(0))
            offSeen = offSeen || c.bytes[0] == 0x80;
        if (!offSeen) {
            EXPECT_EQ(core.Seq16IsOutputDone(), 0) << "cycle " << cycle;
            continue;
        }
        EXPECT_NE(core.Seq16IsOutputDone(), 0);
        EXPECT_GE(core.Seq16GetOutputDoneTime(), before);
        EXPECT_LE(core.Seq16GetOutputDoneTime(), after);
    }
    ASSERT_TRUE(offSeen);
    // Later cycles keep the time; a new start clears it.
    const int64_t done = core.Seq16GetOutputDoneTime();
    Run(feeder, 4 * core.GetPeriod());
    EXPECT_EQ(core.Seq16GetOutputDoneTime(), done);
    core.Seq16Stop();
    core.Advance(core.GetPeriod());
    Play(feeder, ref);
    EXPECT_EQ(core.Seq16GetOutputDoneTime(), 0);
}

TEST_F(VirtualCore, StartInsideTheSongKeepsTheTempoMapFrames)
{
    TempoRef ref;
    ref.ppq = 96;
    ref.changes = {{0, 13333}, {100, 7771}};
    std::vector<SeqBlockEntry> entries = ref.TempoEntries();
    for (int32_t t = 0; t < 600; t += 5)
        entries.push_back(Note(t, out, 0, 50, 90, 0));
    BlockFeeder feeder(core, entries, 600, 96);
    Play(feeder, ref, 150);
    Run(feeder, 48000 * 4);
    auto got = core.TakeCaptured(0);
    ASSERT_FALSE(got.empty());
    int64_t f0 = got[0].frame;
    int32_t t = 150;
    for (auto& c : got) {
        if (c.bytes[0] != 0x90)
            continue;
        EXPECT_EQ(c.frame - f0, ref.Samples(t) - ref.Samples(150)) << "tick " << t;
        t += 5;
    }
    EXPECT_EQ(t, 600);
}

TEST_F(VirtualCore, NotesEndAfterTheirDurationAndTrackStateApplies)
{
    TempoRef ref;
    core.Seq16SetTrackState(1, 0, 10, 40);
    core.Seq16SetTrackState(2, 1, 0, 0);
    core.Seq16SetTrackState(3, 0, -10, -120);
    std::vector<SeqBlockEntry> entries = {
        Note(0, out, 0, 60, 100, 120),        // plain, released at tick 120
        Note(10, out, 0, 120, 100, 10, 1),    // key 130 keeps its pitch class: 118; velocity 127
        Note(20, out, 0, 64, 100, 10, 2),     // silenced track
        Note(30, out, 0, 3, 0, 10, 3),        // velocity 0 stays 0 and needs no release
        Note(40, out, 0, 3, 50, 10, 3),       // key 5, velocity 1
    };
    BlockFeeder feeder(core, entries, 480, 480);
    Play(feeder, ref);
    Run(feeder, 48000);
    auto got = core.TakeCaptured(0);
    std::vector<Bytes> msgs;
    std::vector<int64_t> frames;
    for (auto& c : got) {
        msgs.push_back(c.bytes);
        frames.push_back(c.frame - got[0].frame);
    }
    std::vector<Bytes> want = {{0x90, 60, 100}, {0x90, 118, 127}, {0x80, 118, 0}, {0x90, 5, 0},
                               {0x90, 5, 1},    {0x80, 5, 0},     {0x80, 60, 0}};
    EXPECT_EQ(msgs, want);
    std::vector<int64_t> wantFrames = {0, ref.Samples(10), ref.Samples(20), ref.Samples(30),
                                       ref.Samples(40), ref.Samples(50), ref.Samples(120)};
    EXPECT_EQ(frames, wantFrames);
}

// A console control held on a track keeps that track's own events of the controller (any channel)
// from playing until it is released; other tracks and controllers play.
TEST_F(VirtualCore, HeldLiveControllerSkipsTheTracksOwnEvents)
{
    TempoRef ref;
    core.Seq16LiveController(1, 1, 0, 7);
    std::vector<SeqBlockEntry> entries = {
        Short(0, out, 0x0107B0, 1),   // held: skipped
        Short(0, out, 0x0207B5, 1),   // held on another channel: skipped
        Short(0, out, 0x030AB0, 1),   // pan plays
        Short(0, out, 0x0407B0, 2),   // another track plays
    };
    BlockFeeder feeder(core, entries, 480, 480);
    Play(feeder, ref);
    Run(feeder, 4800);
    std::vector<Bytes> msgs;
    for (auto& c : core.TakeCaptured(0))
        msgs.push_back(c.bytes);
    EXPECT_EQ(msgs, (std::vector<Bytes>{{0xB0, 10, 3}, {0xB0, 7, 4}}));
}

TEST_F(VirtualCore, RpnAndNrpnEntriesExpandToFourControllers)
{
    TempoRef ref;
    std::vector<SeqBlockEntry> entries = {
        {0, (SEQ_ENTRY_RPN << 28) | (2u << 16) | 0x0203, 0, out, 0x0102},
        {5, (SEQ_ENTRY_NRPN << 28) | (15u << 16) | 0x3FFF, 0, out, 136},
    };
    BlockFeeder feeder(core, entries, 480, 480);
    Play(feeder, ref);
    Run(feeder, 12000);
    std::vector<Bytes> msgs;
    for (auto& c : core.TakeCaptured(0))
        msgs.push_back(c.bytes);
    std::vector<Bytes> want = {{0xB2, 101, 2}, {0xB2, 100, 2}, {0xB2, 6, 4}, {0xB2, 38, 3},
                               {0xBF, 99, 1},  {0xBF, 98, 8},  {0xBF, 6, 127}, {0xBF, 38, 127}};
    EXPECT_EQ(msgs, want);
}

TEST_F(VirtualCore, LoopJumpsAtTheThruTickAndReportsThePass)
{
    // Block 1 ends at the loop's thru tick 240; block 2 restarts at the from tick 120.
    TempoRef ref;
    auto* a = static_cast<SeqOutputBlock*>(core.Seq16MapBlock(control->blockA, 65524, 1));
    auto* b = static_cast<SeqOutputBlock*>(core.Seq16MapBlock(control->blockB, 65524, 1));
    a->fromTick = 0; a->toTick = 240; a->seek = 1; a->loopEnd = 1; a->count = 2;
    a->entries[0] = Note(0, out, 0, 60, 100, 400);   // held across the loop end
    a->entries[1] = Note(200, out, 0, 62, 100, 10);
    a->ready = 1;
    b->fromTick = 120; b->toTick = 240; b->loopRestart = 1; b->loopEnd = 1; b->count = 1;
    b->entries[0] = Note(130, out, 0, 64, 100, 10);
    b->ready = 1;
    control->selector = 1;
    core.Seq16SetTimebase(ref.ppq);
    core.Seq16SetTempo(12000);
    core.Seq16SetSeekTime(0);
    core.Seq16SetLoop(1, 120, 240);
    core.Seq16Start(0);
    core.Advance(48000);
    auto got = core.TakeCaptured(0);
    ASSERT_GE(got.size(), 5u);
    int64_t f0 = got[0].frame;
    int64_t thru = ref.Samples(240);
    EXPECT_EQ(got[1].bytes, (Bytes{0x90, 62, 100}));
    EXPECT_EQ(got[1].frame - f0, ref.Samples(200));
    EXPECT_EQ(got[2].bytes, (Bytes{0x80, 62, 0}));
    // At the loop point every sounding note ends, then the second pass plays from tick 120.
    EXPECT_EQ(got[3].bytes, (Bytes{0x80, 60, 0}));
    EXPECT_EQ(got[3].frame - f0, thru);
    EXPECT_EQ(got[4].bytes, (Bytes{0x90, 64, 100}));
    EXPECT_EQ(got[4].frame - f0, thru + ref.Samples(130) - ref.Samples(120));
    auto pass = Drain();
    ASSERT_FALSE(pass.empty());
    EXPECT_EQ(pass[0].message, SEQ_INPUT_LOOP_PASS);
    EXPECT_EQ(pass[0].time, 120);
    EXPECT_EQ(control->selector, 2);  // block A went back to the program
    EXPECT_EQ(a->ready, 0);
}

TEST_F(VirtualCore, InputGetsTicksOfItsFrameAndEchoes)
{
    TempoRef ref;
    ref.changes = {{0, 12000}, {480, 6000}};
    BlockFeeder feeder(core, ref.TempoEntries(), 100000, 480);
    core.Seq16SetEcho(1, out, 5, 12, 0, 0, 0xFFFFFFFF);
    core.Advance(512);
    Play(feeder, ref);
    const int64_t f0 = 512;  // the cycle that took the start command
    struct Case { int64_t tick; Bytes msg; };
    std::vector<Case> cases = {{0, {0x90, 60, 100}}, {100, {0xB0, 7, 99}}, {479, {0x80, 60, 0}},
                               {481, {0xE3, 0, 64}}, {1000, {0x91, 40, 1}}};
    for (auto& c : cases)
        core.Inject(0, f0 + ref.Samples(c.tick), c.msg);
    Run(feeder, 48000 * 2);
    auto got = Drain();
    ASSERT_EQ(got.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(got[i].time, cases[i].tick);
        uint32_t word = cases[i].msg[0] | (cases[i].msg[1] << 8) | (cases[i].msg[2] << 16);
        EXPECT_EQ(got[i].message, word);
    }
    // Echo: channel 5, keys up an octave, at the frame the input came.
    auto echo = core.TakeCaptured(0);
    ASSERT_EQ(echo.size(), cases.size());
    EXPECT_EQ(echo[0].bytes, (Bytes{0x95, 72, 100}));
    EXPECT_EQ(echo[0].frame, f0);
    EXPECT_EQ(echo[3].bytes, (Bytes{0xE5, 0, 64}));
    EXPECT_EQ(echo[4].frame, f0 + ref.Samples(1000));
    int32_t key = 0;
    EXPECT_EQ(core.Seq16GetLastNote(&key), 1);
    EXPECT_EQ(key, 40);
    EXPECT_EQ(core.Seq16GetLastNote(&key), 0);
}

TEST_F(VirtualCore, RecordFilterAndEchoMaskKeepWhatTheyAskFor)
{
    core.Seq16SetTime(77);
    core.Seq16SetRecordFilter(0x5B, 1u << 2);              // notes, controllers, patches, wheel; channel 2
    core.Seq16SetEcho(2, out, -1, 0, 0, out, 0xFFFFFFFF);  // echo port is the local-on port: no echo
    core.Inject(0, 10, {0x92, 60, 1});
    core.Inject(0, 11, {0xA2, 60, 1});                     // key aftertouch is filtered
    core.Inject(0, 12, {0x93, 60, 1});                     // channel 3 is filtered
    core.Inject(0, 13, {0xC2, 5});
    core.Inject(0, 14, {0xFE});                            // active sensing never reaches the queue
    core.Inject(0, 15, {0xD2, 5});                         // channel aftertouch is filtered
    core.Inject(0, 16, {0x82, 60, 0});
    core.Advance(256);
    auto got = Drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, 0x013C92u);
    EXPECT_EQ(got[0].time, 77);  // stopped: the now time
    EXPECT_EQ(got[1].message, 0x05C2u);
    EXPECT_EQ(got[2].message, 0x003C82u);
    EXPECT_TRUE(core.GetCaptured(0).empty());
    EXPECT_EQ(core.Seq16GetActivity(1) & 1u, 1u);
    EXPECT_EQ(core.Seq16GetActivity(1), 0u);

    // A stopped input port takes nothing.
    core.Seq16MidiInStop(in);
    core.Inject(0, 300, {0x92, 61, 1});
    core.Advance(256);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(VirtualCore, SystemExclusiveInputFillsBuffersAndEchoes)
{
    ASSERT_EQ(core.Seq16SysxInQueueAlloc(4), 0);
    ASSERT_EQ(core.Seq16SysxInQueueAddBuffers(4, in, 255), 4);
    ASSERT_EQ(core.Seq16SysxOutQueueAddBuffers(2, out, 255), 2);
    Bytes longMsg(300, 0x11);
    longMsg.front() = 0xF0;
    longMsg.back() = 0xF7;
    core.Inject(0, 5, longMsg);
    core.Advance(256);
    auto ready = Drain();
    ASSERT_EQ(ready.size(), 2u);  // split over two buffers
    EXPECT_EQ(ready[0].message, SEQ_INPUT_SYSX_READY);
    uint8_t buf[255];
    ASSERT_EQ(core.Seq16SysxInQueueGetBuffer(buf, 255), 255);
    EXPECT_EQ(buf[0], 0xF0);
    ASSERT_EQ(core.Seq16SysxInQueueGetBuffer(buf, 255), 45);
    EXPECT_EQ(buf[44], 0xF7);
    EXPECT_EQ(core.Seq16SysxInQueueGetBuffer(buf, 255), 0);
    auto echo = core.TakeCaptured(0);
    ASSERT_EQ(echo.size(), 1u);
    EXPECT_EQ(echo[0].bytes, longMsg);

    // Buffers go back after reading; once removed nothing more is taken.
    EXPECT_EQ(core.Seq16SysxInQueueRemove(in), 0);
    core.Inject(0, 300, {0xF0, 1, 0xF7});
    core.Advance(256);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(core.Seq16SysxInQueueFree(), 0);
}

TEST_F(VirtualCore, CountInClicksOnTheBeatsAndCountsDown)
{
    TempoRef ref;  // 120 BPM at 480: a beat is 24000 frames
    core.Seq16SetTimebase(480);
    core.Seq16SetTempo(12000);
    core.Seq16SetMeterBeats(3);
    core.Seq16SetMeterBeatLength(24);
    core.Seq16CountIn(3 * 480);
    SeqMetronome m{1, 0, 1, 9, 76, 77, 127, 80, 60, out};
    core.Seq16MetronomeOn(0, &m);
    core.Advance(256);
    int32_t left = core.Seq16GetCountIn();
    EXPECT_GT(left, 1400);
    core.Advance(48000 * 2);
    EXPECT_EQ(core.Seq16GetCountIn(), 0);
    std::vector<Bytes> ons;
    std::vector<int64_t> frames;
    for (auto& c : core.TakeCaptured(0))
        if ((c.bytes[0] & 0xF0) == 0x90) {
            ons.push_back(c.bytes);
            frames.push_back(c.frame);
        }
    ASSERT_EQ(ons.size(), 3u);
    EXPECT_EQ(ons[0], (Bytes{0x99, 76, 127}));
    EXPECT_EQ(ons[1], (Bytes{0x99, 77, 80}));
    EXPECT_EQ(frames[1] - frames[0], 24000);
    EXPECT_EQ(frames[2] - frames[1], 24000);
}

TEST_F(VirtualCore, SyncOutputSendsStartClocksAndStop)
{
    TempoRef ref;
    BlockFeeder feeder(core, {}, 100000, 480);
    core.Seq16SetSyncOut(1, 0, out);
    Play(feeder, ref);
    Run(feeder, 24000);  // 94 cycles: the beat's 24 clocks and the first of the next
    core.Seq16Stop();
    core.Advance(256);
    auto got = core.TakeCaptured(0);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.front().bytes, Bytes{0xFA});
    EXPECT_EQ(got.back().bytes, Bytes{0xFC});
    int clocks = 0;
    for (auto& c : got)
        clocks += c.bytes == Bytes{0xF8};
    EXPECT_EQ(clocks, 25);
    EXPECT_EQ(got[2].frame - got[1].frame, 1000);  // 20 ticks of 50 frames
}

TEST(VirtualCoreOpen, MissingServerRefusesToOpen)
{
    CVirtualSeqCore core;
    core.SetServerMissing(true);
    EXPECT_EQ(core.Seq16Open(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(core.Seq16GetPlayControl(), 0u);
    EXPECT_EQ(core.GetMidiOutDevCount(), 0);
}

}  // namespace

namespace {

TEST_F(VirtualCore, FollowsAnOutsideMidiClock)
{
    TempoRef ref;
    std::vector<SeqBlockEntry> entries = {Note(0, out, 0, 60, 100, 0), Note(40, out, 0, 62, 100, 0)};
    BlockFeeder feeder(core, entries, 100000, 480);
    core.Seq16SetClockSource(clockMidi, nullptr);
    core.Seq16SetTimebase(480);
    // A song position pointer while stopped is a chase position.
    core.Inject(0, 10, {0xF2, 0, 0});
    core.Advance(256);
    int32_t chase = -1;
    EXPECT_EQ(core.Seq16GetChaseTime(&chase), 1);
    EXPECT_EQ(chase, 0);
    core.Seq16AckChase();
    EXPECT_EQ(core.Seq16GetChaseTime(&chase), 0);

    feeder.Seek(0);
    core.Seq16Start(0);
    core.Advance(2560);
    EXPECT_EQ(core.Seq16IsExtStarted(), 0);
    EXPECT_TRUE(core.TakeCaptured(0).empty());  // waits for the master
    // Start, then a clock every 500 frames: 20 ticks each (480 / 24), 25 frames a tick.
    int64_t f = core.GetFrame() + 100;
    core.Inject(0, f, {0xFA});
    for (int i = 1; i <= 8; ++i)
        core.Inject(0, f + 500 * i, {0xF8});
    Run(feeder, 5120);
    EXPECT_EQ(core.Seq16IsExtStarted(), 1);
    std::vector<CVirtualSeqCore::Captured> got;
    for (auto& c : core.TakeCaptured(0))
        if (c.bytes[0] == 0x90)
            got.push_back(c);
    // Playback begins on the first clock after start (the song's tick 0), as a MIDI slave does.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].frame, f + 500);
    EXPECT_EQ(got[1].frame, f + 1500);  // tick 40: the third clock
    core.Inject(0, core.GetFrame() + 5, {0xFC});
    core.Advance(256);
    EXPECT_EQ(core.Seq16IsExtStopped(), 1);
}

}  // namespace

namespace {

TEST_F(VirtualCore, LiveEffectOutputPlaysItsMillisecondsAhead)
{
    core.Advance(1024);
    SeqBlockEntry live[] = {
        Short(0, out, 0x00403C90),                          // tick field 0 counts as 1 ms
        Short(10, out, 0x00403E90),                         // 10 ms: 480 frames
        {20, (SEQ_ENTRY_RPN << 28) | 0x0001, 0, out, 2},    // expanded like any RPN
    };
    ASSERT_EQ(core.Seq16MfxOutput(3, live), 0);
    EXPECT_NE(core.Seq16MfxOutput(-1, live), 0);
    core.Advance(2048);
    auto got = core.TakeCaptured(0);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].frame, 1024 + 48);
    EXPECT_EQ(got[1].frame, 1024 + 480);
    EXPECT_EQ(got[2].bytes, (Bytes{0xB0, 101, 0}));
    EXPECT_EQ(got[2].frame, 1024 + 960);
}

TEST_F(VirtualCore, ACycleWithMoreMessagesThanItsBufferCountsWhatItDrops)
{
    // 3000 live RPN entries in one cycle expand to 12000 messages; the cycle holds 8192.
    std::vector<SeqBlockEntry> live(3000, SeqBlockEntry{1, (SEQ_ENTRY_RPN << 28) | 0x0001, 0, out, 2});
    ASSERT_EQ(core.Seq16MfxOutput(static_cast<int32_t>(live.size()), live.data()), seqOk);
    EXPECT_EQ(core.GetDroppedEventCount(), 0u);
    core.Advance(256);
    size_t sent = core.TakeCaptured(0).size();
    EXPECT_EQ(sent, static_cast<size_t>(CSeqCoreBase::MaxCycleEvents));
    EXPECT_EQ(core.GetDroppedEventCount(), 4 * live.size() - sent);

    // A cycle with room drops nothing more.
    ASSERT_EQ(core.Seq16MidiOutShortMsg(out, 0x407F90), seqOk);
    core.Advance(256);
    EXPECT_EQ(core.TakeCaptured(0).size(), 1u);
    EXPECT_EQ(core.GetDroppedEventCount(), 4 * live.size() - sent);
}

}  // namespace

namespace {

// The program's conversion for this test: 25 frames a second, 48 ticks a frame, to the next
// sixteenth (120 ticks at PPQ 480), answering that sixteenth's frame.
int32_t TestCallback(void*, uint32_t message, void* a, void* b)
{
    if (message != SEQ_CALLBACK_SMPTE_TO_TICK)
        return 0;
    auto* frames = static_cast<int32_t*>(a);
    int32_t tick = (*frames * 48 + 119) / 120 * 120;
    *static_cast<int32_t*>(b) = tick;
    *frames = tick / 48;
    return 0;
}

// Quarter frames of a running time code at 25 frames: one every 480 audio frames.
void SendTimeCode(CVirtualSeqCore& core, int64_t atFrame, int64_t fromFrame, int count)
{
    for (int q = 0; q < count; ++q) {
        // Each set of eight pieces names the frame at which it began.
        int64_t setStart = fromFrame + (q / 8) * 2;
        int piece = q % 8;
        int f = static_cast<int>(setStart % 25), s = static_cast<int>(setStart / 25 % 60);
        int m = static_cast<int>(setStart / 1500 % 60), h = static_cast<int>(setStart / 90000);
        int values[8] = {f & 15, f >> 4, s & 15, s >> 4, m & 15, m >> 4, h & 15, (h >> 4) | 2};
        core.Inject(0, atFrame + q * 480, {0xF1, static_cast<uint8_t>(piece << 4 | values[piece])});
    }
}

TEST(VirtualCoreTimeCode, StartsOnTheFrameTheTimeCodeReachesTheChasedPosition)
{
    CSysEvent playData, input;
    CVirtualSeqCore core;
    ASSERT_NE(core.Seq16Open(&TestCallback, nullptr, &playData, &input), 0);
    uint32_t out = 0, in = 0;
    ASSERT_EQ(core.Seq16MidiOutOpen(&out, 0), 0);
    ASSERT_EQ(core.Seq16MidiInOpen(&in, 0), 0);
    core.Seq16MidiInStart(in);
    SeqSmpteClock smpte{25, 0, 0, 0x20};
    core.Seq16SetClockSource(clockSmpte, &smpte);
    core.Seq16SetTimebase(480);
    BlockFeeder feeder(core, {Note(1680, out, 0, 60, 100, 0)}, 100000, 480);
    feeder.Seek(0);
    core.Seq16Start(0);
    // Time code from 00:00:01:00 (frame 25), starting at audio frame 1000.
    SendTimeCode(core, 1000, 25, 200);
    core.Advance(1000 + 8 * 480);
    // Nine quarter frames have come: frame 27 (quarter frame 108, at audio 4840). A quarter
    // second (6 frames) later is frame 33, whose next sixteenth is tick 1680 at frame 35.
    EXPECT_EQ(core.Seq16GetSmpteTime(), 108);
    int32_t chase = -1;
    ASSERT_EQ(core.Seq16GetChaseTime(&chase), 1);
    EXPECT_EQ(chase, 1680);
    core.Seq16AckChase();
    EXPECT_EQ(core.Seq16GetChaseTime(&chase), 0);
    feeder.Seek(chase);
    EXPECT_EQ(core.Seq16IsExtStarted(), 0);
    for (int i = 0; i < 100; ++i) {
        feeder.Pump();
        core.Advance(256);
    }
    EXPECT_EQ(core.Seq16IsExtStarted(), 1);
    std::vector<int64_t> ons;
    for (auto& c : core.TakeCaptured(0))
        if (c.bytes[0] == 0x90)
            ons.push_back(c.frame);
    // Frame 35 is quarter frame 140: 32 quarter frames of 480 audio frames after 4840.
    ASSERT_EQ(ons.size(), 1u);
    EXPECT_EQ(ons[0], 4840 + 32 * 480);
    // The time code ends at audio 96520; a tenth of a second later the core says it stopped.
    EXPECT_EQ(core.Seq16IsExtStopped(), 0);
    core.Advance(100000);
    EXPECT_EQ(core.Seq16IsExtStopped(), 1);
}

}  // namespace

namespace {

TEST_F(VirtualCore, MetronomeKeepsTheSongsBeatsAcrossALoop)
{
    // Loop from tick 240 (half a beat) thru 1200; beats every 480 ticks (24000 frames).
    TempoRef ref;
    auto* a = static_cast<SeqOutputBlock*>(core.Seq16MapBlock(control->blockA, 65524, 1));
    auto* b = static_cast<SeqOutputBlock*>(core.Seq16MapBlock(control->blockB, 65524, 1));
    const uint32_t meter44 = (SEQ_ENTRY_METER << 28) | (4u << 8) | 24u;
    a->fromTick = 0; a->toTick = 1200; a->seek = 1; a->loopEnd = 1; a->count = 0;
    a->ready = 1;
    b->fromTick = 240; b->toTick = 1200; b->loopRestart = 1; b->loopEnd = 1; b->count = 1;
    b->entries[0] = {240, meter44, 0, 0, 0};  // the meter restated at the loop's start
    b->ready = 1;
    control->selector = 1;
    core.Seq16SetTimebase(480);
    core.Seq16SetTempo(12000);
    core.Seq16SetMeterBeats(4);
    core.Seq16SetMeterBeatLength(24);
    core.Seq16SetLoop(1, 240, 1200);
    core.Seq16Start(0);
    SeqMetronome m{1, 0, 1, 9, 76, 77, 127, 80, 10, out};
    core.Seq16MetronomeOn(0, &m);
    core.Advance(24000 * 5);
    std::vector<int64_t> clicks;
    for (auto& c : core.TakeCaptured(0))
        if (c.bytes[0] == 0x99)
            clicks.push_back(c.frame);
    // First pass: ticks 0, 480, 960; the loop point is tick 1200 (frame 60000); the second pass
    // restarts at tick 240 and clicks at 480 and 960 again: 12000 and 36000 frames after it.
    ASSERT_GE(clicks.size(), 5u);
    EXPECT_EQ(clicks[0], 0);
    EXPECT_EQ(clicks[1], 24000);
    EXPECT_EQ(clicks[2], 48000);
    EXPECT_EQ(clicks[3], 60000 + 12000);
    EXPECT_EQ(clicks[4], 60000 + 36000);
}

}  // namespace
