// Audio takes through the program (in-process, offscreen) on a private JACK dummy server at 256
// frames a period: a client plays a sine into input 1, armed on an audio track, and ten takes of a
// second each are recorded and stopped with the program's own Record and Stop commands. The
// figures: the worst time of the program's process cycle over them against the period (a cycle
// that waited for the user-interface thread's stop, a lock or the disk would show here), and the
// server's xruns meanwhile.
#include "InProcessProgram.h"
#include "JackBenchServer.h"

#include "app/TunemillApp.h"
#include "document/TunemillDoc.h"
#include "engine/Engine.h"
#include "engine/MidiPorts.h"
#include "engine/core/JackSeqCore.h"
#include "engine/core/SeqCoreBase.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "song/Track.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>
#include <jack/jack.h>

#include <QApplication>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A sine on one output port, and the server's xruns.
struct SineSender {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    int64_t frame = 0;
    std::atomic<int> xruns{0};

    bool Open()
    {
        jack_status_t st;
        client = jack_client_open("hdtakebenchsine", JackNoStartServer, &st);
        if (!client)
            return false;
        port = jack_port_register(client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client, [](jack_nframes_t n, void* arg) {
            auto* self = static_cast<SineSender*>(arg);
            auto* out = static_cast<float*>(jack_port_get_buffer(self->port, n));
            for (jack_nframes_t i = 0; i < n; ++i)
                out[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 441.0 * static_cast<double>(self->frame++) / benchjack::kRate));
            return 0;
        }, this);
        jack_set_xrun_callback(client, [](void* arg) {
            static_cast<SineSender*>(arg)->xruns.fetch_add(1);
            return 0;
        }, this);
        return port && jack_activate(client) == 0;
    }
    ~SineSender()
    {
        if (client) {
            jack_deactivate(client);
            jack_client_close(client);
        }
    }
};

struct TakeRun : InProcessProgram {
    SineSender sender;

    const char* Start()
    {
        if (const char* error = StartProgram("hdtakebench", "[Options]\nSendLocalOff=0\nAutoConfigureMidi=0\nAudioOutputs=1\n"
                                                                "AudioInputs=1\nAudioConnectSystem=0\n"))
            return error;
        if (!sender.Open())
            return "the sine's client could not be opened";
        auto* core = app->GetEngine() ? dynamic_cast<CJackSeqCore*>(app->GetEngine()->GetCore()) : nullptr;
        const std::vector<std::string> ins = core ? core->GetAudioPortNames(true) : std::vector<std::string>{};
        if (ins.empty() || jack_connect(sender.client, jack_port_name(sender.port), ins[0].c_str()) != 0)
            return "the program has no input 1";
        CSeq* song = doc->GetSong();
        CTrack* track = song->GetTrack(1) ? song->GetTrack(1) : CTrack::Create(song, 1);
        track->SetPort(app->GetEngine()->GetMidiPorts().AudioChannelToPort(0));
        track->SetAudioInput(0);
        track->SetRecordArmed(true);
        doc->SetCurrentTrack(1);
        return nullptr;
    }
    void RunFor(int msec)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(msec);
        while (std::chrono::steady_clock::now() < end) {
            QApplication::processEvents();
            app->OnIdle(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

void BM_AudioTakesRecordedAndStopped(benchmark::State& state)
{
    TakeRun run;
    if (const char* error = run.Start()) {
        SkipRun(state, error);
        return;
    }
    auto* core = dynamic_cast<CSeqCoreBase*>(run.app->GetEngine()->GetCore());
    double worstUs = 0;
    int xruns = 0, takes = 0;
    for (auto _ : state) {
        run.RunFor(500);
        core->ResetCycleStats();
        const int before = run.sender.xruns.load();
        for (int i = 0; i < 10; ++i) {
            if (!run.app->RunCommand(ID_TRANSPORT_RECORD) || !run.app->IsTransportRunning()) {
                state.SkipWithError("recording did not start");
                return;
            }
            run.RunFor(1000);
            run.app->RunCommand(ID_TRANSPORT_STOP);
            run.RunFor(200);
        }
        worstUs = core->GetWorstCycleNanos() / 1000.0;
        xruns = run.sender.xruns.load() - before;
        takes = run.doc->GetUndoHistory().GetCount();
    }
    state.counters["worst_cycle_us"] = worstUs;
    state.counters["period_us"] = benchjack::kPeriod * 1e6 / benchjack::kRate;
    state.counters["xruns"] = xruns;
    state.counters["recording_steps"] = takes;
}
BENCHMARK(BM_AudioTakesRecordedAndStopped)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
