// The fixture of the console's tests on a private JACK server: the program with a song, the
// engine's two outputs captured and its inputs fed by the test's own client, sox-made waves on
// audio tracks, and the levels the meter tick hands to each strip.
#pragma once

#include "ConsoleJackFixture.h"
#include "ConsoleOfDocument.h"

#include "audio/AudChannels.h"
#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "audio/AudGain.h"
#include "audio/AudTransport.h"
#include "document/TunemillDoc.h"
#include "engine/Engine.h"
#include "engine/MidiPorts.h"
#include "engine/core/JackSeqCore.h"
#include "resources/CommandIds.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/AppViewFixture.h"
#include "views/base/AppViews.h"
#include "views/console/AudioTrackStrip.h"
#include "views/console/AuxStrip.h"
#include "views/console/AuxStripContainer.h"
#include "views/console/ConsoleView.h"
#include "views/console/ConsoleViewFactory.h"
#include "editing/UndoAction.h"
#include "editing/UndoHistory.h"
#include "views/console/MainStrip.h"
#include "views/track/TrackViewFactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace consolejack {

constexpr float kAmp = 0.5011872f;  // the sine's -6 dB

// Levels the meter tick hands to the strips, kept for the test (schedule thread), with the play
// position as the tick read them: the end of the frames they cover.
struct MeterTick {
    const CStrip* strip;
    float left, right;
    int64_t position;
};
inline std::mutex g_meterLock;
inline std::vector<MeterTick> g_meterLog;
// The transport of the application's engine while a test runs.
inline std::atomic<const CAudTransport*> g_meterTransport{nullptr};
inline void LogMeters(const CStrip* strip, float left, float right)
{
    const CAudTransport* transport = g_meterTransport.load();
    const int64_t position = transport ? transport->GetPosition() : 0;
    std::lock_guard<std::mutex> g(g_meterLock);
    g_meterLog.push_back({strip, left, right, position});
}
inline void ClearMeterLog()
{
    std::lock_guard<std::mutex> g(g_meterLock);
    g_meterLog.clear();
}
inline std::vector<MeterTick> MeterTicksOf(const CStrip* strip)
{
    std::lock_guard<std::mutex> g(g_meterLock);
    std::vector<MeterTick> out;
    for (const MeterTick& t : g_meterLog)
        if (t.strip == strip)
            out.push_back(t);
    return out;
}

