// Audio playback through JACK: 16 stereo audio tracks with volume automation mixed into the
// engine's output on a private `jackd -d dummy` at 64 and 256 frames a period, played for
// HD_AUDIO_BENCH_SECONDS (default 60): the worst process-cycle time, the server's load and its
// xruns. And a locate: the time from a new position until the rings are full and the play could
// start.
#include "JackBenchEngine.h"

#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AudTransport.h"
#include "engine/Engine.h"
#include "engine/EngineAudBridge.h"
#include "engine/MidiPorts.h"
#include "engine/core/SeqCoreBase.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Holds one rig for both benchmarks: Open starts the server and engine, builds the song, joins a
// second client that watches the server, and hands the song to the engine. It returns false at the
// first step that fails, and the benchmark then skips. The play benchmark pumps the audio from its
// own thread while it samples the load; the locate benchmark moves the transport directly without
// playing.
struct AudioBench {
    benchjack::EngineOnPrivateServer rig;
    CEngine* engine = nullptr;
    CSeq* song = nullptr;
    jack_client_t* probe = nullptr;
    std::atomic<int> xruns{0};

    bool Open(uint32_t period, int seconds)
    {
        if (!rig.Open(period))
            return false;
        engine = rig.engine.get();
        const std::string wave = rig.home + "/s.wav";
        // The wave is two seconds longer than the play, so the clips don't run out before the
        // clock does. Sixteen equal tracks add at most about 24 dB, so -30 dB leaves headroom
        // before volume and pan.
        const std::string cmd = "sox -n -r 48000 -b 16 -c 2 '" + wave + "' synth " + std::to_string(seconds + 2) +
                                " sine 300 sine 500 gain -30 2>/dev/null";
        if (std::system(cmd.c_str()) != 0)
            return false;
        song = CSeq::Create();
        CAudEvent* source = CAudEvent::Create();
        if (!source->ImportRiffWave(song->GetAudDocument(), wave.c_str()))
            return false;
        for (int t = 0; t < 16; ++t) {
            CTrack* track = CTrack::Create(song, t);
            track->SetPort(engine->GetMidiPorts().AudioChannelToPort(0));
            track->SetPan(t * 8);
            CStream* clip = CStream::Create(track, 4096, true);
            CEvent e;
            // Each track's event gets its own clone; the source goes to no event and is destroyed
            // after the loop.
            e.InitAudio(source->CreateClone());
            e.SetTime(t);
            clip->AppendEvent(e);
            // A volume ramp: a controller every 10 ticks.
            for (int32_t tick = 0; tick < 120 * 2 * (seconds + 2); tick += 10) {
                CEvent c;
                c.Init(CEvent::Control, tick);
                c.SetData1(7);
                // Values run from 64 to 127 and wrap, shifted by the track: on track 3, tick 600
                // gives 64 + 63 = 127 and tick 610 gives 64 again.
                c.SetData2(64 + (tick / 10 + t) % 64);
                clip->AppendEvent(c);
            }
        }
        CAudEvent::Destroy(source);
        jack_status_t st;
        probe = jack_client_open("hdaudiobenchprobe", JackNoStartServer, &st);
        if (!probe)
            return false;
        // JACK wants callbacks set before the client is activated. This one runs outside the
        // benchmark's thread, hence the atomic counter.
        jack_set_xrun_callback(probe, [](void* arg) {
            static_cast<AudioBench*>(arg)->xruns.fetch_add(1);
            return 0;
        }, this);
        jack_activate(probe);
        return engine->SetPlaySong(song);
    }
    ~AudioBench()
    {
        // The probe leaves first, then the engine closes, and only then is the song it was given
        // destroyed.
        if (probe)
            jack_client_close(probe);
        rig.CloseEngine();
        CSeq::Destroy(song);
    }
};

int BenchSeconds()
{
    const char* s = std::getenv("HD_AUDIO_BENCH_SECONDS");
    // Text that isn't a number reads as 0, so it falls back to 60, as do zero and negative values.
    return s && std::atoi(s) > 0 ? std::atoi(s) : 60;
}

void BM_AudioTracksOnJack(benchmark::State& state)
{
    const int seconds = BenchSeconds();
    AudioBench bench;
    if (!bench.Open(static_cast<uint32_t>(state.range(0)), seconds)) {
        SkipRun(state, "no private jackd, sox or engine");
        return;
    }
    auto* core = dynamic_cast<CSeqCoreBase*>(bench.engine->GetCore());
    double worstUs = 0, load = 0;
    int64_t underruns = 0;
    for (auto _ : state) {
        bench.song->SetNow(0);
        // The underrun count is not reset here, so the figure is the difference over this play.
        const int64_t before = bench.engine->GetAudioTransport().GetUnderrunCount();
        bench.xruns.store(0);
        bench.engine->Play(nullptr, nullptr, nullptr);
        // Reset after Play, so cycles before this point don't count towards the worst.
        core->ResetCycleStats();
        double loadSum = 0;
        int samples = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end && bench.engine->IsPlaying()) {
            bench.engine->PumpAudio(nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            loadSum += jack_cpu_load(bench.probe);
            ++samples;
        }
        bench.engine->Stop(nullptr, false);
        worstUs = core->GetWorstCycleNanos() / 1000.0;
        load = samples ? loadSum / samples : 0;
        underruns = bench.engine->GetAudioTransport().GetUnderrunCount() - before;
    }
    state.counters["worst_cycle_us"] = worstUs;
    // The limit the worst cycle is held against: 64 frames at 48000 a second would be about 1333
    // us.
    state.counters["period_us"] = state.range(0) * 1e6 / benchjack::kRate;
    state.counters["jack_cpu_load_pct"] = load;
    state.counters["xruns"] = bench.xruns.load();
    state.counters["underruns"] = static_cast<double>(underruns);
}
BENCHMARK(BM_AudioTracksOnJack)->Arg(64)->Arg(256)->Iterations(1)->Unit(benchmark::kSecond);

// From a new position to rings full of the 16 tracks' audio (what Play waits for).
void BM_AudioLocateReady(benchmark::State& state)
{
    AudioBench bench;
    if (!bench.Open(256, 20)) {
        SkipRun(state, "no private jackd, sox or engine");
        return;
    }
    auto* bridge = dynamic_cast<CEngineAudBridge*>(bench.song->GetAudBridge());
    bridge->SetPlayDocument();
    int64_t at = 0;
    for (auto _ : state) {
        // Steps through 3, 6, 9, 12 and 0 seconds, so each locate really moves and stays inside
        // the 22-second wave.
        at = (at + 48000 * 3) % (48000 * 15);
        bench.engine->GetAudioTransport().SetPosition(at);
        bench.engine->GetAudioTransport().PreRoll();
    }
}
BENCHMARK(BM_AudioLocateReady)->Unit(benchmark::kMillisecond);

}  // namespace
