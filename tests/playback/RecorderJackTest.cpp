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

#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

class RecorderJack : public EngineFixture {};

TEST_F(RecorderJack, OnJackEachMessageIsRecordedOnTheTickOfItsFrame)
{
    REQUIRE_JACK();
    jacktest::PeerClient capture(jacktest::UniqueName("hdrec_capture"));
    jacktest::PeerClient source(jacktest::UniqueName("hdrec_source"));
    ASSERT_TRUE(capture.IsOpen() && source.IsOpen());
    WriteIni("[Options]\nSendLocalOff=0\n[MIDI Output Devices]\n0=" + capture.CaptureName() +
             "\n[MIDI Input Devices]\n0=" + source.SourceName() + "\n");
    ASSERT_EQ(engine->Open(""), CEngine::openOk);
    ASSERT_EQ(GetMidiInPortCount(), 1);

    CSeq* song = CSeq::Create();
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

    const int64_t base = source.FrameNow() + jacktest::Rate / 2;
    ASSERT_TRUE(engine->Record(nullptr, nullptr, nullptr));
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
    while (source.FrameNow() < base + 30000 + jacktest::Rate / 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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

    engine->Close();
    CSeq::Destroy(song);
}

}  // namespace
