// EditQuantize40 on every note of the big song from a KSP program beside the same command with the
// same arguments as songcmd --do runs it: the script layer should add nothing measurable.
#include "BigSong.h"

#include "ksp/KspRun.h"
#include "document/TunemillDoc.h"
#include "editing/Command.h"
#include "editing/CommandRegistry.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "song/Seq.h"
#include "song/SeqFile.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<CTunemillDoc> QuantizeDocument()
{
    UseBenchHome();
    const std::string path = WriteBenchFile("ksp-rows-big.mid", BigSongSmf());
    auto doc = std::make_unique<CTunemillDoc>(CUndoHistory::kDefaultMaximum);
    CSeq* song = CSeq::Create();
    LoadSongFromPath(song, path);
    doc->ReplaceSong(song);
    return doc;
}

// Each pass quantizes the same events: the step is undone outside the timing.
void UndoQuietly(benchmark::State& state, CTunemillDoc& doc)
{
    state.PauseTiming();
    doc.GetUndoHistory().Undo();
    doc.GetSelection()->SelectAll();
    state.ResumeTiming();
}

void BM_KspEditQuantize40(benchmark::State& state)
{
    auto doc = QuantizeDocument();
    doc->GetSelection()->SelectAll();
    char out[64];
    for (auto _ : state) {
        KspRun(doc.get(), "(EditQuantize40 120 100 1 1)", out, sizeof out, nullptr, nullptr);
        UndoQuietly(state, *doc);
    }
    state.SetLabel(out);
}
BENCHMARK(BM_KspEditQuantize40)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DoEditQuantize40(benchmark::State& state)
{
    auto doc = QuantizeDocument();
    doc->GetSelection()->SelectAll();
    const std::vector<std::string> args = {"120", "100", "1", "1"};
    for (auto _ : state) {
        std::string error;
        doc->RunCommandFromKsp(FindCommandMaker("EditQuantize40")->make(), args, error);
        UndoQuietly(state, *doc);
    }
}
BENCHMARK(BM_DoEditQuantize40)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
