// The audio disk thread of an engine on a private JACK server: it keeps the rings filled while a
// wave file plays, and once playback has stopped it sleeps instead of looking at them every few
// milliseconds, so an idle program after its first play wakes no more than before it.
#include "AudioJackFixture.h"

#include "song/Seq.h"
#include "support/ThreadSwitches.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using hd::test::ThreadSwitches;

class AudioDiskWakeJack : public AudioJack {};

TEST_F(AudioDiskWakeJack, TheDiskThreadSleepsOncePlaybackStopped)
{
    REQUIRE_JACK();
    jacktest::PeerClient peer(jacktest::UniqueName("hddiskwake"));
    ASSERT_TRUE(peer.IsOpen() && peer.OpenAudio(2, 0, jacktest::Rate * 4));
    OpenWith(peer);
    const std::string wave = Sox("a.wav", "-c 1");
    ASSERT_FALSE(wave.empty());
    const std::vector<std::string> outs = Ports(false);
    ASSERT_EQ(outs.size(), 2u);
    Connect(outs[0], peer.AudioCaptureName(0));
    AddWave(1, wave, 0, 0);
    ASSERT_TRUE(engine->SetPlaySong(song));
    const int64_t before = engine->GetAudioTransport().GetStartFrame();
    ASSERT_TRUE(engine->Play(nullptr, nullptr, nullptr));
    const int64_t start = WaitForStart(before);
    ASSERT_NE(start, before);
    RunUntil(peer, start + jacktest::Rate / 2);
    engine->Stop(nullptr, false);
    EXPECT_EQ(engine->GetAudioTransport().GetUnderrunCount(), 0);

    // Let a look that was due at the stop pass, then count a second of rest: a thread that polls
    // every 4 ms would wake some 250 times.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long rest = ThreadSwitches("audio disk");
    ASSERT_GE(rest, 0) << "no audio disk thread";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LE(ThreadSwitches("audio disk") - rest, 10);
}

} // namespace
