// Songs played on the virtual core: every event on its frame across blocks and tempo changes, loops
// with an exact period, seeks that send what is in force, the stop messages, dense passages,
// deferred events and the end of playback.
#include "PlaybackFixture.h"

#include "engine/DeferredEvents.h"
#include "engine/MciLayer.h"
#include "engine/OutputBlocks.h"
#include "engine/PlayPauseGuard.h"
#include "engine/PlayStreamList.h"
#include "engine/core/SeqCore.h"
#include "audio/AudChannels.h"
#include "audio/AudDocument.h"
#include "audio/AudTrack.h"
#include "song/SeqAudBridge.h"
#include "song/SeqServices.h"

namespace {

TEST_F(PlaybackFixture, EveryNoteLandsOnTheFrameOfItsTickAcrossTempoChanges)
{
    seqtest::TempoRef ref;
    ref.ppq = 120;
    ref.changes = {{0, 10000}, {300, 14350}, {700, 6025}, {1111, 23999}};
    for (auto& [tick, tempo] : ref.changes)
        AddTempo(tick, tempo);
    CStream* a = AddClip(0, 0);
    CStream* b = AddClip(1, 1);
    std::vector<int32_t> ticks;
    for (int32_t t = 0; t < 2000; t += 37) {
        AddNote(a, t, 60 + t % 12, 100, 25);
        ticks.push_back(t);
    }
    for (int32_t t = 5; t < 2000; t += 101)
        AddNote(b, t, 40, 90, 10, 3);

    int64_t start = Start();
    Run(48000 * 20);
    auto onA = NoteOns(Take(0));
    auto onB = NoteOns(Take(1));
    ASSERT_EQ(onA.size(), ticks.size());
    int64_t worst = 0;
    for (size_t i = 0; i < ticks.size(); ++i)
        worst = std::max<int64_t>(worst, std::llabs(onA[i].frame - start - ref.Samples(ticks[i])));
    EXPECT_EQ(worst, 0);
    ASSERT_EQ(onB.size(), 20u);
    for (size_t i = 0; i < onB.size(); ++i) {
        EXPECT_EQ(onB[i].frame - start, ref.Samples(5 + 101 * static_cast<int32_t>(i)));
        EXPECT_EQ(onB[i].bytes, (std::vector<uint8_t>{0x93, 40, 90}));
    }
}

TEST_F(PlaybackFixture, NoteOffsFollowTheDurationAndPlaybackEndsAfterTheLastOne)
{
    CStream* a = AddClip(0);
    AddNote(a, 0, 60, 100, 240);
    AddNote(a, 120, 64, 100, 30);
    Start();
    int result = Run(48000 * 10);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(engine->IsPlaying());
    auto sent = Take(0);
    std::vector<std::vector<uint8_t>> order;
    for (auto& s : sent)
        order.push_back(s.bytes);
    EXPECT_EQ(order, (std::vector<std::vector<uint8_t>>{{0x90, 60, 100}, {0x90, 64, 100}, {0x80, 64, 0}, {0x80, 60, 0}}));
    // 100 BPM at 120 ticks a quarter: 240 ticks are 1.2 s.
    EXPECT_EQ(sent[3].frame - sent[0].frame, 57600);
}

// A song made under no engine reaches the one that plays it: whether it plays, the now of
// playback and the track-list lock the engine's threads need are that engine's while it plays;
// once the engine has closed the song answers as under none.
TEST_F(PlaybackFixture, ASongMadeUnderNoEngineReachesTheEngineThatPlaysIt)
{
    CSeq::Destroy(song);
    CSeqAudBridge::SetFactory(nullptr);  // as before any engine opened
    song = CSeq::Create();
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(&song->GetSeqTransport(), &ISeqTransport::None());
    AddNote(AddClip(0), 0, 60, 100, 2400);
    Start();
    EXPECT_EQ(Run(48000), 0);  // 100 BPM at 120 ticks a quarter: 200 ticks
    ISeqTransport& playing = song->GetSeqTransport();
    EXPECT_TRUE(playing.IsPlaying(song));
    EXPECT_GE(song->GetNow(), 190);
    EXPECT_EQ(NoteOns(Take(0)).size(), 1u);
    ASSERT_TRUE(playing.LockTracks(song));
    playing.UnlockTracks();
    EXPECT_NE(CTrack::Create(song, 1), nullptr);  // under the lock, while the threads play

    engine->Close();
    EXPECT_EQ(&song->GetSeqTransport(), &ISeqTransport::None());
    const int32_t now = song->GetNow();
    song->SetNow(now + 1);
    EXPECT_EQ(song->GetNow(), now + 1);
}

TEST_F(PlaybackFixture, ALoopRepeatsWithTheExactPeriod)
{
    CStream* a = AddClip(0);
    AddNote(a, 0, 60, 100, 10);
    AddNote(a, 240, 62, 100, 10);
    AddNote(a, 600, 64, 100, 10);  // after the loop: never heard
    CSeq::Loop loop;
    loop.stopAtEnd = loop.loopContinuously = 1;
    loop.start = 0;
    loop.end = 480;
    song->SetLoop(loop);
    int64_t start = Start();
    EXPECT_EQ(Run(48000 * 12), 0);
    auto on = NoteOns(Take(0));
    ASSERT_GE(on.size(), 8u);
    const int64_t period = 48000 * 480 / 200;  // 480 ticks at 100 BPM, 120 a quarter: 2.4 s
    for (size_t i = 0; i < on.size(); ++i) {
        EXPECT_EQ(on[i].bytes[1], i % 2 ? 62 : 60);
        EXPECT_EQ(on[i].frame - start, static_cast<int64_t>(i / 2) * period + (i % 2 ? period / 2 : 0)) << i;
    }
    EXPECT_TRUE(engine->Stop(nullptr, false));
}

TEST_F(PlaybackFixture, PlayPastTheLoopEndStartsAtTheLoopStart)
{
    CStream* a = AddClip(0);
    AddNote(a, 120, 60, 100, 10);
    CSeq::Loop loop;
    loop.stopAtEnd = loop.loopContinuously = 1;
    loop.start = 120;
    loop.end = 480;
    song->SetLoop(loop);
    song->SetNow(900);
    int32_t startTick = -1;
    ASSERT_TRUE(engine->SetPlaySong(song));
    int64_t frame = Virtual().GetFrame();
    ASSERT_TRUE(engine->Play(nullptr, nullptr, &startTick));
    EXPECT_EQ(startTick, 120);
    Run(4800);
    auto on = NoteOns(Take(0));
    ASSERT_FALSE(on.empty());
    EXPECT_EQ(on[0].frame, frame);
}

TEST_F(PlaybackFixture, ASeekSendsOnlyTheControllersAndPatchInForceThere)
{
    CStream* a = AddClip(0, 0, 2);  // channel override 2
    AddController(a, 0, 7, 50);
    AddController(a, 0, 121, 0);
    CEvent patch;
    patch.Init(CEvent::Patch, 100);
    patch.SetPatch(5);
    patch.SetBank(-1);
    a->AppendEvent(patch);
    AddController(a, 480, 7, 90);
    AddController(a, 1500, 7, 20);  // after the seek point
    AddNote(a, 960, 60, 100, 10);
    song->SetNow(960);
    Start();
    Run(256);
    auto sent = Take(0);
    std::vector<std::vector<uint8_t>> before;
    for (auto& s : sent)
        if (s.bytes[0] != 0x92 || s.bytes[1] != 60)
            before.push_back(s.bytes);
        else
            break;
    EXPECT_EQ(before, (std::vector<std::vector<uint8_t>>{{0xC2, 5}, {0xB2, 7, 90}}));
    EXPECT_TRUE(engine->Stop(nullptr, false));
}

// An instrument on port 0, channel 2 that plays its switches with notes (or not).
struct NoteSwitchInstruments : ISeqInstruments {
    bool uses = false;
    bool UsesNotesAsControllers(int port, int channel) const override { return uses && port == 0 && channel == 2; }
};

TEST_F(PlaybackFixture, ASeekSendsTheNotesInForceWhereTheInstrumentUsesNotesAsControllers)
{
    CStream* a = AddClip(0, 0, 2);
    AddNote(a, 100, 36, 127, 10);
    AddController(a, 480, 7, 90);
    AddNote(a, 500, 37, 100, 10);
    AddNote(a, 700, 36, 50, 10);   // the later switch of the same key wins
    AddNote(a, 1000, 60, 100, 10); // after the seek point: only played
    NoteSwitchInstruments instruments;
    CSeqServices::SetInstruments(&instruments);
    struct Case {
        bool uses;
        std::vector<std::vector<uint8_t>> sent;
    } cases[] = {
        {false, {{0xB2, 7, 90}}},
        {true, {{0xB2, 7, 90}, {0x92, 36, 50}, {0x92, 37, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uses);
        instruments.uses = c.uses;
        song->SetNow(960);
        Start();
        Run(24000);
        std::vector<std::vector<uint8_t>> before;
        for (auto& s : Take(0))
            if (s.bytes[0] != 0x92 || s.bytes[1] != 60)
                before.push_back(s.bytes);
            else
                break;
        EXPECT_EQ(before, c.sent);
        engine->Stop(nullptr, false);  // unless the song already ended
        Take(0);
    }
    CSeqServices::SetInstruments(nullptr);
}

TEST_F(PlaybackFixture, ASeekOnAnAudioPortTrackTakesEveryControllerAtTheSeekTick)
{
    // The audio engine's outputs are counted when the engine opens.
    engine->Close();
    engine->GetAudioChannels().SetCounts(2, 0);
    ASSERT_EQ(engine->Open("virtual"), 0);
    CStream* clip = AddClip(3, -1);
    AddController(clip, 0, 7, 20);
    AddController(clip, 500, 10, 30);
    AddController(clip, 960, 7, 90);
    AddController(clip, 960, 7, 91);   // the last of the tick is in force
    AddController(clip, 960, 11, 70);
    AddController(clip, 961, 10, 99);  // after the seek point
    CAudTrack* audio = song->GetAudDocument()->SetTrack(3);
    ASSERT_NE(audio, nullptr);
    song->SetNow(960);
    Start();
    Run(256);
    EXPECT_EQ(audio->GetCurrentCtrlValue(0, 7), 91);
    EXPECT_EQ(audio->GetCurrentCtrlValue(0, 11), 70);
    EXPECT_EQ(audio->GetCurrentCtrlValue(0, 10), 30);
    EXPECT_TRUE(engine->Stop(nullptr, false));
}

TEST_F(PlaybackFixture, ASeekPlacesEachClipByItsTracksTimeOffset)
{
    CStream* a = AddClip(0);
    for (int32_t t : {0, 100, 400, 700})
        AddNote(a, t, 60, 100, 10);
    struct Case {
        int offset;
        int32_t from;
        int position;  // index of the clip's first event from where it is placed
    } cases[] = {
        {0, 100, 1},
        {60, 30, 0},     // before the offset: the clip's start
        {60, 160, 1},
        {-240, 100, 0},  // a track that plays early: from its start while below the offset's size
        {-240, 239, 0},
        {-240, 240, 3},
        {-240, 300, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.from);
        song->GetTrack(0)->SetTimePlus(c.offset);
        song->SetNow(c.from);
        Start();
        {
            CPlayStreamList& list = engine->GetPlayStreams();
            CCritSecLock lock(list.Lock());
            ASSERT_EQ(list.GetCount(), 1);
            EXPECT_EQ(list.At(0).position, c.position);
        }
        EXPECT_TRUE(engine->Stop(nullptr, false));
    }
}

TEST_F(PlaybackFixture, StopSendsTheZeroControllerMessagesOnEveryPort)
{
    CSeq::MidiOutSettings out = song->GetMidiOutSettings();
    out.zeroControllers = 1;
    song->SetMidiOutSettings(out);
    CStream* a = AddClip(0);
    AddNote(a, 0, 60, 100, 10);
    AddNote(a, 9000, 60, 100, 10);
    Start();
    Run(2560);
    Take(0);
    Take(1);
    ASSERT_TRUE(engine->Stop(nullptr, false));
    EXPECT_FALSE(engine->Stop(nullptr, false));
    Virtual().Advance(256);
    for (int device = 0; device < 2; ++device) {
        auto sent = Take(device);
        ASSERT_EQ(sent.size(), 64u) << device;
        for (uint8_t ch = 0; ch < 16; ++ch) {
            EXPECT_EQ(sent[ch * 4u].bytes, (std::vector<uint8_t>{uint8_t(0xE0 | ch), 0x00, 0x40}));
            EXPECT_EQ(sent[ch * 4u + 1].bytes, (std::vector<uint8_t>{uint8_t(0xB0 | ch), 1, 0}));
            EXPECT_EQ(sent[ch * 4u + 2].bytes, (std::vector<uint8_t>{uint8_t(0xB0 | ch), 64, 0}));
            EXPECT_EQ(sent[ch * 4u + 3].bytes, (std::vector<uint8_t>{uint8_t(0xB0 | ch), 121, 0}));
        }
    }
}

// More entries than one block holds in one block's stretch of time: nothing may be lost.
TEST_F(PlaybackFixture, APassageDenserThanABlockLosesNoEvent)
{
    CStream* a = AddClip(0);
    const int notes = 6000;
    for (int i = 0; i < notes; ++i)
        AddNote(a, i / 60, i % 128, 1 + i % 127, 1, (i / 128) % 16);
    Start();
    Run(48000 * 4);
    auto on = NoteOns(Take(0));
    ASSERT_EQ(on.size(), static_cast<size_t>(notes));
    for (int i = 0; i < notes; ++i) {
        ASSERT_EQ(on[i].bytes[1], i % 128) << i;
        ASSERT_EQ(on[i].bytes[0], 0x90 | ((i / 128) % 16)) << i;
    }
}

TEST_F(PlaybackFixture, DeferredEventsWaitForTheirTickAndNoneIsOverwritten)
{
    CMciLayer& media = engine->GetMciLayer();
    CStream* a = AddClip(0);
    CEvent mci;
    mci.InitText(CEvent::MciCmd, "play cdaudio");
    mci.SetTime(480);
    a->AppendEvent(mci);
    // More system-exclusive messages at once than the ring has room for.
    for (int i = 0; i < 200; ++i) {
        CEvent sysx;
        uint8_t bytes[] = {0xF0, 0x7D, static_cast<uint8_t>(i & 0x7F), static_cast<uint8_t>(i >> 7), 0xF7};
        sysx.InitSysxData(bytes, sizeof bytes);
        sysx.SetTime(10);
        a->AppendEvent(sysx);
    }
    AddNote(a, 960, 60, 100, 10);
    Start();
    Run(48000 * 2);  // 400 ticks in: past the messages, before the command
    EXPECT_TRUE(media.GetSentCommands().empty());
    Run(48000);
    EXPECT_EQ(media.GetSentCommands(), std::vector<std::string>{"play cdaudio"});
    std::vector<int> order;
    for (auto& s : Take(0))
        if (s.bytes.size() == 5 && s.bytes[0] == 0xF0)
            order.push_back(s.bytes[2] | s.bytes[3] << 7);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    std::string answer;
    EXPECT_EQ(media.SendString("open x", &answer), CMciLayer::ErrorNotAvailable);
    EXPECT_FALSE(answer.empty());
}

TEST_F(PlaybackFixture, AStopFlagFailsThePumpAndPlaybackEnds)
{
    AddNote(AddClip(0), 0, 60, 100, 10);
    AddNote(song->GetTrack(0)->GetStreams()[0], 9000, 60, 100, 10);
    Start();
    Run(2560);
    COutputBlocks& blocks = engine->GetOutputBlocks();
    blocks.SetStopFlag(true);
    const auto refill = [&blocks] {
        CMutexLock lock(blocks.FillLock());
        return blocks.RefillOutputBlocks();
    };
    EXPECT_FALSE(engine->PumpPlayback() && engine->IsPlaying() && refill());
    // The play thread reports the failure; the idle step stops.
    int result = 0;
    for (int i = 0; i < 200 && result == 0; ++i) {
        Virtual().Advance(256);
        engine->GetThreads().GetPlayThread()->Wake();
        usleep(2000);
        result = engine->PumpAudio(nullptr);
    }
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(engine->IsPlaying());
}

TEST_F(PlaybackFixture, ThePauseGuardStopsAndRestartsPlaybackAroundAnEdit)
{
    CStream* a = AddClip(0);
    for (int t = 0; t < 4800; t += 120)
        AddNote(a, t, 60, 100, 10);
    Start();
    Run(48000);
    {
        CPlayPauseGuard guard(engine.get(), nullptr, song);
        EXPECT_FALSE(engine->IsPlaying());
        int32_t now = song->GetNow();
        EXPECT_GE(now, 190);
        EXPECT_LE(now, 210);
    }
    EXPECT_TRUE(engine->IsPlaying());
    CSeq* other = CSeq::Create();
    {
        CPlayPauseGuard guard(engine.get(), nullptr, other);  // not the play song: nothing happens
        EXPECT_TRUE(engine->IsPlaying());
    }
    CSeq::Destroy(other);
    EXPECT_FALSE(engine->SetPlaySong(nullptr));  // refused while playing
    EXPECT_TRUE(engine->Stop(nullptr, false));
}

TEST_F(PlaybackFixture, QueuedSongStartsWhenThePlaySongEnds)
{
    AddNote(AddClip(0), 0, 60, 100, 10);
    CSeq* next = CSeq::Create();
    CTrack* t = CTrack::Create(next, 0);
    AddNote(CStream::Create(t, 4, true), 0, 72, 100, 10);
    engine->SetCurrentSong(next);
    Start();
    EXPECT_EQ(Run(48000 * 10), 2);
    EXPECT_EQ(engine->GetPlaySong(), next);
    EXPECT_TRUE(engine->IsPlaying());
    Run(4800);
    auto on = NoteOns(Take(0));
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(on[1].bytes[1], 72);
    engine->Stop(nullptr, false);
    engine->SetPlaySong(nullptr);
    CSeq::Destroy(next);
}

}  // namespace
