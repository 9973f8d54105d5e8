// The audio store on a 10-minute stereo 48 kHz float file: importing and compacting it (goal: at
// least as fast as `sox in.wav out.wav`, measured alongside), its waveform picture of the whole
// clip ready (goal: under 1 s) and cloning a clip (goal: the same time for any length).
#include "audio/AudDataCompactor.h"
#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "audio/AudPeaks.h"
#include "audio/AudWaveFile.h"
#include "audio/AudWavePictures.h"

#include "ChildCost.h"
#include "TenMinuteWave.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 48000;

// A scratch folder with the source file and an audio folder, made once for the run.
struct Fixture {
    std::string root, source, store;
    Fixture()
    {
        root = (std::filesystem::temp_directory_path() / "hd-audio-bench").string();
        std::filesystem::remove_all(root);
        store = root + "/store";
        std::filesystem::create_directories(store);
        source = root + "/ten-minutes.wav";
        WriteTenMinuteWave(source, 440, 0.5, 660, 0.3);
        CAudStore::SetFolder(store);
    }
    ~Fixture() { std::filesystem::remove_all(root); }
    void EmptyStore()
    {
        for (const auto& e : std::filesystem::directory_iterator(store))
            std::filesystem::remove(e.path());
    }
};

Fixture& Files()
{
    static Fixture f;
    return f;
}

struct Doc {
    CAudDocument* doc = CAudDocument::Create();
    Doc() { doc->SetSampleRate(kRate); }
    ~Doc() { CAudDocument::Destroy(doc); }
};

void BM_ImportWave10Minutes(benchmark::State& state)
{
    Fixture& f = Files();
    Doc d;
    for (auto _ : state) {
        CAudEvent* clip = CAudEvent::Create();
        if (!clip->ImportRiffWave(d.doc, f.source.c_str()))
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(clip->GetDuration());
        CAudEvent::Destroy(clip);
        state.PauseTiming();
        f.EmptyStore();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportWave10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The outside wave editor's round: the clip written out for the editor (reading it back is the
// import above).
void BM_ExportWave10Minutes(benchmark::State& state)
{
    Fixture& f = Files();
    Doc d;
    CAudEvent* clip = CAudEvent::Create();
    if (!clip->ImportRiffWave(d.doc, f.source.c_str()))
        state.SkipWithError("import failed");
    const std::string out = f.root + "/export.wav";
    for (auto _ : state)
        if (!clip->ExportRiffWave(kRate, out.c_str()))
            state.SkipWithError("export failed");
    CAudEvent::Destroy(clip);
    std::filesystem::remove(out);
    f.EmptyStore();
}
BENCHMARK(BM_ExportWave10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The goal's measure: sox copying the same file.
void BM_SoxCopy10Minutes(benchmark::State& state)
{
    Fixture& f = Files();
    RunChildBenchmark(state, "sox '" + f.source + "' '" + f.root + "/sox-copy.wav'", "sox failed");
}
BENCHMARK(BM_SoxCopy10Minutes)->Unit(benchmark::kMillisecond)->UseManualTime();

// From asking for the whole clip's picture to having it: the peak levels built on their thread
// from the store file (no peak file yet), as after an import.
void BM_WavePictureReady10Minutes(benchmark::State& state)
{
    Fixture& f = Files();
    Doc d;
    CAudEvent* clip = CAudEvent::Create();
    clip->ImportRiffWave(d.doc, f.source.c_str());
    std::vector<int32_t> columns(2 * 1000);
    for (auto _ : state) {
        state.PauseTiming();
        CAudPeaks::Forget();
        for (const auto& e : std::filesystem::directory_iterator(f.store))
            if (e.path().extension() == ".peak")
                std::filesystem::remove(e.path());
        // A fresh picture source each time: the last one keeps the picture it made.
        auto pictures = std::make_unique<CAudWavePictures>();
        state.ResumeTiming();
        bool notReady = false;
        bool ok = pictures->GetWavePicture(clip, 0, clip->GetDuration() - 1, columns.data(), 1000, &notReady);
        while (!ok && notReady) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (pictures->IsPictureReady(clip))
                ok = pictures->GetWavePicture(clip, 0, clip->GetDuration() - 1, columns.data(), 1000, &notReady);
        }
        if (!ok)
            state.SkipWithError("no picture");
        benchmark::DoNotOptimize(columns.data());
    }
    CAudPeaks::Forget();
    CAudEvent::Destroy(clip);
    f.EmptyStore();
}
BENCHMARK(BM_WavePictureReady10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// A later run: the picture from the peak file beside the store file.
void BM_WavePictureFromPeakFile10Minutes(benchmark::State& state)
{
    Fixture& f = Files();
    Doc d;
    CAudEvent* clip = CAudEvent::Create();
    clip->ImportRiffWave(d.doc, f.source.c_str());
    std::vector<int32_t> columns(2 * 1000);
    bool notReady = false;
    CAudWavePictures().GetWavePicture(clip, 0, clip->GetDuration() - 1, columns.data(), 1000, &notReady);
    CAudPeaks::WaitIdle(60000);
    for (auto _ : state) {
        state.PauseTiming();
        CAudPeaks::Forget();
        auto pictures = std::make_unique<CAudWavePictures>();
        state.ResumeTiming();
        bool ok = pictures->GetWavePicture(clip, 0, clip->GetDuration() - 1, columns.data(), 1000, &notReady);
        while (!ok && notReady) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (pictures->IsPictureReady(clip))
                ok = pictures->GetWavePicture(clip, 0, clip->GetDuration() - 1, columns.data(), 1000, &notReady);
        }
        if (!ok)
            state.SkipWithError("no picture");
    }
    CAudPeaks::Forget();
    CAudEvent::Destroy(clip);
    f.EmptyStore();
}
BENCHMARK(BM_WavePictureFromPeakFile10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Compaction of the imported clip after an edit: its audio rewritten into a fresh store file
// (goal: at least as fast as sox's copy above).
void BM_Compact10Minutes(benchmark::State& state)
{
    Fixture& f = Files();
    Doc d;
    for (auto _ : state) {
        state.PauseTiming();
        CAudEvent* clip = CAudEvent::Create();
        clip->ImportRiffWave(d.doc, f.source.c_str());
        clip->Delete(0, kRate); // the first second cut away
        state.ResumeTiming();
        CAudDataCompactor compactor;
        if (!compactor.CreateFile(0) || !compactor.Write(clip) || !compactor.Close())
            state.SkipWithError("compaction failed");
        state.PauseTiming();
        CAudEvent::Destroy(clip);
        f.EmptyStore();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Compact10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Seconds of audio as the argument: the time stays flat.
void BM_CreateClone(benchmark::State& state)
{
    Fixture& f = Files();
    Doc d;
    CAudEvent* clip = CAudEvent::Create();
    clip->ImportRiffWave(d.doc, f.source.c_str());
    clip->Delete(int64_t(state.range(0)) * kRate, clip->GetDuration());
    // Edits make the segment list longer; a clone still copies only its pointer.
    for (int i = 1; i < 50; ++i)
        clip->InsertSilence(clip->GetDuration() * i / 50, 10);
    for (auto _ : state) {
        CAudEvent* copy = clip->CreateClone();
        benchmark::DoNotOptimize(copy);
        CAudEvent::Destroy(copy);
    }
    CAudEvent::Destroy(clip);
    f.EmptyStore();
}
BENCHMARK(BM_CreateClone)->Arg(1)->Arg(60)->Arg(600);

} // namespace
