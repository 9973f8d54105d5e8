// An audio track's controller values while its song plays on a private JACK server: the clip's
// controllers reach the values at a start from zero and at a seek (the search back), console
// moves add a key to the track's values and to the audio document's while the song plays and
// loops, and the interface thread reads the values as the console does and saves the song between
// the play thread's passes. Under ThreadSanitizer
// (scripts/tsan) this is where a write of the values off the interface thread would show.
#include "AudioJackFixture.h"

#include "song/SeqFile.h"
#include "song/SongFileStatus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

CEvent Controller(int32_t tick, int channel, int number, int value)
{
    CEvent e;
    e.Init(CEvent::Control, tick);
    e.SetChannel(channel);
    e.SetData1(number);
    e.SetData2(value);
    return e;
}

} // namespace

TEST_F(AudioJack, AnAudioTracksControllersAreReadAndSavedWhileItPlaysLoopsAndSeeks)
{
    REQUIRE_JACK();
    jacktest::PeerClient peer(jacktest::UniqueName("hdaudio_ctrl"));
    ASSERT_TRUE(peer.IsOpen());
    OpenWith(peer);
    const std::string wave = Sox("a.wav", "-c 1");
    ASSERT_FALSE(wave.empty());

    // Volume and the first bus's send at the start, volume and pan later; the song loops over
    // its first second.
    AddWave(1, wave, 0, 64);
    CTrack* track = song->GetTrack(1);
    ASSERT_NE(track, nullptr);
    CStream* clip = track->GetStreams().GetAt(0);
    const int32_t beat = song->GetTimebase();
    for (const CEvent& e : {Controller(0, 0, 7, 100), Controller(0, 0, 91, 80), Controller(beat / 2, 0, 7, 90),
                            Controller(beat, 0, 10, 30)})
        ASSERT_TRUE(clip->InsertEvents(clip->FindTimeAfter(e.GetTime()), e, 1));
    CSeq::Loop loop;
    loop.stopAtEnd = loop.loopContinuously = 1;
    loop.end = 2 * beat;
    song->SetLoop(loop);
    const std::string saved = (std::filesystem::path(home) / "playing.tml").string();

    // Plays about a second and a half, looping; the interface thread reads, saves and moves the
    // second bus's send, whose key is new, in between.
    auto playWhileReading = [&](int32_t from) {
        song->SetNow(from);
        ASSERT_TRUE(engine->SetPlaySong(song));
        const int64_t before = engine->GetAudioTransport().GetStartFrame();
        ASSERT_TRUE(engine->Play(nullptr, nullptr, nullptr));
        const int64_t start = WaitForStart(before);
        ASSERT_NE(start, before);
        for (int step = 0; peer.FrameNow() < start + jacktest::Rate * 3 / 2; ++step) {
            int sum = 0;
            for (int controller : {7, 10, 91, 94})
                for (int channel = 0; channel < 2; ++channel)
                    sum += track->GetAudioCtrlValue(channel, controller);
            // The first bus's return, as the console's bus strip reads it.
            sum += song->GetAudioCtrlValue(-1, 0, 92);
            EXPECT_GE(sum, -9);
            if (step % 8 == 0) {
                ASSERT_EQ(SaveSongToPath(song, saved), sfsSuccess);
            }
            if (step == 20)
                engine->SendTrackEventNow(track, Controller(0, 1, 94, 20));
            if (step == 30)
                engine->GetMidiPorts().SendEventNow(-1, 0, Controller(0, 0, 92, 100), 0, 0);
            engine->PumpAudio(nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(engine->Stop(nullptr, false));
    };

    struct Case {
        const char* name;
        int32_t from;
        int volume, pan;  // the values after the play: the clip's before the start, else the track's pan
    } cases[] = {{"from the start", 0, 100, 64}, {"from a seek past both later controllers", beat * 3 / 2, 90, 30}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        playWhileReading(k.from);
        EXPECT_EQ(track->GetAudioCtrlValue(0, 7), k.volume);
        EXPECT_EQ(track->GetAudioCtrlValue(0, 10), k.pan);
        EXPECT_EQ(track->GetAudioCtrlValue(0, 91), 80);
        EXPECT_EQ(track->GetAudioCtrlValue(1, 94), 20);
        EXPECT_EQ(song->GetAudioCtrlValue(-1, 0, 92), 100);
    }

    // The last save, taken while the song played from the seek, holds those values.
    CSeq* loaded = CSeq::Create();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(LoadSongFromPath(loaded, saved), sfsSuccess);
    const CTrack* back = loaded->GetTrack(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetAudioCtrlValue(0, 7), 90);
    EXPECT_EQ(back->GetAudioCtrlValue(0, 10), 30);
    EXPECT_EQ(back->GetAudioCtrlValue(0, 91), 80);
    EXPECT_EQ(back->GetAudioCtrlValue(1, 94), 20);
    EXPECT_EQ(loaded->GetAudioCtrlValue(-1, 0, 92), 100);
    CSeq::Destroy(loaded);
}
