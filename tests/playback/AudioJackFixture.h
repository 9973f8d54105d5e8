// The audio device tests' fixture: the engine opened on a private JACK server with one stereo
// output and one input, a song, a test client to patch ports with, wave files made by sox on
// audio tracks, and soundfile's and numpy's checks of what was heard (wavecheck.py).
#pragma once

#include "EngineFixture.h"
#include "JackTestServer.h"
#include "support/TestPaths.h"

#include "audio/AudChannels.h"
#include "audio/AudDocument.h"
#include "audio/AudEngine.h"
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "audio/AudTransport.h"
#include "engine/MidiPorts.h"
#include "engine/core/JackSeqCore.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class AudioJack : public EngineFixture {
protected:
    void TearDown() override
    {
        if (patch)
            jack_client_close(patch);
        if (engine)
            engine->Close();
        CSeq::Destroy(song);
        CAudStore::SetFolder("");
        EngineFixture::TearDown();
    }
    // The engine with the peer's MIDI capture as its output and one stereo output, one input.
    void OpenWith(jacktest::PeerClient& peer)
    {
        WriteIni("[Options]\nSendLocalOff=0\nAudioOutputs=1\nAudioInputs=1\nAudioConnectSystem=0\n[MIDI Output Devices]\n0=" +
                 peer.CaptureName() + "\n");
        ASSERT_EQ(engine->Open(""), CEngine::openOk);
        ASSERT_EQ(engine->GetAudioChannels().GetOutputCount(), 1);
        ASSERT_EQ(engine->GetAudioChannels().GetInputCount(), 1);
        CAudStore::SetFolder((std::filesystem::path(home) / "audio").string());
        song = CSeq::Create();
        ASSERT_NE(song, nullptr);
        ASSERT_EQ(song->GetAudDocument()->GetSampleRate(), static_cast<int>(jacktest::Rate));
        jack_status_t st;
        patch = jack_client_open(jacktest::UniqueName("hdaudio_patch").c_str(), JackNoStartServer, &st);
        ASSERT_NE(patch, nullptr);
    }
    void Connect(const std::string& from, const std::string& to)
    {
        ASSERT_EQ(jack_connect(patch, from.c_str(), to.c_str()), 0) << from << " -> " << to;
    }
    std::vector<std::string> Ports(bool inputs)
    {
        auto* core = dynamic_cast<CJackSeqCore*>(engine->GetCore());
        return core ? core->GetAudioPortNames(inputs) : std::vector<std::string>{};
    }
    // The sender's one audio source patched into the engine's input. The sender is a client of its
    // own: were it also the engine's MIDI capture, the graph would be a loop and the server would
    // hand the engine the sender's audio one period late.
    void PatchSender(jacktest::PeerClient& sender)
    {
        ASSERT_TRUE(sender.IsOpen());
        ASSERT_TRUE(sender.OpenAudio(0, 1, 0));
        const std::vector<std::string> ins = Ports(true);
        ASSERT_EQ(ins.size(), 1u);
        Connect(sender.AudioSourceName(0), ins[0]);
    }
    // Three seconds to send in whole 16-bit steps, so that a take's file holds exactly what was sent.
    static std::vector<float> StepSignal()
    {
        std::vector<float> signal(jacktest::Rate * 3);
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] = static_cast<float>((static_cast<int>(i * 97 % 4001) - 2000) / 32768.0);
        return signal;
    }
    std::string Sox(const std::string& name, const std::string& args)
    {
        const std::string path = (std::filesystem::path(home) / name).string();
        const std::string cmd = "sox -n -r " + std::to_string(jacktest::Rate) + " -b 16 " + args + " '" + path +
                                "' synth 1 " + (args.find("-c 2") != std::string::npos ? "sine 300 sine 700" : "sine 440") +
                                " gain -6 2>/dev/null";
        return std::system(cmd.c_str()) == 0 ? path : std::string();
    }
    // A clip of the wave file at a tick on an audio track of the output, panned.
    const CAudEvent* AddWave(int number, const std::string& path, int32_t tick, int pan)
    {
        CTrack* track = CTrack::Create(song, number);
        track->SetPort(engine->GetMidiPorts().AudioChannelToPort(0));
        track->SetPan(pan);
        CStream* clip = CStream::Create(track, 4, true);
        CAudEvent* aud = CAudEvent::Create();
        CAudEvent* right = CAudEvent::Create();
        EXPECT_TRUE(aud->ImportRiffWave(song->GetAudDocument(), path.c_str()));
        CAudEvent::Destroy(right);
        CEvent e;
        e.InitAudio(aud);
        e.SetTime(tick);
        EXPECT_TRUE(clip->InsertEvents(0, e, 1));
        return clip->GetEventPtr(0, nullptr)->GetAudEvent();
    }
    void RunUntil(jacktest::PeerClient& peer, int64_t frame)
    {
        for (int guard = 0; guard < 4000 && (peer.FrameNow() < frame || peer.FrameDone() < frame); ++guard) {
            engine->PumpAudio(nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The frame the audio transport reports playback began at, once it differs from before.
    int64_t WaitForStart(int64_t before)
    {
        for (int i = 0; i < 400 && engine->GetAudioTransport().GetStartFrame() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return engine->GetAudioTransport().GetStartFrame();
    }
    static std::vector<double> Samples(const CAudEvent* aud)
    {
        std::vector<double> s(static_cast<size_t>(aud->GetDuration() * aud->GetChannels()));
        EXPECT_TRUE(aud->GetWaveData(0, aud->GetDuration(), s.data()));
        return s;
    }

    // Runs wavecheck.py (soundfile and numpy) with lines on its input; its output, or nothing
    // with *missing set when a module is missing.
    std::string WaveCheck(const std::string& args, const std::string& input, bool* missing)
    {
        const std::filesystem::path in = std::filesystem::path(home) / "wavecheck.in";
        const std::filesystem::path out = std::filesystem::path(home) / "wavecheck.out";
        std::ofstream(in) << input;
        const int rc = std::system(("/usr/bin/python3 '" + hd::test::SourcePath("tests/playback/wavecheck.py") + "' " + args + " < '" + in.string() + "' > '" +
                                    out.string() + "'").c_str());
        *missing = WIFEXITED(rc) && WEXITSTATUS(rc) == 77;
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        EXPECT_TRUE(*missing || (WIFEXITED(rc) && WEXITSTATUS(rc) == 0)) << args;
        return text.str();
    }

    CSeq* song = nullptr;
    jack_client_t* patch = nullptr;
};
