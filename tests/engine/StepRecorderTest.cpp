// The step recorder on the engine's input path: messages injected into the virtual core's input
// queue reach it through the input thread and the input monitor, and are stored at the step time.
#include "EngineFixture.h"

#include "engine/EngineThread.h"
#include "engine/MidiInputMonitor.h"
#include "platform/sys/SysClock.h"
#include "platform/sys/SysEvent.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <atomic>
#include <vector>

namespace {

// Tells when the input thread has handed on the marker message that ends a batch.
class MarkerObserver : public CMidiInputMonitor::CObserver {
public:
    void OnShortMsg(uint32_t message) override
    {
        if ((message & 0xFFFF) == 0x7BBF)
            seen.Set();
    }
    void OnLongMsg(const uint8_t*, uint32_t) override {}
    CSysEvent seen;
};

class StepRecorderFixture : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        WriteIni("[Options]\nCore=virtual\n[MIDI Input Devices]\n0=virtual:in_a\n");
        ASSERT_EQ(engine->Open("virtual"), 0);
        song = CSeq::Create();
        clip = CStream::Create(CTrack::Create(song, 0), 0, true);
        ASSERT_NE(clip, nullptr);
        ASSERT_TRUE(engine->GetInputMonitor()->AddObserver(&marker));
        engine->GetThreads().GetInputThread()->Resume();
    }
    void TearDown() override
    {
        engine->StopStepRecording();
        engine->GetThreads().GetInputThread()->Suspend();
        engine->GetInputMonitor()->RemoveObserver(&marker);
        engine->Close();
        CSeq::Destroy(song);
        EngineFixture::TearDown();
    }
    bool Start()
    {
        return engine->StartStepRecording(clip, [this](uint32_t message) {
            if (message == CStepRecorder::kStepComplete)
                ++steps;
        });
    }
    // Plays the messages into the core's input and waits until the input thread has handed on
    // the last one (followed by an all-notes-off, which the step recorder never stores).
    void Play(const std::vector<std::vector<uint8_t>>& messages)
    {
        for (const auto& m : messages)
            Virtual().Inject(0, frame++, m);
        Virtual().Inject(0, frame++, {0xBF, 123, 0});
        Virtual().Advance(512);
        frame += 512;
        engine->GetInputEvent()->Set();
        ASSERT_TRUE(marker.seen.Wait(3000));
    }
    std::vector<CEvent> Events()
    {
        std::vector<CEvent> out;
        CCritSecLock lock(engine->GetStepRecorder()->GetLock());
        for (int i = 0; i < clip->GetEventCount(); ++i) {
            int32_t at = 0;
            CEvent e(*clip->GetEventPtr(i, &at));
            e.SetTime(at);
            out.push_back(e);
        }
        return out;
    }

    MarkerObserver marker;
    CSeq* song = nullptr;
    CStream* clip = nullptr;
    std::atomic<int> steps{0};
    int64_t frame = 10;
};

TEST_F(StepRecorderFixture, AChordStoresEveryNoteAtTheStepAndAdvancesOnceAfterTheLastRelease)
{
    ASSERT_TRUE(Start());
    engine->StepRecordInput(0, 60, 0, 120);
    Play({{0x90, 60, 100}, {0x90, 64, 90}, {0x90, 67, 80}, {0x80, 60, 0}, {0x90, 64, 0}});
    EXPECT_EQ(steps.load(), 0) << "two keys released of three";
    EXPECT_EQ(engine->GetStepRecorder()->GetStepTime(), 0);
    Play({{0x80, 67, 0}});
    EXPECT_EQ(steps.load(), 1);
    EXPECT_EQ(engine->GetStepRecorder()->GetStepTime(), 120);
    auto events = Events();
    ASSERT_EQ(events.size(), 3u);
    const int keys[] = {60, 64, 67}, velocities[] = {100, 90, 80};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].GetType(), CEvent::Note);
        EXPECT_EQ(events[i].GetTime(), 0);
        EXPECT_EQ(events[i].GetKey(), keys[i]);
        EXPECT_EQ(events[i].GetVelocity(), velocities[i]);
        EXPECT_EQ(events[i].GetDuration(), 60);
    }
    // The next note goes to the new step, with the velocity override.
    engine->StepRecordInput(120, 30, 77, 120);
    Play({{0x91, 72, 10}, {0x81, 72, 0}});
    events = Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[3].GetTime(), 120);
    EXPECT_EQ(events[3].GetChannel(), 1);
    EXPECT_EQ(events[3].GetVelocity(), 77);
    EXPECT_EQ(events[3].GetDuration(), 30);
    EXPECT_EQ(steps.load(), 2);
}

