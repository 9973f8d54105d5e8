// The threads of the engine playing a song on a private JACK server (an audio track and a MIDI
// track through the built-in synth) each carry a name of their own, as a profiler or `top -H`
// shows them: none is left with the name of the thread that started it.
#include "AudioJackFixture.h"

#include "engine/MidiPorts.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The name of each thread of this process, by its id.
std::map<int, std::string> ThreadNames()
{
    std::map<int, std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        names[std::stoi(task.path().filename().string())] = name;
    }
    return names;
}

std::string Listing(const std::map<int, std::string>& names)
{
    std::string text;
    for (const auto& [tid, name] : names)
        text += std::to_string(tid) + " '" + name + "'\n";
    return text;
}

class ThreadNamesJack : public AudioJack {};

TEST_F(ThreadNamesJack, EveryThreadOfAPlayingEngineIsNamed)
{
    REQUIRE_JACK();
    // The engine opens first, so that the JACK library's threads are all started after it asked
    // for their names.
    WriteIni("[Options]\nSendLocalOff=0\nAudioOutputs=1\nAudioInputs=1\nAudioConnectSystem=0\n");
    ASSERT_EQ(engine->Open(""), CEngine::openOk);
    CAudStore::SetFolder((std::filesystem::path(home) / "audio").string());
    song = CSeq::Create();
    engine->GetMidiPorts().CloseMidiOutPorts();
    ASSERT_TRUE(engine->GetMidiPorts().OpenMidiOutPortByName("SoundFont synth"));

    const std::string wave = Sox("a.wav", "-c 1");
    ASSERT_FALSE(wave.empty());
    AddWave(1, wave, 0, 64);
    CStream* midi = CStream::Create(CTrack::Create(song, 2), 4, true);
    CEvent n;
    n.Init(CEvent::Note, 0);
    n.SetKey(60);
    n.SetVelocity(100);
    n.SetDuration(240);
    midi->AppendEvent(n);
    ASSERT_TRUE(engine->SetPlaySong(song));
    const int64_t before = engine->GetAudioTransport().GetStartFrame();
    ASSERT_TRUE(engine->Play(nullptr, nullptr, nullptr));
    WaitForStart(before);
    for (int i = 0; i < 40; ++i) {
        engine->PumpAudio(nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::map<int, std::string> names = ThreadNames();
    engine->Stop(nullptr, false);

    std::multiset<std::string> seen;
    for (const auto& [tid, name] : names)
        seen.insert(name);
    for (const char* want : {"renderer", "midi input", "audio disk", "core clock", "jack process", "jack client", "synth"})
        EXPECT_TRUE(seen.count(want)) << want << " missing among\n" << Listing(names);
    // A thread nobody named keeps the name of the one that started it: here the test's own.
    // ThreadSanitizer's own background thread, started before main, is the one such thread allowed.
#if defined(__SANITIZE_THREAD__)
    const int sanitizerThreads = 1;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    const int sanitizerThreads = 1;
#else
    const int sanitizerThreads = 0;
#endif
#else
    const int sanitizerThreads = 0;
#endif
    const std::string mainName = names.at(getpid());
    int unnamed = 0;
    for (const auto& [tid, name] : names)
        unnamed += tid != getpid() && name == mainName;
    EXPECT_LE(unnamed, sanitizerThreads) << "an unnamed thread among\n" << Listing(names);
}

} // namespace
