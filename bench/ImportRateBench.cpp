// Insert > Wave File of a 10-minute stereo 48 kHz float file into a song whose device runs at
// 44.1 kHz: the document's import converts it (goal: no more CPU than sox's "rate -v" on the
// same file, measured alongside, and round(frames x ratio) frames). Both report the CPU seconds
// of the work as "cpu_s": the process's own for the import, sox's for sox (on one thread, as
// OMP_NUM_THREADS=1 runs it; its worker threads would only add to its count).
#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "document/TunemillDoc.h"
#include "editing/ImportWaveFile.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include "ChildCost.h"
#include "TenMinuteWave.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kSongRate = 44100;

struct Files {
    std::string root, source, store;
    Files()
    {
        root = (std::filesystem::temp_directory_path() / "hd-import-rate-bench").string();
        std::filesystem::remove_all(root);
        store = root + "/store";
        std::filesystem::create_directories(store);
        source = root + "/ten-minutes-48k.wav";
        WriteTenMinuteWave(source, 440, 0.5, 660, 0.3);
    }
    ~Files() { std::filesystem::remove_all(root); }
    void EmptyStore()
    {
        for (const auto& e : std::filesystem::directory_iterator(store))
            std::filesystem::remove(e.path());
    }
};

Files& TheFiles()
{
    static Files f;
    return f;
}

void BM_ImportWave48kInto44k10Minutes(benchmark::State& state)
{
    Files& f = TheFiles();
    CAudStore::SetFolder(f.store);
    double cpu = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CTunemillDoc doc(16);
        // What the engine's bridge does for a new song when the device runs at 44.1 kHz.
        doc.GetSong()->GetAudDocument()->SetSampleRate(kSongRate);
        state.ResumeTiming();
        const double before = SelfCpuSeconds();
        if (ImportWaveFile(&doc, 1, 0, f.source, -1, false) != waveImported)
            state.SkipWithError("import failed");
        cpu += SelfCpuSeconds() - before;
        state.PauseTiming();
        const CTrack* track = doc.GetSong()->GetTrack(1);
        const CEvent* e = track ? track->GetStreams().GetAt(0)->GetEventPtr(0, nullptr) : nullptr;
        frames = e && e->GetAudEvent() ? e->GetAudEvent()->GetDuration() : -1;
        state.ResumeTiming();
    }
    f.EmptyStore();
    state.counters["cpu_s"] = cpu / double(state.iterations());
    // The rounded length: 28 800 000 frames at 48 kHz make 26 460 000 at 44.1 kHz.
    state.counters["frames"] = double(frames);
    state.counters["frames_wanted"] = double(std::llround(600.0 * kTenMinuteRate * kSongRate / kTenMinuteRate));
}
BENCHMARK(BM_ImportWave48kInto44k10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The goal's measure: sox's very high quality converter on the same file.
void BM_SoxRateV48kTo44k10Minutes(benchmark::State& state)
{
    Files& f = TheFiles();
    RunChildBenchmark(state, "OMP_NUM_THREADS=1 sox -D '" + f.source + "' -r 44100 '" + f.root + "/sox.wav' rate -v",
                      "sox failed");
}
BENCHMARK(BM_SoxRateV48kTo44k10Minutes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
