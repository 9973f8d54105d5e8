// Recording through a private JACK server: a peer client plays notes, controllers, an RPN run and
// system-exclusive messages at known frames into the engine while it records; the take holds each
// on the tick the tempo map gives for its frame. The frame playback started on is where the
// song's own note at tick 0 reaches the capturing peer.
#include "EngineFixture.h"
#include "JackTestServer.h"

#include "engine/EngineThread.h"
#include "engine/MidiPorts.h"
#include "engine/MidiRecorder.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/SysxBank.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

class RecorderJack : public EngineFixture {
protected:
    // Opens the engine with the source peer as its input and a song with a record filter that
    // lets everything through.
    void OpenWith(jacktest::PeerClient& source)
    {
        WriteIni("[Options]\nSendLocalOff=0\n[MIDI Input Devices]\n0=" + source.SourceName() + "\n");
        ASSERT_EQ(engine->Open(""), CEngine::openOk);
        ASSERT_EQ(engine->GetMidiPorts().GetMidiInPortCount(), 1);
        song = CSeq::Create();
        CSeq::RecordFilter all;
        all.kindMask = 0xFFFFFFFFu;
        song->SetRecordFilter(all);
        ASSERT_TRUE(engine->SetPlaySong(song));
    }
    void TearDown() override
    {
        if (engine)
            engine->Close();
        CSeq::Destroy(song);
        EngineFixture::TearDown();
    }
    // Runs the idle step until the peer's clock passes the frame and the peer has sent what it
    // had to send before it.
    void RunUntil(jacktest::PeerClient& peer, int64_t frame)
    {
        while (peer.FrameNow() < frame || peer.FrameDone() < frame) {
            engine->PumpAudio(nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    static std::vector<CEvent> EventsOf(CStream* take)
    {
        std::vector<CEvent> out;
        for (int i = 0; i < take->GetEventCount(); ++i) {
            int32_t at = 0;
            CEvent e(*take->GetEventPtr(i, &at));
            e.SetTime(at);
            out.push_back(e);
        }
        return out;
    }
    CSeq* song = nullptr;
};

TEST_F(RecorderJack, OnJackLoopRecordingMakesOneTakePerPass)
{
    REQUIRE_JACK();
    jacktest::PeerClient source(jacktest::UniqueName("hdrecloop_source"));
    ASSERT_TRUE(source.IsOpen());
    OpenWith(source);
    const int32_t pass = song->GetTempoMap()->SamplesToTicks(jacktest::Rate, jacktest::Rate);   // a second
    CSeq::Loop loop;
    loop.stopAtEnd = loop.loopContinuously = 1;
    loop.end = pass;
    song->SetLoop(loop);
    int64_t began = source.FrameNow();
    ASSERT_TRUE(engine->Record(nullptr, nullptr, nullptr));
    // One short note in the middle of each of three passes (playback starts within a few periods).
    for (int i = 0; i < 3; ++i) {
        int64_t at = began + i * jacktest::Rate + jacktest::Rate / 2;
        ASSERT_TRUE(source.Schedule(at, {0x90, static_cast<uint8_t>(60 + i), 100}));
        ASSERT_TRUE(source.Schedule(at + 2400, {0x80, static_cast<uint8_t>(60 + i), 0}));
    }
    RunUntil(source, began + 3 * jacktest::Rate - jacktest::Rate / 5);
    ASSERT_TRUE(engine->Stop(nullptr, false));
    auto& finished = engine->GetRecorder().GetFinishedTakes();
    ASSERT_EQ(finished.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto events = EventsOf(finished[static_cast<size_t>(i)]);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].GetKey(), 60 + i);
        EXPECT_GT(events[0].GetTime(), 0);
        EXPECT_LT(events[0].GetTime(), pass);
        EXPECT_NEAR(events[0].GetDuration(), song->GetTempoMap()->SamplesToTicks(2400, jacktest::Rate), 1);
        EXPECT_EQ(engine->GetRecorder().GetFinishedTakePass(static_cast<size_t>(i)), i);
    }
    EXPECT_EQ(engine->GetRecorder().GetRecordPassCount(), 3);
}

// Record turned on and off while the song plays on: each pass closes its take when recording
// stops, on the track it was recording to, and only what came while recording was on is in it.
TEST_F(RecorderJack, OnJackRecordingTurnedOnAndOffWhilePlayingKeepsEachPass)
{
    REQUIRE_JACK();
    jacktest::PeerClient source(jacktest::UniqueName("hdreconoff_source"));
    ASSERT_TRUE(source.IsOpen());
    OpenWith(source);
    // A note five seconds in keeps the song playing between the passes.
    CStream* later = CStream::Create(CTrack::Create(song, 9), 1, true);
    CEvent note;
    note.Init(CEvent::Note, song->GetTempoMap()->SamplesToTicks(5 * jacktest::Rate, jacktest::Rate));
    note.SetKey(40);
    note.SetVelocity(1);
    note.SetDuration(10);
    ASSERT_TRUE(later->AppendEvent(note));
    int64_t began = source.FrameNow();
    ASSERT_TRUE(engine->Play(nullptr, nullptr, nullptr));
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(source.Schedule(began + (i + 1) * jacktest::Rate / 4, {0x90, static_cast<uint8_t>(60 + i), 100}));
    std::vector<std::vector<int>> passes;
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass listens to the second and third note of its half second.
        const int64_t start = began + (pass * 3 + 1) * jacktest::Rate / 4 + jacktest::Rate / 8;
        RunUntil(source, start);
        engine->SetRecordTrack(pass + 1);
        ASSERT_TRUE(engine->StartRecording());
        EXPECT_FALSE(engine->StartRecording());
        RunUntil(source, start + jacktest::Rate / 2);
        ASSERT_TRUE(engine->StopRecording());
        EXPECT_FALSE(engine->StopRecording());
        EXPECT_TRUE(engine->IsPlaying());
        for (CStream* take : engine->GetRecorder().GetFinishedTakes()) {
            std::vector<int> keys;
            for (const CEvent& e : EventsOf(take))
                keys.push_back(take->GetTrack()->GetNumber() * 1000 + e.GetKey());
            passes.push_back(keys);
        }
    }
    ASSERT_TRUE(engine->Stop(nullptr, false));
    EXPECT_EQ(passes, (std::vector<std::vector<int>>{{1061, 1062}, {2064, 2065}}));
}

