// Console controls moved by MIDI messages through JACK: a client of a private `jackd -d dummy`
// sends controller 7 on channel 1 into the engine's MIDI input at 1000 and at 10 000 messages a
// second for HD_REMOTE_BENCH_SECONDS (default 10); each message moves track 1's volume fader,
// listed for controller 7. The counters: the latency from the sending client's cycle to the fader's
// move on the user-interface thread, 50th and 99th percentile (goal: 99th under 20 ms at
// 1000/s), the most messages sent but not yet moved at once, the messages lost, and the server's
// xruns. A control grouped with the fader notes each move as the group hands it on.
#include "JackBenchServer.h"
#include "support/EngineTransport.h"
#include "support/TestPlayTransport.h"
#include "console/ConsoleControl.h"
#include "console/ConsoleGroup.h"
#include "document/TunemillDoc.h"
#include "engine/Engine.h"
#include "engine/MidiInputMonitor.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/ui/UiApp.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/console/ConsoleControls.h"
#include "views/console/ConsoleEventObserver.h"
#include "views/console/ConsoleView.h"
#include "views/console/MidiTrackStrip.h"

#include "BenchSkip.h"

#include <QApplication>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

int RemoteBenchSeconds()
{
    const char* s = std::getenv("HD_REMOTE_BENCH_SECONDS");
    return s && std::atoi(s) > 0 ? std::atoi(s) : 10;
}

using CRemoteSender = benchjack::CcSender;

// Beside the console's observer on the input thread: when each controller message reached the
// program's input thread, so that the latency splits into the engine's part (JACK cycle to input
// thread) and the console's (posted, then moved on the user-interface thread).
class CInputProbe : public CMidiInputMonitor::CObserver {
public:
    explicit CInputProbe(size_t total) : at(total, 0) {}
    void OnShortMsg(uint32_t message) override
    {
        if ((message & 0xF0) != 0xB0)
            return;
        const size_t k = count.load(std::memory_order_relaxed);
        if (k < at.size())
            at[k] = static_cast<int64_t>(jack_get_time());
        count.store(k + 1, std::memory_order_release);
    }
    void OnLongMsg(const uint8_t*, uint32_t) override {}
    std::vector<int64_t> at;
    std::atomic<size_t> count{0};
};

// Grouped with the fader: the group hands it each move of the fader, and it notes the time.
class CMoveProbe : public CConsoleControl, public IConsoleControlOwner {
public:
    CMoveProbe()
    {
        SetOwner(this);
        SetRange(0, 127);
    }
    std::vector<int64_t> movedAt;

    CSeq* GetSong() override { return nullptr; }
    int GetTrackNumber() const override { return -1; }
    bool IsRecordingConsole() override { return false; }
    void MarkRecorded() override {}
    void OnRemoteValue(CConsoleControl*, float, bool) override { movedAt.push_back(static_cast<int64_t>(jack_get_time())); }

protected:
    float SetWindowValue(float value) override { return m_value = value; }
    float GetWindowValue() const override { return m_value; }
    void SetControlRange(float, float) override {}

private:
    float m_value = 0;
};

