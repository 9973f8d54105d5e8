// The options' costs: the MIDI activity monitor idle for a minute (the share of one core it takes
// and how often the process wakes), and "Colors" applied with the repaint of an open song window
// of the 16-track song of 200 000 notes, read through the document's loader.
#include "BigSong.h"
#include "PaintCounter.h"

#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "options/ActivityMonitor.h"
#include "options/ScreenColorsDlg.h"
#include "platform/ui/UiApp.h"
#include "views/track/TrackViewFrame.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

void EnsureBenchHome()
{
    static bool set = false;
    if (!set) {
        setenv("HEARTHDESK_HOME", BenchFilePath("home").c_str(), 1);
        set = true;
    }
    CUiApp::Ensure();
}

double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The process's context switches so far (every thread): each is a wake-up or a preemption.
long ContextSwitches()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    long total = 0;
    while (std::getline(in, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            total += std::atol(line.c_str() + line.find(':') + 1);
    return total;
}

// The monitor on, no MIDI traffic, the event loop running for 60 s as the program's would.
void BM_ActivityMonitorIdleMinute(benchmark::State& state)
{
    EnsureBenchHome();
    CActivityMonitor::SetTrayAvailableHook([] { return true; });
    CActivityMonitor& monitor = CActivityMonitor::Get();
    if (!monitor.Start(200)) {
        SkipRun(state, "the monitor did not start");
        return;
    }
    const int seconds = int(state.range(0));
    double cpu = 0, wall = 0;
    long switches = 0;
    for (auto _ : state) {
        const double cpu0 = CpuSeconds();
        const long switches0 = ContextSwitches();
        const auto t0 = std::chrono::steady_clock::now();
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += CpuSeconds() - cpu0;
        switches += ContextSwitches() - switches0;
    }
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["wakeups_per_s"] = double(switches) / wall;
    state.counters["icon_changes"] = monitor.GetIconChanges();
    monitor.Stop();
    CActivityMonitor::SetTrayAvailableHook({});
}
BENCHMARK(BM_ActivityMonitorIdleMinute)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// "Colors" applied: the pens made again, every song's views told, and what they invalidated
// repainted.
void BM_ApplyScreenColorsBigSong(benchmark::State& state)
{
    EnsureBenchHome();
    const std::string path = BenchFilePath("colors-big-song.mid");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(BigSongSmf().data(), 1, BigSongSmf().size(), f);
        std::fclose(f);
    }
    CTunemillDoc doc;
    OnOpenDocument(doc, path);
    CTrackViewFrame frame(&doc);
    frame.resize(1200, 800);
    frame.show();
    for (int i = 0; i < 10 && !(frame.windowHandle() && frame.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    frame.repaint();
    PaintCounter paints;
    for (QWidget* w : frame.findChildren<QWidget*>())
        w->installEventFilter(&paints);
    for (auto _ : state) {
        ApplyScreenColors();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    }
    state.counters["paints"] = benchmark::Counter(paints.paints, benchmark::Counter::kAvgIterations);
    if (!frame.windowHandle() || !frame.windowHandle()->isExposed())
        state.SkipWithError("the frame's window is not exposed");
}
BENCHMARK(BM_ApplyScreenColorsBigSong)->Unit(benchmark::kMillisecond);

}  // namespace
