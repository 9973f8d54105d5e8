// Destructive audio edits on a 10-minute stereo 48 kHz float clip, run through the song document
// as a script runs them: 3dB Louder, Normalize, Reverse and a one-band Graphic EQ (goal: at least
// as fast as sox doing the same to the file, measured alongside), and Undo and Redo of such an
// edit (goal: under 50 ms each).
#include "audio/AudStore.h"
#include "audio/AudWaveFile.h"
#include "document/TunemillDoc.h"
#include "editing/CmdAudEq.h"
#include "editing/CmdAudGain.h"
#include "editing/UndoHistory.h"

#include "AudioClipDocument.h"
#include "TenMinuteWave.h"
#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kEditRate = kTenMinuteRate;

// The source file and a store folder, made once for the run; the store keeps only the clip's
// own file between runs (each edit writes a new file of the clip's size).
struct EditFiles {
    std::string root, source, store;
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
    const std::string command = "sox '" + f.source + "' '" + out + "' " + effect;
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("sox failed");
    std::filesystem::remove(out);
}

void BM_SoxGain3_10Minutes(benchmark::State& state)
{
    SoxEdit(state, "gain 3");
}
BENCHMARK(BM_SoxGain3_10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SoxGainN_10Minutes(benchmark::State& state)
{
    SoxEdit(state, "gain -n");
}
BENCHMARK(BM_SoxGainN_10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SoxReverse10Minutes(benchmark::State& state)
{
    SoxEdit(state, "reverse");
}
BENCHMARK(BM_SoxReverse10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SoxEqualizer10Minutes(benchmark::State& state)
{
    SoxEdit(state, "equalizer 1000 1o 6");
}
BENCHMARK(BM_SoxEqualizer10Minutes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
