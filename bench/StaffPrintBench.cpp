// planetblupi's music000.mid printed from a staff view of all its tracks into a PDF through
// QPrinter: the time of one page alone, for a page near the start, the middle and the end (equal
// times: a page is drawn from where the job found it to start, not after laying out the pages
// before it), and the whole job with its time per page.
#include "BigSong.h"
#include "StaffViewOfFile.h"

#include "ui/print/PrintJob.h"
#include "views/staff/StaffView.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPrinter>

#include <chrono>
#include <memory>

namespace {

constexpr const char* kBlupi = "/usr/share/planetblupi/music/music000.mid";

struct BlupiStaffView : StaffViewOfFile {
    BlupiStaffView() : StaffViewOfFile(QFile::exists(QString::fromUtf8(kBlupi)) ? kBlupi : "") {}
};

// The view's job with the time spent drawing pages summed apart from beginning and ending it.
struct TimedPages : IPrintView {
    CStaffView* view = nullptr;
    double pageSeconds = 0;
    int pages = 0;
    int pageCount = 0;
    bool OnBeginPrinting(SPrintInfo& info) override
    {
        const bool ok = view->OnBeginPrinting(info);
        pageCount = info.maxPage;
        return ok;
    }
    void OnPrint(SPrintInfo& info) override
    {
        const auto start = std::chrono::steady_clock::now();
        view->OnPrint(info);
        pageSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++pages;
    }
    void OnEndPrinting(SPrintInfo& info) override { view->OnEndPrinting(info); }
};

// Prints pages from..thru (0: all) into the scratch folder's PDF.
bool PrintPages(TimedPages& job, int from, int thru)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(BenchFilePath("blupi-bench.pdf")));
    if (from > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(from, thru);
    }
    return PrintOnPrinter(job, printer);
}

// One page drawn: page 1 (with the title block), the middle page and the last.
void BM_StaffPdfOnePage(benchmark::State& state)
{
    BlupiStaffView s;
    if (!s.view) {
        SkipRun(state, "planetblupi's music000.mid did not open in a staff view");
        return;
    }
    TimedPages probe;
    probe.view = s.view;
    if (!PrintPages(probe, 1, 1) || probe.pageCount < 3) {
        SkipRun(state, "the song did not print on several pages");
        return;
    }
    const int page = state.range(0) == 0 ? 1 : state.range(0) == 1 ? (probe.pageCount + 1) / 2 : probe.pageCount;
    for (auto _ : state) {
        TimedPages job;
        job.view = s.view;
        if (!PrintPages(job, page, page) || job.pages != 1) {
            state.SkipWithError("the page was not printed");
            return;
        }
        state.SetIterationTime(job.pageSeconds);
    }
    state.counters["page"] = page;
    state.counters["pages"] = probe.pageCount;
}
BENCHMARK(BM_StaffPdfOnePage)->ArgName("first_middle_last")->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole song: the job's time and the time per page.
void BM_StaffPdfWholeSong(benchmark::State& state)
{
    BlupiStaffView s;
    if (!s.view) {
        SkipRun(state, "planetblupi's music000.mid did not open in a staff view");
        return;
    }
    int pages = 0;
    for (auto _ : state) {
        TimedPages job;
        job.view = s.view;
        if (!PrintPages(job, 0, 0)) {
            state.SkipWithError("nothing was printed");
            return;
        }
        pages = job.pages;
    }
    state.counters["pages"] = pages;
    state.counters["per_page"] = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StaffPdfWholeSong)->Unit(benchmark::kMillisecond);

} // namespace
