// Arming audio inputs for record-enabled tracks and turning what they recorded into clips with
// take numbers when a recording stops.
#include "audio/AudChannels.h"
#include "audio/AudEvent.h"
#include "audio/AudRecorder.h"
#include "audio/AudTransport.h"
#include "engine/AudioInputArming.h"
#include "engine/MidiPorts.h"
#include "engine/MidiRecorder.h"
#include "engine/PlayStreamList.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/SysxBankHost.h"
#include "song/Track.h"

#include <gtest/gtest.h>

namespace {

class AudioRecording : public testing::Test {
protected:
    void SetUp() override
    {
        CSysxBankHost::InstallIfNone();
        channels.SetCounts(2, 3);
        song = CSeq::Create();
        ASSERT_NE(song, nullptr);
    }
    void TearDown() override
    {
        arming.DisarmAudioInputs();
        CSeq::Destroy(song);
    }
    CTrack* AddTrack(int number, bool armed, int input)
    {
        CTrack* track = CTrack::Create(song, number);
        track->SetRecordArmed(armed);
        track->SetAudioInput(input);
        return track;
    }
    void Recorded(int input, int64_t start, int64_t duration, int pass = 0)
    {
        CAudEvent* e = CAudEvent::Create();
        e->SetDuration(duration);
        ASSERT_TRUE(channels.AddRecordedEvent(input, start, e, pass));
    }

    // The audio engine without the MIDI engine: recordings are taken from its channels.
    CAudChannels channels;
    CAudTransport transport{channels};
    CMidiPorts ports;
    CSeq* song = nullptr;
    CAudioInputArming arming{channels, ports};
};

TEST_F(AudioRecording, ArmsEachInputOnceForTheFirstTrackThatUsesIt)
{
    AddTrack(3, true, 1);
    AddTrack(5, true, 1);     // the same input: left to track 3
    AddTrack(7, true, -1);    // no input: never armed
    AddTrack(8, false, 2);    // not record enabled
    AddTrack(9, true, 0);
    arming.ArmAudioInputs(*song);
    EXPECT_EQ(arming.GetArmed(), (std::map<int, int>{{0, 9}, {1, 3}}));
    EXPECT_TRUE(channels.IsArmedForRecord(1));
    EXPECT_FALSE(channels.IsArmedForRecord(2));
    // Arming again without disarming changes nothing.
    song->GetTrack(8)->SetRecordArmed(true);
    arming.ArmAudioInputs(*song);
    EXPECT_EQ(arming.GetArmed().size(), 2u);
    arming.DisarmAudioInputs();
    EXPECT_TRUE(arming.GetArmed().empty());
    EXPECT_FALSE(channels.IsArmedForRecord(0));
    EXPECT_EQ(arming.GetAudioInputCount(), 3);
    EXPECT_FALSE(arming.GetAudioInputName(0).empty());
}

TEST_F(AudioRecording, RecordedClipsBecomeTakesOfTheArmedTrackAtStop)
{
    CTrack* first = AddTrack(3, true, 1);
    CTrack* second = AddTrack(5, true, 1);
    AddTrack(0, false, -1);   // the MIDI record track
    arming.ArmAudioInputs(*song);
    // Between two ticks: the clip's audio still begins on that very sample.
    const int64_t at = song->TicksToSamples(960) + 7;
    ASSERT_NE(song->TicksToSamples(song->SamplesToTicks(at)), at);
    Recorded(1, at, 1000, 0);
    Recorded(1, at, 2000, 1);
    Recorded(1, at, 3000, 2);
    Recorded(1, at + 500, 4000, 0);

    CPlayStreamList streams;
    CMidiRecorder recorder(streams);
    recorder.SetAudioTransport(&transport);
    ASSERT_TRUE(recorder.StartRecording(song));
    recorder.StopRecording(song, 2000, true);   // a discard does not reach the audio

    auto& finished = recorder.GetFinishedTakes();
    ASSERT_EQ(finished.size(), 4u);
    ASSERT_EQ(first->GetStreams().GetCount(), 4);
    EXPECT_EQ(second->GetStreams().GetCount(), 0);
    const int takes[] = {0, 1, 2, 0};
    const int64_t durations[] = {1000, 2000, 3000, 4000};
    for (size_t i = 0; i < finished.size(); ++i) {
        SCOPED_TRACE(i);
        CStream* clip = finished[i];
        EXPECT_EQ(clip->GetTrack(), first);
        EXPECT_TRUE(clip->IsListed());
        EXPECT_EQ(clip->GetTakeNumber(), takes[i]);
        ASSERT_EQ(clip->GetEventCount(), 1);
        int32_t tick = 0;
        const CEvent* e = clip->GetEventPtr(0, &tick);
        ASSERT_EQ(e->GetType(), CEvent::Audio);
        CEvent placed(*e);
        placed.SetTime(tick);
        EXPECT_EQ(placed.GetStartSample(song), i < 3 ? at : at + 500);
        EXPECT_EQ(e->GetAudEvent()->GetDuration(), durations[i]);
        EXPECT_EQ(recorder.GetFinishedTakePass(i), i < 3 ? static_cast<int>(i) : 0);
    }
    EXPECT_FALSE(recorder.TakeAudioLoss().Any());
    // Taken once: a second stop finds nothing more.
    ASSERT_TRUE(recorder.StartRecording(song));
    recorder.StopRecording(song, 2000, false);
    EXPECT_TRUE(recorder.GetFinishedTakes().empty());
}

// A track disarmed (or given another input) before the stop leaves its input's wave to nobody:
// no clip is made, and the wave is told with its store file rather than dropped unsaid.
TEST_F(AudioRecording, AWaveNoArmedTrackTakesIsToldNotDropped)
{
    AddTrack(3, true, 1);
    arming.ArmAudioInputs(*song);
    Recorded(1, 0, 10);
    song->GetTrack(3)->SetRecordArmed(false);   // disabled before the stop
    arming.DisarmAudioInputs();                  // and the input disarmed: the wave is kept all the same
    Recorded(1, 20, 10);
    CPlayStreamList streams;
    CMidiRecorder recorder(streams);
    recorder.SetAudioTransport(&transport);
    ASSERT_TRUE(recorder.StartRecording(song));
    recorder.StopRecording(song, 10, false);
    EXPECT_TRUE(recorder.GetFinishedTakes().empty());
    EXPECT_EQ(song->GetTrack(3)->GetStreams().GetCount(), 0);
    const SRecordedAudioLoss loss = recorder.TakeAudioLoss();
    ASSERT_EQ(loss.unplaced.size(), 2u);
    EXPECT_EQ(loss.unplaced[0].input, 1);
    EXPECT_FALSE(recorder.TakeAudioLoss().Any());   // told once
    // No input of the engine: nothing is kept (the clip is freed, which the leak check sees).
    EXPECT_FALSE(channels.AddRecordedEvent(CAudRecorder::MaxInputs, 0, CAudEvent::Create()));
}

}  // namespace