class ConsoleAudioJack : public ConsoleJackFixture {
protected:
    void PrepareHome() override
    {
        StartPeer("hdconsoleaudio", "AudioOutputs=1\nAudioInputs=" + std::to_string(AudioInputCount()) +
                                        "\nAudioConnectSystem=0\n");
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(peer->OpenAudio(2, 1, jacktest::Rate * 90));
        CConsoleView::SetMeterObserver(&LogMeters);
    }
    void SetUp() override
    {
        ConsoleJackFixture::SetUp();
        if (app && app->GetEngine())
            g_meterTransport.store(&app->GetEngine()->GetAudioTransport());
    }
    // The engine's mono inputs; the peer's source feeds the first.
    virtual int AudioInputCount() const { return 1; }
    void TearDown() override
    {
        CConsoleView::SetMeterObserver(nullptr);
        g_meterTransport.store(nullptr);
        ConsoleJackFixture::TearDown();
        CAudStore::SetFolder("");
    }
    void CloseClients() override
    {
        if (patch)
            jack_client_close(patch);
        patch = nullptr;
    }
    // The engine's ports wired to the peer: outputs to its captures, its source to input 1.
    void Wire()
    {
        auto* core = dynamic_cast<CJackSeqCore*>(app->GetEngine()->GetCore());
        ASSERT_NE(core, nullptr);
        const std::vector<std::string> outs = core->GetAudioPortNames(false), ins = core->GetAudioPortNames(true);
        ASSERT_EQ(outs.size(), 2u);
        ASSERT_EQ(ins.size(), static_cast<size_t>(AudioInputCount()));
        jack_status_t st;
        patch = jack_client_open(jacktest::UniqueName("hdconsole_patch").c_str(), JackNoStartServer, &st);
        ASSERT_NE(patch, nullptr);
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(jack_connect(patch, outs[static_cast<size_t>(i)].c_str(), peer->AudioCaptureName(i).c_str()), 0);
        ASSERT_EQ(jack_connect(patch, peer->AudioSourceName(0).c_str(), ins[0].c_str()), 0);
        // One aux bus in the song (its engine gave it its own count).
        doc->GetSong()->GetAudDocument()->SetFxLoopCount(1);
        CAudStore::SetFolder((std::filesystem::path(home.Path()) / "audio").string());
    }
    // The audio document at the server's rate, so that a 48 kHz wave plays its own samples.
    void UseDeviceRate() { doc->GetSong()->GetAudDocument()->SetSampleRate(static_cast<int>(jacktest::Rate)); }
    std::vector<std::string> EnginePorts(bool inputs)
    {
        auto* core = dynamic_cast<CJackSeqCore*>(app->GetEngine()->GetCore());
        return core ? core->GetAudioPortNames(inputs) : std::vector<std::string>();
    }
    // A command's standard output.
    static std::string RunProgram(const std::string& command)
    {
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0)
                out.append(buf, n);
            pclose(p);
        }
        return out;
    }
    static bool HasPythonModules(const std::string& modules)
    {
        return RunProgram("/usr/bin/python3 -c 'import " + modules + "' 2>/dev/null && echo ok") == "ok\n";
    }
    std::string Sine(const std::string& name, int seconds)
    {
        const std::string path = home.File(name);
        const std::string cmd = "sox -n -r 48000 -b 16 -c 1 '" + path + "' synth " + std::to_string(seconds) +
                                " sine 440 gain -6 2>/dev/null";
        return std::system(cmd.c_str()) == 0 ? path : std::string();
    }
    CTrack* AudioTrack(int number, const std::string& wave)
    {
        CSeq* song = doc->GetSong();
        CTrack* track = song->GetTrack(number) ? song->GetTrack(number) : CTrack::Create(song, number);
        track->SetPort(doc->Transport().AudioChannelToPort(0));
        if (!wave.empty()) {
            CStream* clip = CStream::Create(track, 4, true);
            CAudEvent* aud = CAudEvent::Create();
            EXPECT_TRUE(aud->ImportRiffWave(song->GetAudDocument(), wave.c_str()));
            CEvent e;
            e.InitAudio(aud);
            e.SetTime(0);
            EXPECT_TRUE(clip->InsertEvents(0, e, 1));
        }
        return track;
    }
    CConsoleView* OpenConsole() { return consoletest::ConsoleOf(doc); }
    // A new song, wired, whose audio track 1 plays a 30 s sine, with its console open: the
    // track's strip and aux 1's. False (with a failure) when one is missing.
    struct SBusStrips {
        CTrack* track = nullptr;
        CAudioTrackStrip* strip = nullptr;
        CAuxStrip* aux = nullptr;
    };
    bool OpenTrackAndBus(SBusStrips& out)
    {
        if (!OpenDocument(std::string()))
            return false;
        Wire();
        out.track = AudioTrack(1, Sine("sine.wav", 30));
        CConsoleView* console = OpenConsole();
        out.strip = console ? dynamic_cast<CAudioTrackStrip*>(console->FindTrackStrip(1)) : nullptr;
        out.aux = console && console->GetAuxContainer() ? console->GetAuxContainer()->GetAux(0) : nullptr;
        EXPECT_TRUE(out.strip && out.aux) << "the console with the track's and the bus's strips";
        return out.strip && out.aux;
    }
    // The captured peak of a side over the next msec, after settle msec.
    float PeakAhead(int side, int settle, int msec)
    {
        RunFor(settle);
        const int64_t from = peer->FrameNow();
        RunFor(msec);
        const int64_t to = peer->FrameNow();
        const std::vector<float> got = peer->AudioCaptured(side);
        const int64_t base = peer->AudioCaptureStart();
        float peak = 0;
        for (int64_t f = from; f < to; ++f)
            if (f - base >= 0 && f - base < static_cast<int64_t>(got.size()))
                peak = std::max(peak, std::fabs(got[static_cast<size_t>(f - base)]));
        return peak;
    }
    static double Db(double v) { return 20.0 * std::log10(std::max(v, 1e-12)); }

    jack_client_t* patch = nullptr;
};

} // namespace consolejack