// A key held down before recording began is released while nothing is held: that ends no step,
// and the count must not go below zero, or the next chord would never complete its step.
TEST_F(StepRecorderFixture, AReleaseOfAKeyHeldBeforeRecordingBeganEndsNoStep)
{
    ASSERT_TRUE(Start());
    engine->StepRecordInput(0, 60, 0, 120);
    Play({{0x80, 50, 0}, {0x90, 51, 0}});
    EXPECT_EQ(steps.load(), 0);
    EXPECT_EQ(engine->GetStepRecorder()->GetHeldKeys(), 0);
    Play({{0x90, 60, 100}, {0x80, 60, 0}});
    EXPECT_EQ(steps.load(), 1);
    EXPECT_EQ(engine->GetStepRecorder()->GetStepTime(), 120);
}

TEST_F(StepRecorderFixture, OtherMessagesAreStoredAtTheStepTimeAsTheirEvents)
{
    ASSERT_TRUE(Start());
    engine->StepRecordInput(480, 60, 0, 0);
    Play({{0xA2, 60, 33},
          {0xB2, 7, 99},
          {0xB2, 123, 0},   // all notes off: not stored
          {0xB2, 0, 1},     // bank select MSB ...
          {0xB2, 32, 2},    // ... and LSB, composed into the patch
          {0xC2, 5},
          {0xD2, 44},
          {0xE2, 0x10, 0x40},
          {0xF8}});         // clock: ignored
    const uint8_t sysx[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    engine->GetInputMonitor()->NotifyLongMsg(sysx, sizeof sysx);
    auto events = Events();
    ASSERT_EQ(events.size(), 6u);
    for (const CEvent& e : events)
        EXPECT_EQ(e.GetTime(), 480);
    EXPECT_EQ(events[0].GetType(), CEvent::KeyAft);
    EXPECT_EQ(events[0].GetData2(), 33);
    EXPECT_EQ(events[1].GetType(), CEvent::Control);
    EXPECT_EQ(events[1].GetParamNumber(), 7);
    EXPECT_EQ(events[1].GetValue(), 99);
    EXPECT_EQ(events[2].GetType(), CEvent::Patch);
    EXPECT_EQ(events[2].GetPatch(), 5);
    EXPECT_EQ(events[2].GetBank(), 1 * 128 + 2);
    EXPECT_EQ(events[2].GetChannel(), 2);
    EXPECT_EQ(events[3].GetType(), CEvent::ChanAft);
    EXPECT_EQ(events[3].GetValue(), 44);
    EXPECT_EQ(events[4].GetType(), CEvent::Wheel);
    EXPECT_EQ(events[4].GetWheelValue(), 0x10 + 128 * 0x40);
    EXPECT_EQ(events[5].GetType(), CEvent::SysxData);
    EXPECT_EQ(steps.load(), 0) << "a step length of 0 never completes a step by itself";
}

TEST_F(StepRecorderFixture, OneRecorderAtATimeAndNoneWithoutAClip)
{
    EXPECT_FALSE(engine->StartStepRecording(nullptr, {}));
    ASSERT_TRUE(Start());
    EXPECT_TRUE(engine->IsStepRecording());
    EXPECT_FALSE(Start());
    EXPECT_TRUE(engine->StopStepRecording());
    EXPECT_FALSE(engine->StopStepRecording());
    EXPECT_FALSE(engine->IsStepRecording());
    // Stopped: input goes nowhere.
    Play({{0x90, 60, 100}, {0x80, 60, 0}});
    EXPECT_EQ(clip->GetEventCount(), 0);
}

} // namespace
