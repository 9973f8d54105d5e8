// The event list over every track of the 16-track song of 200 000 notes, read through the
// document's loader: a Now hint's seek (all kinds shown, and notes hidden), a thumb jump to the
// last row, a repaint of the shown window, the rebuild a keystroke's edit makes, and printing
// (time per page).
#include "BigSong.h"

#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "platform/ui/UiApp.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/print/PrintJob.h"
#include "views/eventlist/EventView.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPrinter>
#include <QWindow>
#include <cstdio>
#include <memory>

namespace {

struct BigList {
    CTunemillDoc doc;
    std::unique_ptr<CEventView> view;
    int32_t last = 0;

    BigList()
    {
        UseBenchHome();
        CUiApp::Ensure();
        const std::string path = WriteBenchFile("big-song-eventlist.mid", BigSongSmf());
        OnOpenDocument(doc, path);
        view = std::make_unique<CEventView>(&doc);
        std::vector<CTrack*> tracks;
        const CDict<int, CTrack*>& all = doc.GetSong()->GetTracks();
        for (int i = 0; i < all.GetCount(); ++i)
            tracks.push_back(all.GetValueAt(i));
        view->SetTracks(tracks);
        view->resize(1000, 800);
        view->show();
        for (int i = 0; i < 10 && !(view->windowHandle() && view->windowHandle()->isExposed()); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        view->GetCursor().GetEventPtrAt(view->GetRowCount() - 1, &last);
    }
};

BigList& List()
{
    static BigList list;
    return list;
}

void BM_EventListSeekTimePerNowHint(benchmark::State& state)
{
    BigList& l = List();
    l.view->SetKindShown(CEvent::Note, state.range(0) == 0, true);
    int32_t now = 0;
    for (auto _ : state) {
        now = (now + 7919) % (l.last + 1);
        l.doc.GetSong()->SetNow(now);
        l.view->OnUpdate(nullptr, hintNow, now);
    }
    state.counters["rows"] = l.view->GetRowCount();
    l.view->SetKindShown(CEvent::Note, true, true);
}
BENCHMARK(BM_EventListSeekTimePerNowHint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_EventListThumbJumpToLastRow(benchmark::State& state)
{
    BigList& l = List();
    for (auto _ : state) {
        l.view->GetCursor().Seek(0);
        benchmark::DoNotOptimize(l.view->GetCursor().GetEventPtrAt(l.view->GetRowCount() - 1, nullptr));
    }
    state.counters["rows"] = l.view->GetRowCount();
}
BENCHMARK(BM_EventListThumbJumpToLastRow)->Unit(benchmark::kMicrosecond);

void BM_EventListRepaint(benchmark::State& state)
{
    BigList& l = List();
    l.view->OnScroll(CEventView::SB_NONE, CEventView::SB_THUMBTRACK, l.view->GetRowCount() / 2);
    for (auto _ : state)
        l.view->repaint();
    state.counters["rows shown"] = l.view->RowsThatFit();
    if (!l.view->windowHandle() || !l.view->windowHandle()->isExposed())
        state.SkipWithError("the list's window is not exposed");
}
BENCHMARK(BM_EventListRepaint)->Unit(benchmark::kMillisecond);

void BM_EventListRebuildAndSeekPerKeystroke(benchmark::State& state)
{
    BigList& l = List();
    for (auto _ : state)
        benchmark::DoNotOptimize(l.view->GetCursor().RebuildAndSeek(l.last / 2));
}
BENCHMARK(BM_EventListRebuildAndSeekPerKeystroke)->Unit(benchmark::kMillisecond);

// One page printed to PDF, the job's layout done once: the time of a page does not grow with
// its number.
void BM_EventListPrintPage(benchmark::State& state)
{
    BigList& l = List();
    const int page = static_cast<int>(state.range(0));
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(BenchFilePath("page.pdf")));
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(page, page);
        PrintOnPrinter(*l.view, printer);
    }
    state.counters["pages"] = l.view->GetLastPrintedPage();
}
BENCHMARK(BM_EventListPrintPage)->Arg(1)->Arg(1000)->Arg(3500)->Unit(benchmark::kMillisecond);

} // namespace
