// The markers view over 50 000 markers: the rows refilled after a markers hint, and the first 250
// pages of the list printed to PDF in one job (its pages laid out once as the job begins).
#include "BigSong.h"

#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "platform/ui/UiApp.h"
#include "song/Marker.h"
#include "song/MarkerList.h"
#include "song/Seq.h"
#include "ui/print/PrintJob.h"
#include "views/aux/MarkersView.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPrinter>
#include <cstdio>
#include <memory>

namespace {

// Builds one document of 50 000 markers with a shown view, and lends both to the two benchmarks
// through Markers(). The set is made on the first call, ahead of that benchmark's timed loop, and
// then shared. One benchmark sends the view a hint directly; the other prints the same view to a
// PDF file.
struct BigMarkers {
    CTunemillDoc doc;
    // Declared after doc so that it is destroyed first, while the document it was given still
    // exists.
    std::unique_ptr<CMarkersView> view;

    BigMarkers()
    {
        UseBenchHome();
        CUiApp::Ensure();
        CMarkerList* markers = doc.GetSong()->GetMarkers();
        char name[32];
        for (int i = 0; i < 50000; ++i) {
            std::snprintf(name, sizeof name, "Marker %d", i + 1);
            // Markers stand 120 ticks apart, the last at 49999 * 120 = 5999880. The flag is true
            // for i = 0, 7, 14 and so on.
            markers->Insert(CMarker(i * 120, i % 7 == 0, name));
        }
        markers->Sort();
        view = std::make_unique<CMarkersView>(&doc);
        view->resize(800, 600);
        view->show();
        QCoreApplication::processEvents();
    }
};

BigMarkers& Markers()
{
    static BigMarkers markers;
    return markers;
}

void BM_MarkersRefillAfterHint(benchmark::State& state)
{
    BigMarkers& m = Markers();
    for (auto _ : state)
        m.view->OnUpdate(nullptr, hintMarkers, -1);
    state.counters["rows"] = m.view->RowCount();
}
BENCHMARK(BM_MarkersRefillAfterHint)->Unit(benchmark::kMillisecond);

void BM_MarkersPrint250Pages(benchmark::State& state)
{
    BigMarkers& m = Markers();
    for (auto _ : state) {
        // Each pass has its own printer and so its own job, written to the same file name.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(BenchFilePath("markers.pdf")));
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(1, 250);
        PrintOnPrinter(*m.view, printer);
    }
    state.counters["rowsPerPage"] = m.view->GetPrintRowsPerPage();
}
BENCHMARK(BM_MarkersPrint250Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
