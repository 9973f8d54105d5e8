// Effect chains playing through JACK: 16 stereo audio tracks, each with four of swh-lv2's effects
// in its insert (a gain, a parametric EQ band, a compressor and a look-ahead limiter), mixed
// into the engine's output on a private `jackd -d dummy` at 64 and 256 frames a period, played
// for HD_AUDIO_BENCH_SECONDS (default 60). Goal: no xrun. Reported: the worst process-cycle time,
// the server's mean and highest load, its xruns and the disk rings' underruns. The second
// benchmark plays the same song while the chains are edited all the time: an effect inserted
// into one track's chain, moved to the next track's, removed there (goal: no xrun either).
#include "JackBenchEngine.h"

#include "support/Lv2Path.h"

#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AudTransport.h"
#include "engine/Engine.h"
#include "engine/MidiPorts.h"
#include "engine/core/SeqCoreBase.h"
#include "plugins/AudFxChain.h"
#include "plugins/AudFxChains.h"
#include "plugins/Lv2World.h"
#include "plugins/PlugInClassId.h"
#include "plugins/PlugInManager.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace fxchainsbench {

constexpr int kTracks = 16;
constexpr const char* kEffects[] = {"http://plugin.org.uk/swh-plugins/amp", "http://plugin.org.uk/swh-plugins/singlePara",
                                    "http://plugin.org.uk/swh-plugins/sc4",
                                    "http://plugin.org.uk/swh-plugins/fastLookaheadLimiter"};

FxInfo Effect(const char* uri)
{
    FxInfo info{};
    info.clsid = ClassIdFromUri(uri);
    return info;
}

struct ChainsBench {
    benchjack::EngineOnPrivateServer rig;
    CEngine* engine = nullptr;
    CSeq* song = nullptr;
    jack_client_t* probe = nullptr;
    std::atomic<int> xruns{0};
    std::string error;

    std::unique_ptr<hd::test::Lv2Path> lv2;  // swh-lv2's bundles only

    bool Open(uint32_t period, int seconds)
    {
        if (!rig.Open(period)) {
            error = "no private jackd or engine";
            return false;
        }
        if (!hd::test::PackageInstalled("swh-lv2")) {
            error = "swh-lv2 is not installed";
            return false;
        }
        lv2 = std::make_unique<hd::test::Lv2Path>(rig.home + "/lv2", std::vector<std::string>{"swh-lv2"});
        engine = rig.engine.get();
        engine->GetAudioTransport().SetInsertSource(&CAudFxChains::InsertSource());
        const std::string wave = rig.home + "/s.wav";
        const std::string cmd = "sox -n -r 48000 -b 16 -c 2 '" + wave + "' synth " + std::to_string(seconds + 2) +
                                " sine 300 sine 500 gain -30 2>/dev/null";
        if (std::system(cmd.c_str()) != 0) {
            error = "sox failed";
            return false;
        }
        song = CSeq::Create();
        CAudEvent* source = CAudEvent::Create();
        if (!source->ImportRiffWave(song->GetAudDocument(), wave.c_str())) {
            error = "import failed";
            return false;
        }
        for (int t = 0; t < kTracks; ++t) {
            CTrack* track = CTrack::Create(song, t);
            track->SetPort(engine->GetMidiPorts().AudioChannelToPort(0));
            track->SetPan(t * 8);
            CEvent e;
            e.InitAudio(source->CreateClone());
            e.SetTime(t);
            CStream::Create(track, 4096, true)->AppendEvent(e);
            CAudFxChain* chain = CAudFxChains::GetTrackChain(*song->GetAudDocument(), t);
            for (const char* uri : kEffects)
                if (!chain || !chain->Insert(chain->GetCount(), Effect(uri))) {
                    error = std::string("cannot insert ") + uri;
                    return false;
                }
        }
        CAudEvent::Destroy(source);
        jack_status_t st;
        probe = jack_client_open("hdfxbenchprobe", JackNoStartServer, &st);
        if (!probe) {
            error = "no probe client";
            return false;
        }
        jack_set_xrun_callback(probe, [](void* arg) {
            static_cast<ChainsBench*>(arg)->xruns.fetch_add(1);
            return 0;
        }, this);
        jack_activate(probe);
        if (!engine->SetPlaySong(song)) {
            error = "the engine refused the song";
            return false;
        }
        return true;
    }

