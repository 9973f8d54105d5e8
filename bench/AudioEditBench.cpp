// Destructive audio edits on 10-minute stereo 48 kHz waves, run through the song document as a
// script runs them. On a float clip: 3dB Louder, Normalize, Reverse and a one-band Graphic EQ, and
// Undo and Redo of such an edit (goal: under 50 ms each), with sox doing the same to the file as
// benchmarks of their own. On 16- and 24-bit waves imported as Insert > Wave File imports them,
// stereo and split into two tracks: 3dB Louder, Normalize, Reverse and a straight fade in, each
// beside sox doing the same to the same wave in the same iterations, taking turns at going first
// (goal: a wall-time ratio of at most 1.0). CPU is counted as "cpu_s": the process's own for ours,
// the child's rusage for sox's.
#include "audio/AudStore.h"
#include "audio/AudWaveFile.h"
#include "document/TunemillDoc.h"
#include "editing/CmdAudEq.h"
#include "editing/CmdAudFade.h"
#include "editing/CmdAudGain.h"
#include "editing/ImportWaveFile.h"
#include "editing/UndoHistory.h"

#include "AudioClipDocument.h"
#include "ChildCost.h"
#include "TenMinuteWave.h"
#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kEditRate = kTenMinuteRate;

// The source files and a store folder, made once for the run; the store keeps only the clips'
// own files between runs (each edit writes new files of the clips' size).
struct EditFiles {
    std::string root, source, store;
    std::map<int, std::string> sources; // the whole-number waves, made when first asked for
    std::set<std::filesystem::path> kept;
    EditFiles()
    {
        root = (std::filesystem::temp_directory_path() / "hd-audio-edit-bench").string();
        std::filesystem::remove_all(root);
        store = root + "/store";
        std::filesystem::create_directories(store);
        source = root + "/ten-minutes.wav";
        WriteTenMinuteWave(source, 440, 0.4, 1000, 0.25);
        CAudStore::SetFolder(store);
    }
    ~EditFiles() { std::filesystem::remove_all(root); }
    // The wave of the format (16 or 24 bits), written on first use; empty when it cannot be.
    const std::string& Source(int format)
    {
        std::string& path = sources[format];
        if (path.empty()) {
            const std::string name = root + "/ten-minutes-" + std::to_string(format) + "bit.wav";
            if (WriteTenMinuteWave(name, 440, 0.4, 1000, 0.25, format))
                path = name;
        }
        return path;
    }
    void Keep()
    {
        kept.clear();
        for (const auto& e : std::filesystem::directory_iterator(store))
            kept.insert(e.path());
    }
    void DropNew()
    {
        for (const auto& e : std::filesystem::directory_iterator(store))
            if (!kept.count(e.path()))
                std::filesystem::remove(e.path());
    }
};

EditFiles& Files()
{
    static EditFiles f;
    return f;
}

// The file as the one clip of track 1; the store keeps only the clip's own file from now on.
std::unique_ptr<CTunemillDoc> ClipDocument()
{
    auto doc = AudioClipDocument(Files().source, kEditRate);
    Files().Keep();
    return doc;
}

void RunEdit(benchmark::State& state, const std::function<CCommand*()>& make, const std::vector<std::string>& args)
{
    auto doc = ClipDocument();
    RunAudioCommandUndone(state, doc.get(), make, args, [] { Files().DropNew(); });
}

