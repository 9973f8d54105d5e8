// The audio analyses on a 10-minute mono 48 kHz float clip of plucked tones, a new one every half
// second, run through the song document as a script runs them: Extract Timing's pulse finding
// (goal: within twice the time of aubioonset with the same settings on the file) and Pitch
// Detection (goal: within twice the time of aubiopitch's yin with the same window and hop).
#include "audio/AudStore.h"
#include "audio/AudWaveFile.h"
#include "editing/CmdAudExtractTiming.h"
#include "editing/CmdAudPitchDetect.h"

#include "AudioClipDocument.h"
#include "ChildCost.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kAnalysisRate = 48000;

// Half-second tones on the keys of a wandering line, each with three harmonics and a decay.
bool WritePluckedTones(const std::string& path)
{
    CAudWaveWriter w;
    if (!w.Create(path, 1, kAnalysisRate, audFmtFloat))
        return false;
    const int toneFrames = kAnalysisRate / 2;
    std::vector<double> tone(static_cast<size_t>(toneFrames));
    for (int n = 0; n < 1200; ++n) {
        const double hz = 440.0 * std::pow(2.0, ((n * 7) % 25 - 12) / 12.0);
        for (int i = 0; i < toneFrames; ++i) {
            const double t = double(i) / kAnalysisRate;
            const double s = std::sin(2 * M_PI * hz * t) + 0.5 * std::sin(4 * M_PI * hz * t) +
                             0.25 * std::sin(6 * M_PI * hz * t);
            tone[static_cast<size_t>(i)] = 0.4 * std::exp(-3.0 * t) * s;
        }
        if (!w.WriteFrames(tone.data(), toneFrames))
            return false;
    }
    return w.Close();
}

struct AnalysisFiles {
    std::string root, source, store;
    AnalysisFiles()
    {
        root = (std::filesystem::temp_directory_path() / "hd-audio-analysis-bench").string();
        std::filesystem::remove_all(root);
        store = root + "/store";
        std::filesystem::create_directories(store);
        source = root + "/plucked.wav";
        WritePluckedTones(source);
        CAudStore::SetFolder(store);
    }
    ~AnalysisFiles() { std::filesystem::remove_all(root); }
};

AnalysisFiles& AnalysisFilesOnce()
{
    static AnalysisFiles f;
    return f;
}

template <typename Command>
void RunAnalysis(benchmark::State& state, const std::vector<std::string>& args)
{
    auto doc = AudioClipDocument(AnalysisFilesOnce().source, kAnalysisRate);
    RunAudioCommandUndone(state, doc.get(), [] { return new Command; }, args);
}

// The stock pulse settings (-90 dB, 12 ms), neither tempo entries nor notes: the finding alone.
void BM_ExtractTimingPulses10Minutes(benchmark::State& state)
{
    RunAnalysis<CCmdAudExtractTiming>(state, {"-90", "12", "0", "2", "0", "F#3", "0", "0", "127"});
}
BENCHMARK(BM_ExtractTimingPulses10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The default settings (45..93, so a window of 1024 at 48 kHz), notes into track 2.
void BM_PitchDetection10Minutes(benchmark::State& state)
{
    GetDetectPitchProps() = CDetectPitchProps{};
    GetDetectPitchProps().destination.m_value = 2;
    RunAnalysis<CCmdAudPitchDetect>(state, {});
}
BENCHMARK(BM_PitchDetection10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The goals' measures: aubio's own tools on the file.
void RunAubio(benchmark::State& state, const std::string& tool)
{
    const std::string command = tool + " -i '" + AnalysisFilesOnce().source + "' > /dev/null 2>&1";
    RunChildBenchmark(state, command, (tool + " failed").c_str());
}

void BM_AubioOnset10Minutes(benchmark::State& state)
{
    RunAubio(state, "aubioonset -B 512 -H 256 -s -90 -M 0.012");
}
BENCHMARK(BM_AubioOnset10Minutes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_AubioPitchYin10Minutes(benchmark::State& state)
{
    RunAubio(state, "aubiopitch -p yin -B 1024 -H 256");
}
BENCHMARK(BM_AubioPitchYin10Minutes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