void BM_ConsoleRemoteLatency(benchmark::State& state)
{
    CUiApp::Ensure();
    const int seconds = RemoteBenchSeconds();
    benchjack::PrivateServer server;
    if (!server.Start()) {
        SkipRun(state, "no private jackd");
        return;
    }
    CRemoteSender sender;
    sender.perSecond = static_cast<int>(state.range(0));
    sender.total = static_cast<int64_t>(sender.perSecond) * seconds;
    sender.sentAt.assign(static_cast<size_t>(sender.total), 0);
    jack_status_t st;
    sender.client = jack_client_open("hdremotebench", JackNoStartServer, &st);
    if (!sender.client) {
        SkipRun(state, "no JACK client");
        return;
    }
    sender.out = jack_port_register(sender.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(sender.client, &CRemoteSender::Process, &sender);
    jack_set_xrun_callback(sender.client, [](void* arg) {
        static_cast<CRemoteSender*>(arg)->xruns.fetch_add(1);
        return 0;
    }, &sender);
    jack_activate(sender.client);

    char tmpl[] = "/tmp/hdremotebenchXXXXXX";
    const std::string home = mkdtemp(tmpl);
    setenv("HEARTHDESK_HOME", home.c_str(), 1);
    std::ofstream(home + "/RODOVI.INI") << "[Options]\nSendLocalOff=0\nAudioOutputs=0\nAudioInputs=0\n"
                                        << "[MIDI Input Devices]\n0=" << jack_port_name(sender.out) << "\n";
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    auto engine = std::make_unique<CEngine>();
    if (engine->Open("") != CEngine::openOk) {
        jack_client_close(sender.client);
        SkipRun(state, "the engine did not open");
        return;
    }
    std::vector<double> latencies, engineParts, consoleParts;
    int64_t depth = 0, lost = 0;
    CInputProbe input(static_cast<size_t>(sender.total));
    {
        auto doc = std::make_unique<CTunemillDoc>(16);
        CTrack* track = CTrack::Create(doc->GetSong(), 1);
        track->SetChannel(0);
        CStream::Create(track, 0, true);
        CEngineTestTransport transport(*engine);
        TestTransportScope scope(*doc, transport);  // the console observes the engine's input
        engine->SetPlaySong(doc->GetSong());  // the input thread runs from here
        CConsoleView view(doc.get());
        view.OnInitialUpdate();
        auto* strip = dynamic_cast<CMidiTrackStrip*>(view.FindTrackStrip(1));
        CMoveProbe probe;
        if (strip) {
            CConsoleFader& fader = strip->VolumeFader();
            fader.m_remoteType.SetValue(CConsoleControl::remoteController);
            fader.m_remoteController.m_value = 7;
            fader.m_remoteChannel.m_value = 0;
            CConsoleEventObserver::Get().AddControl(&fader);
            view.GetGroup(0)->Add(&fader);
            view.GetGroup(0)->Add(&probe);
        }
        engine->GetInputMonitor()->AddObserver(&input);
        for (auto _ : state) {
            if (!strip)
                break;
            sender.running.store(true, std::memory_order_release);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds + 2);
            while (std::chrono::steady_clock::now() < end) {
                QApplication::processEvents();
                depth = std::max(depth, sender.sent.load(std::memory_order_acquire) -
                                            static_cast<int64_t>(probe.movedAt.size()));
                if (sender.sent.load() == sender.total && static_cast<int64_t>(probe.movedAt.size()) >= sender.total)
                    break;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            sender.running.store(false);
        }
        // The k-th move is the k-th message: the input keeps their order.
        const size_t moved = std::min(probe.movedAt.size(), sender.sentAt.size());
        engine->GetInputMonitor()->RemoveObserver(&input);
        const size_t reached = std::min(moved, input.count.load());
        for (size_t k = 0; k < moved; ++k)
            latencies.push_back(static_cast<double>(probe.movedAt[k] - sender.sentAt[k]) / 1000.0);
        for (size_t k = 0; k < reached; ++k) {
            engineParts.push_back(static_cast<double>(input.at[k] - sender.sentAt[k]) / 1000.0);
            consoleParts.push_back(static_cast<double>(probe.movedAt[k] - input.at[k]) / 1000.0);
        }
        lost = sender.total - static_cast<int64_t>(probe.movedAt.size());
        view.GetGroup(0)->Remove(&probe, false);
        engine->SetPlaySong(nullptr);
    }
    engine->Close();
    engine.reset();
    jack_client_close(sender.client);
    std::filesystem::remove_all(home);
    if (latencies.empty()) {
        state.SkipWithError("no message moved the fader");
        return;
    }
    auto at = [](std::vector<double>& v, double p) {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
    };
    state.counters["p50 ms"] = at(latencies, 0.50);
    state.counters["p99 ms"] = at(latencies, 0.99);
    state.counters["max ms"] = latencies.back();
    // The two parts: JACK's cycle to our input thread, and our input thread to the move.
    state.counters["engine p99 ms"] = at(engineParts, 0.99);
    state.counters["console p50 ms"] = at(consoleParts, 0.50);
    state.counters["console p99 ms"] = at(consoleParts, 0.99);
    state.counters["most waiting"] = static_cast<double>(depth);
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["xruns"] = sender.xruns.load();
}
BENCHMARK(BM_ConsoleRemoteLatency)->ArgName("per_second")->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
