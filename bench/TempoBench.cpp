// Tempo figures on a map of 50 000 changes: a 24 200-step series of tempos through the document
// as one undo step, undone after each run.
#include <benchmark/benchmark.h>

#include <memory>

#include "document/TunemillDoc.h"
#include "editing/CmdInsertTempos.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "song/Seq.h"
#include "song/TempoMap.h"

namespace {

constexpr int kChanges = 50000;
constexpr int kSpacing = 10;

// A document whose tempo map holds kChanges changes, kSpacing ticks apart.
std::unique_ptr<CTunemillDoc> BigTempoDoc()
{
    auto doc = std::make_unique<CTunemillDoc>(128);
    CTempoMap* map = doc->GetSong()->GetTempoMap();
    for (int i = 1; i < kChanges; ++i) {
        TempoEntry e;
        e.tick = i * kSpacing;
        e.tempo = 800 + (i * 37) % 24200;
        map->InsertEntry(e);
    }
    return doc;
}

void BM_TempoSeriesOnBigMap(benchmark::State& state)
{
    auto doc = BigTempoDoc();
    for (auto _ : state) {
        auto* command = new CCmdInsertTempos;
        command->m_from.m_value = 100000;
        command->m_thru.m_value = 400000;
        command->m_begin.m_value = 800;
        command->m_end.m_value = 25000;
        command->m_step.m_value = 1;
        if (!command->Do(doc->GetSelection()) || !doc->GetUndoHistory().Push(command)) {
            state.SkipWithError("series refused");
            return;
        }
        state.PauseTiming();
        doc->GetUndoHistory().Undo();
        doc->GetUndoHistory().Clear();
        state.ResumeTiming();
    }
    state.counters["changes"] = kChanges;
}
BENCHMARK(BM_TempoSeriesOnBigMap)->Unit(benchmark::kMillisecond);

} // namespace