    // Plays from the start for the seconds (or until the song ends), calling during() every 20 ms
    // on this thread; the figures go to the state's counters.
    void Play(benchmark::State& state, int seconds, const std::function<void()>& during)
    {
        auto* core = dynamic_cast<CSeqCoreBase*>(engine->GetCore());
        double loadSum = 0, loadMax = 0;
        int samples = 0;
        song->SetNow(0);
        const int64_t underrunsBefore = engine->GetAudioTransport().GetUnderrunCount();
        xruns.store(0);
        engine->Play(nullptr, nullptr, nullptr);
        if (core)
            core->ResetCycleStats();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end && engine->IsPlaying()) {
            engine->PumpAudio(nullptr);
            if (during)
                during();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const double load = jack_cpu_load(probe);
            loadSum += load;
            loadMax = std::max(loadMax, load);
            ++samples;
        }
        const bool playedThrough = engine->IsPlaying();
        engine->Stop(nullptr, false);
        if (!playedThrough)
            state.SkipWithError("the song stopped before the time was up");
        state.counters["worst_cycle_us"] = core ? core->GetWorstCycleNanos() / 1000.0 : -1;
        state.counters["period_us"] = static_cast<double>(state.range(0)) * 1e6 / benchjack::kRate;
        state.counters["jack_cpu_load_pct"] = samples ? loadSum / samples : 0;
        state.counters["jack_cpu_load_max_pct"] = loadMax;
        state.counters["xruns"] = xruns.load();
        state.counters["underruns"] = static_cast<double>(engine->GetAudioTransport().GetUnderrunCount() - underrunsBefore);
    }

    ~ChainsBench()
    {
        if (probe)
            jack_client_close(probe);
        rig.CloseEngine();
        CSeq::Destroy(song);  // its chains with it
        lv2.reset();
        ResetPlugInDiscovery(true);
    }
};

int BenchSeconds()
{
    const char* s = std::getenv("HD_AUDIO_BENCH_SECONDS");
    return s && std::atoi(s) > 0 ? std::atoi(s) : 60;
}

void BM_EffectChainsOnJack(benchmark::State& state)
{
    const int seconds = BenchSeconds();
    ChainsBench bench;
    if (!bench.Open(static_cast<uint32_t>(state.range(0)), seconds)) {
        SkipRun(state, bench.error.c_str());
        return;
    }
    for (auto _ : state)
        bench.Play(state, seconds, nullptr);
    state.counters["effects"] = kTracks * 4;
}
BENCHMARK(BM_EffectChainsOnJack)->Arg(64)->Arg(256)->Iterations(1)->Unit(benchmark::kSecond);

// Every 20 ms one edit, in turn: a gain inserted at the head of track t's chain, moved to the end
// of track t+1's, removed there; then the next track.
void BM_EffectEditsWhilePlayingOnJack(benchmark::State& state)
{
    const int seconds = BenchSeconds();
    ChainsBench bench;
    if (!bench.Open(static_cast<uint32_t>(state.range(0)), seconds)) {
        SkipRun(state, bench.error.c_str());
        return;
    }
    CAudDocument& doc = *bench.song->GetAudDocument();
    int64_t edits = 0, refused = 0;
    int step = 0;
    auto edit = [&] {
        const int t = (step / 3) % kTracks;
        CAudFxChain* chain = CAudFxChains::GetTrackChain(doc, t);
        CAudFxChain* next = CAudFxChains::GetTrackChain(doc, (t + 1) % kTracks);
        bool done = false;
        switch (step % 3) {
        case 0:
            done = chain->Insert(0, Effect(kEffects[0]));
            break;
        case 1:
            done = chain->Move(0, *next, next->GetCount());
            break;
        case 2:
            done = next->Remove(next->GetCount() - 1);
            break;
        }
        ++step;
        ++(done ? edits : refused);
    };
    for (auto _ : state)
        bench.Play(state, seconds, edit);
    state.counters["edits"] = static_cast<double>(edits);
    state.counters["edits_refused"] = static_cast<double>(refused);
}
BENCHMARK(BM_EffectEditsWhilePlayingOnJack)->Arg(64)->Arg(256)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace fxchainsbench