TEST_F(RecorderJack, OnJackPunchKeepsOnlyWhatLiesInside)
{
    REQUIRE_JACK();
    jacktest::PeerClient source(jacktest::UniqueName("hdrecpunch_source"));
    ASSERT_TRUE(source.IsOpen());
    OpenWith(source);
    CTempoMap* map = song->GetTempoMap();
    const int32_t in = map->SamplesToTicks(jacktest::Rate / 2, jacktest::Rate);
    const int32_t out = map->SamplesToTicks(jacktest::Rate, jacktest::Rate);
    engine->GetRecorder().SetPunch(true, in, out);
    int64_t began = source.FrameNow();
    ASSERT_TRUE(engine->Record(nullptr, nullptr, nullptr));
    // Playback starts a little after `began`: the notes lie well clear of the punch edges.
    ASSERT_TRUE(source.Schedule(began + jacktest::Rate / 5, {0x90, 50, 100}));        // before
    ASSERT_TRUE(source.Schedule(began + jacktest::Rate * 3 / 4, {0x90, 51, 100}));    // inside, held on
    ASSERT_TRUE(source.Schedule(began + jacktest::Rate * 3 / 2, {0x90, 52, 100}));    // after
    ASSERT_TRUE(source.Schedule(began + jacktest::Rate * 3 / 2 + 10, {0x80, 51, 0})); // off after punch out
    RunUntil(source, began + jacktest::Rate * 2);
    ASSERT_TRUE(engine->Stop(nullptr, false));
    engine->GetRecorder().SetPunch(false, 0, 0);
    auto& finished = engine->GetRecorder().GetFinishedTakes();
    ASSERT_EQ(finished.size(), 1u);
    auto events = EventsOf(finished[0]);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].GetKey(), 51);
    EXPECT_EQ(events[0].GetTime() + events[0].GetDuration(), out);
}