void BM_AudioLouder10Minutes(benchmark::State& state)
{
    RunEdit(state, [] { return new CCmdAudLouder; }, {});
}
BENCHMARK(BM_AudioLouder10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_AudioNormalize10Minutes(benchmark::State& state)
{
    RunEdit(state, [] { return new CCmdAudNormalize; }, {});
}
BENCHMARK(BM_AudioNormalize10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_AudioReverse10Minutes(benchmark::State& state)
{
    RunEdit(state, [] { return new CCmdAudReverse; }, {});
}
BENCHMARK(BM_AudioReverse10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Band 5 (689 to 1378 Hz) raised 6 dB, the others flat.
void BM_AudioGraphicEqOneBand10Minutes(benchmark::State& state)
{
    RunEdit(state, [] { return new CCmdAudGraphEq; }, {"0", "0", "0", "0", "0", "6", "0", "0", "0", "0"});
}
BENCHMARK(BM_AudioGraphicEqOneBand10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Undo and Redo of a performed edit swap clips; one iteration is one Undo and one Redo.
void BM_AudioEditUndoRedo10Minutes(benchmark::State& state)
{
    auto doc = ClipDocument();
    std::string error;
    if (!doc || !doc->RunCommandFromKsp(new CCmdAudLouder, {}, error)) {
        SkipRun(state, "the edit failed");
        return;
    }
    CUndoHistory& history = doc->GetUndoHistory();
    for (auto _ : state) {
        history.Undo();
        history.Redo();
    }
    state.SetItemsProcessed(state.iterations() * 2);
    history.Clear();
    doc.reset();
    Files().DropNew();
}
BENCHMARK(BM_AudioEditUndoRedo10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The goals' measures: sox doing the same to the file.
void SoxEdit(benchmark::State& state, const std::string& effect)
{
    EditFiles& f = Files();
    const std::string out = f.root + "/sox-out.wav";
    RunChildBenchmark(state, "sox '" + f.source + "' '" + out + "' " + effect, "sox failed");
    std::filesystem::remove(out);
}

void BM_SoxGain3_10Minutes(benchmark::State& state)
{
    SoxEdit(state, "gain 3");
}
BENCHMARK(BM_SoxGain3_10Minutes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_SoxGainN_10Minutes(benchmark::State& state)
{
    SoxEdit(state, "gain -n");
}
BENCHMARK(BM_SoxGainN_10Minutes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_SoxReverse10Minutes(benchmark::State& state)
{
    SoxEdit(state, "reverse");
}
BENCHMARK(BM_SoxReverse10Minutes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_SoxEqualizer10Minutes(benchmark::State& state)
{
    SoxEdit(state, "equalizer 1000 1o 6");
}
BENCHMARK(BM_SoxEqualizer10Minutes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// An edit of the table beside sox: our command (made with its settings) and sox's effect.
struct SSoxPair {
    const char* name;
    CCommand* (*make)();
    const char* sox;
};

const SSoxPair kSoxPairs[] = {
    {"Louder", [] { return static_cast<CCommand*>(new CCmdAudLouder); }, "gain 3"},
    {"Normalize", [] { return static_cast<CCommand*>(new CCmdAudNormalize); }, "norm"},
    {"Reverse", [] { return static_cast<CCommand*>(new CCmdAudReverse); }, "reverse"},
    {"FadeIn",
     [] {
         auto* fade = new CCmdAudFade;
         std::string error;
         fade->SetOption("shape", "2", error); // the straight fade in, as "fade t" is
         return static_cast<CCommand*>(fade);
     },
     "fade t 600"},
};

// The wave imported as Insert > Wave File imports it at track 0, split into tracks 0 and 1 or one
// stereo clip, with every clip selected over the whole wave; null when the import failed.
std::unique_ptr<CTunemillDoc> ImportedDocument(const std::string& wave, bool split)
{
    auto doc = std::make_unique<CTunemillDoc>(CUndoHistory::kDefaultMaximum);
    const bool wasSplit = GetStereoSplit();
    SetStereoSplit(split);
    const EWaveImport imported = ImportWaveFile(doc.get(), 0, 0, wave, -1, false);
    SetStereoSplit(wasSplit);
    if (imported != waveImported)
        return nullptr;
    CTrkEvtSelection* sel = doc->GetSelection();
    sel->SelectNone();
    int64_t frames = 0;
    for (int number = 0; number < (split ? 2 : 1); ++number) {
        CTrack* track = doc->GetSong()->GetTrack(number);
        CStream* clip = track && !track->GetStreams().IsEmpty() ? track->GetStreams().GetAt(0) : nullptr;
        const CEvent* e = clip ? clip->GetEventPtr(0, nullptr) : nullptr;
        if (!e || !e->GetAudEvent())
            return nullptr;
        sel->SelectTrack(number, true);
        sel->SelectEvent(clip, 0);
        frames = e->GetAudEvent()->GetDuration();
    }
    sel->SetSampleRange(0, frames);
    return doc;
}

// Each iteration runs the edit (timed, then undone and its files dropped) and sox on the same
// wave, the two taking turns at going first; the counters give both sides per iteration and
// their ratios, ours over sox's.
void BM_AudioEditBesideSox(benchmark::State& state, const SSoxPair& pair, int format, bool split)
{
    EditFiles& f = Files();
    const std::string& wave = f.Source(format);
    auto doc = wave.empty() ? nullptr : ImportedDocument(wave, split);
    if (!doc) {
        SkipRun(state, "the wave did not import");
        return;
    }
    f.Keep();
    const std::string out = f.root + "/sox-beside.wav";
    const std::string soxLine = "sox -D '" + wave + "' '" + out + "' " + pair.sox;
    CUndoHistory& history = doc->GetUndoHistory();
    double wall = 0, cpu = 0, soxWall = 0, soxCpu = 0;
    int turn = 0;
    auto runOurs = [&] {
        std::string error;
        const double cpuBefore = SelfCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const bool ran = doc->RunCommandFromKsp(pair.make(), {}, error);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += SelfCpuSeconds() - cpuBefore;
        wall += seconds;
        history.Undo();
        history.Clear();
        f.DropNew();
        return ran ? seconds : -1.0;
    };
    auto runSox = [&] {
        const SChildCost cost = RunChild(soxLine);
        std::filesystem::remove(out);
        soxWall += cost.wall;
        soxCpu += cost.cpu;
        return cost.ok;
    };
    for (auto _ : state) {
        const bool soxFirst = turn++ % 2 == 1;
        bool soxRan = soxFirst ? runSox() : true;
        const double seconds = runOurs();
        if (!soxFirst)
            soxRan = runSox();
        if (seconds < 0 || !soxRan) {
            state.SkipWithError(seconds < 0 ? "the edit failed" : "sox failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    doc.reset();
    f.DropNew();
    const double n = double(std::max<int64_t>(1, int64_t(state.iterations())));
    state.counters["cpu_s"] = cpu / n;
    state.counters["sox_wall_s"] = soxWall / n;
    state.counters["sox_cpu_s"] = soxCpu / n;
    state.counters["ratio"] = soxWall > 0 ? wall / soxWall : 0;
    state.counters["cpu_ratio"] = soxCpu > 0 ? cpu / soxCpu : 0;
}

// BM_AudioEditBesideSox/<edit>/<bits>/<Stereo or Split>
const bool kSoxPairsRegistered = [] {
    for (const SSoxPair& pair : kSoxPairs)
        for (int format : {audFmtPcm16, audFmtPcm24})
            for (bool split : {false, true}) {
                const std::string name = std::string("BM_AudioEditBesideSox/") + pair.name + "/" + std::to_string(format) +
                                         "bit/" + (split ? "Split" : "Stereo");
                benchmark::RegisterBenchmark(name.c_str(), [&pair, format, split](benchmark::State& state) {
                    BM_AudioEditBesideSox(state, pair, format, split);
                })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
            }
    return true;
}();

} // namespace
