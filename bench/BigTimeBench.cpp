// The big time view during playback: the CPU time of one Now update (the hint and a full paint of
// a 600 x 120 view in the default 30-point font) and what 60 updates a second cost.
#include <benchmark/benchmark.h>

#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "platform/ui/UiApp.h"
#include "song/Seq.h"
#include "views/aux/BigTimeView.h"

#include <QImage>
#include <QPainter>

#include <ctime>

namespace {

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// One Now update as playback sends it: the song moves on by 1/60 s (at 120 bpm and 480 ticks a
// quarter, 16 ticks), the view hears the hint and, when it asked to repaint, paints.
void BM_BigTimeNowUpdate(benchmark::State& state)
{
    CUiApp::Ensure();
    CTunemillDoc doc(16);
    CBigTimeView view(&doc);
    view.ReadSettings();
    view.BuildFont(false);
    view.resize(600, 120);
    QImage image(view.size(), QImage::Format_RGB32);
    int32_t now = 0;
    const double cpuFrom = CpuSeconds();
    int64_t updates = 0, paints = 0;
    for (auto _ : state) {
        now += 16;
        doc.GetSong()->SetNow(now);
        const int before = view.GetRepaintRequests();
        view.OnUpdate(nullptr, hintNow, now);
        if (view.GetRepaintRequests() != before) {
            QPainter p(&image);
            view.Paint(p, image.rect());
            ++paints;
        }
        ++updates;
        benchmark::DoNotOptimize(image.constBits());
    }
    const double perUpdate = updates ? (CpuSeconds() - cpuFrom) / double(updates) : 0;
    state.counters["cpu_percent_at_60_per_s"] = perUpdate * 60 * 100;
    state.counters["paints_per_update"] = updates ? double(paints) / double(updates) : 0;
}
BENCHMARK(BM_BigTimeNowUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
