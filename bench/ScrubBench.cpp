// Scrub latency through JACK: on a private `jackd -d dummy` at 256 frames a period the engine
// scrubs a clip that is silent for two seconds and then a tone. From ScrubTo a place in the tone
// (what the scrub tool calls on a pointer move) to the first frame of the tone that a capture
// client hears, in the server's frames. The goal: one period + 20 ms at most.
#include "JackBenchEngine.h"

#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AudTransport.h"
#include "engine/Engine.h"
#include "engine/EngineAudBridge.h"
#include "engine/MidiPorts.h"
#include "engine/core/JackSeqCore.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace {

// An engine on a private server playing one audio clip, and a JACK client that listens to its
// output. The benchmark thread arms the listener through listening, and the process callback
// answers through heard; these two atomics are all they exchange during a measurement.
struct ScrubRig {
    benchjack::EngineOnPrivateServer host;
    CSeq* song = nullptr;
    jack_client_t* ear = nullptr;
    jack_port_t* in = nullptr;
    std::atomic<bool> listening{false};
    // Server frame of the first loud sample, or -1 while none has been heard.
    std::atomic<int64_t> heard{-1};

    static int OnProcess(jack_nframes_t n, void* arg)
    {
        auto* rig = static_cast<ScrubRig*>(arg);
        if (!rig->listening.load(std::memory_order_acquire))
            return 0;
        const auto* samples = static_cast<const float*>(jack_port_get_buffer(rig->in, n));
        // The threshold is a tenth of the tone's 0.5 peak in the file, so the padded silence does
        // not trigger it.
        for (jack_nframes_t i = 0; i < n; ++i)
            if (std::fabs(samples[i]) > 0.05f) {
                // Start frame of this period plus the offset in it, on the same frame count as
                // jack_frame_time, so the two can be subtracted.
                rig->heard.store(static_cast<int64_t>(jack_last_frame_time(rig->ear)) + i);
                // Disarms itself after the first hit, so later periods of the tone do not
                // overwrite the frame.
                rig->listening.store(false, std::memory_order_release);
                break;
            }
        return 0;
    }

    // Stops with false at the first step that fails; the destructor takes down what was made until
    // then.
    bool Open()
    {
        if (!host.Open(benchjack::kPeriod))
            return false;
        const std::string wave = host.home + "/s.wav";
        // The pad puts two seconds of silence in front of two seconds of tone, so at 48000 a
        // second the tone covers frames 96000 to 192000.
        if (std::system(("sox -n -r 48000 -b 16 -c 1 '" + wave + "' synth 2 sine 440 vol 0.5 pad 2@0 2>/dev/null").c_str()) != 0)
            return false;
        song = CSeq::Create();
        CAudEvent* source = CAudEvent::Create();
        if (!source->ImportRiffWave(song->GetAudDocument(), wave.c_str()))
            return false;
        CTrack* track = CTrack::Create(song, 0);
        track->SetPort(host.engine->GetMidiPorts().AudioChannelToPort(0));
        CStream* clip = CStream::Create(track, 0, true);
        CEvent e;
        e.InitAudio(source);
        clip->AppendEvent(e);
        if (!host.engine->SetPlaySong(song))
            return false;
        jack_status_t st;
        ear = jack_client_open("hdscrubbenchear", JackNoStartServer, &st);
        if (!ear)
            return false;
        in = jack_port_register(ear, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(ear, &OnProcess, this);
        if (!in || jack_activate(ear) != 0)
            return false;
        // With another kind of core the cast gives null, the port list stays empty and Open
        // returns false.
        auto* core = dynamic_cast<CJackSeqCore*>(host.engine->GetCore());
        const std::vector<std::string> outs = core ? core->GetAudioPortNames(false) : std::vector<std::string>();
        // The connection comes last because JACK refuses to connect ports of a client that is not
        // active.
        return !outs.empty() && jack_connect(ear, outs[0].c_str(), jack_port_name(in)) == 0;
    }
    ~ScrubRig()
    {
        // Order matters: scrubbing ends while the engine is open, the listener is closed so its
        // callback no longer uses this object, and the song goes only after the engine that plays
        // it.
        if (host.engine)
            host.engine->GetAudioTransport().EnableScrubbing(false);
        if (ear)
            jack_client_close(ear);
        host.CloseEngine();
        CSeq::Destroy(song);
    }
};

void BM_ScrubLatencyOnJack(benchmark::State& state)
{
    ScrubRig rig;
    if (!rig.Open()) {
        SkipRun(state, "no private jackd, sox or engine");
        return;
    }
    auto* bridge = dynamic_cast<CEngineAudBridge*>(rig.song->GetAudBridge());
    bridge->SetPlayDocument();
    CAudTransport& transport = rig.host.engine->GetAudioTransport();
    if (!transport.EnableScrubbing(true)) {
        SkipRun(state, "scrubbing did not start");
        return;
    }
    double worst = 0, sum = 0;
    int count = 0, missed = 0;
    for (auto _ : state) {
        // Quiet: a scrub in the silence, left until it has stopped.
        transport.SetPosition(48000 / 2);
        // One second into the clip, in the middle of the silence.
        transport.ScrubTo(48000);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Cleared before the listener is armed; the other way round, a frame just heard could be
        // wiped out.
        rig.heard.store(-1);
        rig.listening.store(true, std::memory_order_release);
        // Taken right before the call, so the time ScrubTo itself needs is part of the latency.
        const int64_t asked = jack_frame_time(rig.ear);
        // Three seconds in, the middle of the tone.
        transport.ScrubTo(48000 * 3);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        // The sleep does not coarsen the result, since the callback has already noted the exact
        // frame. The wait ends after one second if nothing is heard.
        while (rig.heard.load() < 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // Disarms the listener after a timeout too, so it is off during the next quiet phase.
        rig.listening.store(false);
        if (rig.heard.load() < 0) {
            ++missed;
            // A miss is given to the library as a full second but stays out of the mean and worst
            // counters.
            state.SetIterationTime(1.0);
            continue;
        }
        const double seconds = static_cast<double>(rig.heard.load() - asked) / benchjack::kRate;
        // The library gets no negative time, while the counters below use the difference as it is.
        state.SetIterationTime(std::max(seconds, 0.0));
        worst = std::max(worst, seconds);
        sum += seconds;
        ++count;
    }
    state.counters["mean_ms"] = count ? sum / count * 1000 : 0;
    state.counters["worst_ms"] = worst * 1000;
    // With 256 frames at 48000 a second the period is 5.3 ms, so the goal is about 25.3 ms.
    state.counters["goal_ms"] = (benchjack::kPeriod * 1000.0 / benchjack::kRate) + 20;
    state.counters["missed"] = missed;
}
// Manual time makes the library report the measured latency and not the length of the loop body,
// which includes the 300 ms pause.
BENCHMARK(BM_ScrubLatencyOnJack)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
