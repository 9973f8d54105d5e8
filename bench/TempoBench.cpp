// Tempo figures on a map of 50 000 changes: a 24 200-step series of tempos through the document
// as one undo step and a 4000-column free-hand stroke of the tempo view, each undone after each
// run; a repaint of the tempo graph and a refill of the tempo list.
#include <benchmark/benchmark.h>

#include <memory>

#include "document/TunemillDoc.h"
#include "editing/CmdInsertTempos.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "platform/ui/UiApp.h"
#include "views/aux/TempoListView.h"
#include "views/aux/TempoTools.h"
#include "views/aux/TempoView.h"
#include "views/timeline/TimeRulerView.h"

#include <QImage>
#include <QPainter>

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

// A graph of the big map on a ruler, 4000 pixels wide at 1 pixel per 10 ticks (the map's spacing).
struct GraphOnRuler {
    std::unique_ptr<CTunemillDoc> doc = BigTempoDoc();
    CTimeRulerView ruler;
    CTempoView graph{doc.get()};
    GraphOnRuler()
    {
        ruler.resize(4000, 40);
        ruler.OnInitialUpdate(doc.get());
        ruler.RestoreZoom(12, 100000);
        graph.SetRuler(&ruler);
        graph.resize(4000, 600);
        graph.Graph().SetAxis(25000, 50);
    }
};

void BM_TempoFreehandStrokeOnBigMap(benchmark::State& state)
{
    CUiApp::Ensure();
    GraphOnRuler g;
    CTempoToolFreeDraw tool;
    for (auto _ : state) {
        state.PauseTiming();
        tool.Columns().assign(4000, 0);
        for (int x = 0; x < 4000; ++x)
            tool.Columns()[static_cast<size_t>(x)] = 1 + (x * 7) % 480;
        tool.SetSpan(0, 3999);
        state.ResumeTiming();
        if (!tool.Apply(&g.graph, g.graph.TimeAtX(0), g.graph.TimeAtX(3999))) {
            state.SkipWithError("stroke refused");
            return;
        }
        state.PauseTiming();
        g.doc->GetUndoHistory().Undo();
        g.doc->GetUndoHistory().Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TempoFreehandStrokeOnBigMap)->Unit(benchmark::kMillisecond);

void BM_TempoGraphRepaint(benchmark::State& state)
{
    CUiApp::Ensure();
    GraphOnRuler g;
    g.graph.resize(1600, 600);
    QImage image(1600, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        g.graph.OnDraw(p, QRect(0, 0, 1600, 600));
    }
}
BENCHMARK(BM_TempoGraphRepaint)->Unit(benchmark::kMillisecond);

void BM_TempoListRefill(benchmark::State& state)
{
    CUiApp::Ensure();
    auto doc = BigTempoDoc();
    CTempoListView list(doc.get());
    for (auto _ : state)
        list.Refill();
    state.counters["rows"] = list.RowCount();
}
BENCHMARK(BM_TempoListRefill)->Unit(benchmark::kMillisecond);

} // namespace