TEST_F(RecorderJack, OnJackEachMessageIsRecordedOnTheTickOfItsFrame)
{
    REQUIRE_JACK();
    jacktest::PeerClient capture(jacktest::UniqueName("hdrec_capture"));
    jacktest::PeerClient source(jacktest::UniqueName("hdrec_source"));
    ASSERT_TRUE(capture.IsOpen() && source.IsOpen());
    WriteIni("[Options]\nSendLocalOff=0\n[MIDI Output Devices]\n0=" + capture.CaptureName() +
             "\n[MIDI Input Devices]\n0=" + source.SourceName() + "\n");
    ASSERT_EQ(engine->Open(""), CEngine::openOk);
    ASSERT_EQ(engine->GetMidiPorts().GetMidiInPortCount(), 1);

    song = CSeq::Create();
    ASSERT_NE(song, nullptr);
    CSeq::MidiOutSettings settings = song->GetMidiOutSettings();
    settings.zeroControllers = 0;
    song->SetMidiOutSettings(settings);
    CSeq::RecordFilter all;
    all.kindMask = 0xFFFFFFFFu;
    song->SetRecordFilter(all);
    CTrack* marker = CTrack::Create(song, 1);
    marker->SetPort(0);
    CStream* clip = CStream::Create(marker, 1, true);
    CEvent note;
    note.Init(CEvent::Note | 15, 0);
    note.SetKey(1);
    note.SetVelocity(1);
    note.SetDuration(1);
    clip->AppendEvent(note);
    engine->GetRecorder().SetRecordTrackNumber(5);
    ASSERT_TRUE(engine->SetPlaySong(song));

    ASSERT_TRUE(engine->Record(nullptr, nullptr, nullptr));
    // The messages go out once the song is heard playing: a start that comes late on a loaded
    // machine (or under the thread sanitizer) must not leave them before the recording.
    auto songHeard = [&] {
        for (const auto& e : capture.Captured())
            if (e.size == 3 && e.bytes[0] == 0x9F && e.bytes[1] == 1)
                return true;
        return false;
    };
    for (int i = 0; i < 1000 && !songHeard(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(songHeard()) << "the song's first note never came";
    const int64_t base = source.FrameNow() + jacktest::Rate / 4;
    Bytes shortSysx = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    Bytes longSysx(700);
    for (size_t i = 0; i < longSysx.size(); ++i)
        longSysx[i] = static_cast<uint8_t>(i & 0x7F);
    longSysx.front() = 0xF0;
    longSysx.back() = 0xF7;
    struct Sent {
        int64_t at;
        Bytes bytes;
    };
    const std::vector<Sent> sent = {
        {0, {0x90, 60, 100}},       {4800, {0x80, 60, 0}},       {7000, {0xB2, 7, 90}},
        {9000, {0xB3, 101, 0}},     {9010, {0xB3, 100, 0}},      {9020, {0xB3, 6, 2}},
        {9030, {0xB3, 38, 5}},      {12000, shortSysx},          {15000, {0x91, 64, 70}},
        {20000, longSysx},          {26000, {0x81, 64, 0}},
    };
    for (const Sent& s : sent)
        ASSERT_TRUE(source.Schedule(base + s.at, s.bytes));
    RunUntil(source, base + 30000 + jacktest::Rate / 10);
    ASSERT_TRUE(engine->Stop(nullptr, false));

    int64_t startFrame = -1;
    for (const auto& e : capture.Captured())
        if (e.size == 3 && e.bytes[0] == 0x9F && e.bytes[1] == 1)
            startFrame = e.frame;
    ASSERT_GE(startFrame, 0) << "the song's first note never came";
    ASSERT_LT(startFrame, base);
    auto tickOf = [&](int64_t at) {
        return song->GetTempoMap()->SamplesToTicks(static_cast<int>(base + at - startFrame), jacktest::Rate);
    };

    auto& finished = engine->GetRecorder().GetFinishedTakes();
    ASSERT_EQ(finished.size(), 1u);
    std::vector<CEvent> got;
    for (int i = 0; i < finished[0]->GetEventCount(); ++i) {
        int32_t at = 0;
        CEvent e(*finished[0]->GetEventPtr(i, &at));
        e.SetTime(at);
        got.push_back(e);
    }
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].GetKind(), CEvent::Note | 0);
    EXPECT_NEAR(got[0].GetTime(), tickOf(0), 1);
    EXPECT_NEAR(got[0].GetDuration(), tickOf(4800) - tickOf(0), 1);
    EXPECT_EQ(got[1].GetKind(), CEvent::Control | 2);
    EXPECT_NEAR(got[1].GetTime(), tickOf(7000), 1);
    EXPECT_EQ(got[2].GetKind(), CEvent::Rpn | 3);
    EXPECT_NEAR(got[2].GetTime(), tickOf(9020), 1);
    EXPECT_EQ(got[2].GetParamValue(), 2 * 128 + 5);
    EXPECT_EQ(got[3].GetType(), CEvent::SysxData);
    EXPECT_NEAR(got[3].GetTime(), tickOf(12000), 1);
    EXPECT_EQ(Bytes(got[3].GetSysxData(), got[3].GetSysxData() + got[3].GetSysxLength()), shortSysx);
    EXPECT_EQ(got[4].GetKind(), CEvent::Note | 1);
    EXPECT_NEAR(got[4].GetTime(), tickOf(15000), 1);
    EXPECT_NEAR(got[4].GetDuration(), tickOf(26000) - tickOf(15000), 1);
    EXPECT_EQ(got[5].GetType(), CEvent::SysxBank);
    EXPECT_NEAR(got[5].GetTime(), tickOf(20000), 1);
    CSysxBank* bank = nullptr;
    ASSERT_TRUE(song->GetSysxBanks().Lookup(got[5].GetData1(), bank));
    EXPECT_EQ(Bytes(bank->GetData(), bank->GetData() + bank->GetLength()), longSysx);
}

}  // namespace
