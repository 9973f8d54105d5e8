// The built-in SoundFont synth on a private JACK server: how long its General MIDI set
// (FluidR3_GM.sf2, about 140 MB) takes to load against the `fluidsynth` program loading the same
// file, and the longest the calling thread waited on any call while it loaded (opening the port,
// asking for banks and names, queuing a bank); and a change of active song with the same banks,
// which loads nothing. And the synth's start-up: the CPU time and resident memory that opening it
// with its General MIDI set costs, loading whole files against loading samples only for the
// presets chosen.
#include "JackBenchServer.h"

#include "engine/Engine.h"
#include "engine/MidiPorts.h"
#include "engine/SoundFontBanks.h"
#include "engine/SoundFontOps.h"
#include "engine/core/JackSeqCore.h"
#include "engine/core/SoundFontSynth.h"
#include "song/Seq.h"
#include "support/SoundFontQueueHost.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

const char* kTimGm = "/usr/share/sounds/sf2/TimGM6mb.sf2";

void BM_SoundFontGmLoad(benchmark::State& state)
{
    benchjack::PrivateServer server;
    const std::string gm = CSoundFontSynth::DefaultSoundFontPath();
    if (gm.empty() || !server.Start()) {
        SkipRun(state, "no jackd or no fluid-soundfont-gm");
        return;
    }
    for (auto _ : state) {
        CJackSeqCore core("hdsfbench");
        core.Seq16Open(nullptr, nullptr, nullptr, nullptr);
        const int32_t dev = core.GetOwnMidiOutDev() - 1;
        uint32_t handle = 0;
        double longest = 0;
        auto timed = [&](auto&& call) {
            const auto t0 = Clock::now();
            call();
            longest = std::max(longest, Ms(Clock::now() - t0));
        };
        const auto start = Clock::now();
        timed([&] { core.Seq16MidiOutOpen(&handle, dev); });
        CSoundFontSynth* synth = core.GetSoundFontSynth(dev);
        if (!synth) {
            state.SkipWithError("the synth did not open");
            return;
        }
        // What the user-interface thread does meanwhile never waits for the load.
        while (!synth->IsReady()) {
            timed([&] { synth->IsBankLoaded(0); });
            timed([&] { synth->PresetName(0, 0); });
            timed([&] { core.Seq16MidiOutShortMsg(handle, 0x403C90); });
            SleepMsec(1);
        }
        const double loadMs = Ms(Clock::now() - start);
        timed([&] { synth->LoadBankAsync(1, kTimGm, nullptr); });
        state.counters["gm_load_ms"] = loadMs;
        state.counters["caller_longest_wait_ms"] = longest;
        core.Seq16MidiOutClose(handle);
        core.Seq16Close();
    }
    // The `fluidsynth` program on the same file: it loads it, finds no MIDI file to render and ends.
    const auto t0 = Clock::now();
    const std::string cmd = "fluidsynth -niq -F /dev/null " + gm + " > /dev/null 2>&1";
    if (std::system(cmd.c_str()) != -1)
        state.counters["fluidsynth_program_ms"] = Ms(Clock::now() - t0);
}
BENCHMARK(BM_SoundFontGmLoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double ResidentMb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Arg 0: whole files (as before samples loaded on demand); 1: samples of the chosen presets only.
void BM_SoundFontSynthStartUp(benchmark::State& state)
{
    benchjack::PrivateServer server;
    if (CSoundFontSynth::DefaultSoundFontPath().empty() || !server.Start()) {
        state.SkipWithError("no jackd or no fluid-soundfont-gm");
        return;
    }
    for (auto _ : state) {
        CJackSeqCore core("hdsfstart");
        core.SetSoundFontSamplesOnDemand(state.range(0) != 0);
        core.Seq16Open(nullptr, nullptr, nullptr, nullptr);
        const int32_t dev = core.GetOwnMidiOutDev() - 1;
        const double rss0 = ResidentMb();
        const double cpu0 = ProcessCpuMs();
        const auto t0 = Clock::now();
        uint32_t handle = 0;
        core.Seq16MidiOutOpen(&handle, dev);
        CSoundFontSynth* synth = core.GetSoundFontSynth(dev);
        if (!synth || !synth->WaitReady(120000) || !synth->WaitPreloaded(120000)) {
            state.SkipWithError("the synth did not open");
            break;
        }
        state.counters["ready_ms"] = Ms(Clock::now() - t0);
        state.counters["cpu_ms"] = ProcessCpuMs() - cpu0;
        state.counters["resident_mb"] = ResidentMb() - rss0;
        state.counters["on_demand"] = synth->LoadsSamplesOnDemand();
        core.Seq16MidiOutClose(handle);
        core.Seq16Close();
    }
}
BENCHMARK(BM_SoundFontSynthStartUp)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SoundFontSongChangeWithTheSameBanks(benchmark::State& state)
{
    benchjack::PrivateServer server;
    if (!std::filesystem::exists(kTimGm) || !server.Start()) {
        SkipRun(state, "no jackd or no timgm6mb-soundfont");
        return;
    }
    CEngine engine;
    engine.Open("");
    engine.GetMidiPorts().CloseMidiOutPorts();
    if (!engine.GetMidiPorts().OpenMidiOutPortByName("SoundFont synth")) {
        SkipRun(state, "no SoundFont synth");
        return;
    }
    // Loads finish on this thread, as on the program's user-interface thread.
    SoundFontQueueHost host;
    ISoundFontHost::Install(&host);
    CEngineSoundFontOps ops(*engine.GetCore());
    CSoundFontBanks banks;
    banks.Start(&ops, engine.GetMidiPorts());
    CSeq* songs[2] = {CSeq::Create(), CSeq::Create()};
    for (CSeq* song : songs)
        song->GetStringTable().Set(1, kTimGm);
    banks.LoadSongSoundFonts("/tmp/a.sqp", songs[0]);
    for (int i = 0; i < 3000 && banks.GetPendingLoads() > 0; ++i) {
        host.Drain();
        SleepMsec(10);
    }
    int n = 0;
    for (auto _ : state) {
        banks.LoadSongSoundFonts("/tmp/b.sqp", songs[++n % 2]);
        host.Drain();
        benchmark::DoNotOptimize(banks.GetPendingLoads());
    }
    state.counters["loads_queued"] = banks.GetPendingLoads();
    banks.Stop();
    ISoundFontHost::Install(nullptr);
    for (CSeq* song : songs)
        CSeq::Destroy(song);
    engine.Close();
}
BENCHMARK(BM_SoundFontSongChangeWithTheSameBanks)->Unit(benchmark::kMicrosecond);

}  // namespace
