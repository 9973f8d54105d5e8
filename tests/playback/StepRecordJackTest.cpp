// Step recording on the real device path: a peer client on a private JACK server plays a chord
// into the engine's input port; the step recorder stores it at the step and advances once.
#include "EngineFixture.h"
#include "JackTestServer.h"

#include "engine/MidiPorts.h"
#include "platform/sys/SysClock.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST_F(EngineFixture, OnJackAChordPlayedIntoTheInputIsOneStep)
{
    REQUIRE_JACK();
    jacktest::PeerClient source(jacktest::UniqueName("hdstep_source"));
    ASSERT_TRUE(source.IsOpen());
    WriteIni("[Options]\nSendLocalOff=0\n[MIDI Input Devices]\n0=" + source.SourceName() + "\n");
    ASSERT_EQ(engine->Open(""), CEngine::openOk);
    ASSERT_EQ(engine->GetMidiPorts().GetMidiInPortCount(), 1);
    CSeq* song = CSeq::Create();
    CStream* clip = CStream::Create(CTrack::Create(song, 0), 0, true);
    // The input thread runs while a song is set to play.
    ASSERT_TRUE(engine->SetPlaySong(song));
    std::atomic<int> steps{0};
    ASSERT_TRUE(engine->StartStepRecording(clip, [&steps](uint32_t m) {
        if (m == CStepRecorder::kStepComplete)
            ++steps;
    }));
    engine->StepRecordInput(0, 120, 0, 120);
    const int64_t at = source.FrameNow() + jacktest::Rate / 10;
    const uint8_t keys[] = {60, 64, 67};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(source.Schedule(at + i, {0x90, keys[i], 100}));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(source.Schedule(at + 4800 + i, {0x80, keys[i], 0}));
    for (int i = 0; i < 300 && steps.load() == 0; ++i)
        SleepMsec(10);
    EXPECT_EQ(steps.load(), 1);
    CStepRecorder* recorder = engine->GetStepRecorder();
    EXPECT_EQ(recorder->GetStepTime(), 120);
    {
        CCritSecLock lock(recorder->GetLock());
        ASSERT_EQ(clip->GetEventCount(), 3);
        for (int i = 0; i < 3; ++i) {
            int32_t time = -1;
            const CEvent* e = clip->GetEventPtr(i, &time);
            EXPECT_EQ(time, 0);
            EXPECT_EQ(e->GetKey(), keys[i]);
            EXPECT_EQ(e->GetDuration(), 120);
        }
    }
    EXPECT_TRUE(engine->StopStepRecording());
    engine->Close();
    CSeq::Destroy(song);
}

} // namespace
