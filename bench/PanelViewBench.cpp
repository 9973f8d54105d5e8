// The panel window: a panel of 64 track strips made, laid out and painted the first time; one
// mouse move of a design drag of 50 selected widgets with its repaint; and 127 arrow nudges of a
// widget holding a 1 MB picture, whose undo steps must not copy the picture (the heap's growth
// per nudge and the live pictures are reported).
#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/WidgetFactory.h"
#include "panels/ui/DrawnControls.h"
#include "panels/ui/PanelPictures.h"
#include "platform/ui/UiApp.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "views/panel/PanelWnd.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <malloc.h>
#include <memory>

namespace {

// The song with its 64 tracks is made once, untimed; each iteration then builds a fresh panel and
// window on it, so no layout or painted image carries over from the last one.
void BM_PanelWindowOpen64Tracks(benchmark::State& state)
{
    CUiApp::Ensure();
    InstallPanelDrawing();
    CSeq* song = CSeq::Create();
    std::vector<int> tracks;
    for (int i = 0; i < 64; ++i) {
        CTrack::Create(song, i);
        tracks.push_back(i);
    }
    CPanelHostDefaults host;
    for (auto _ : state) {
        CPanel panel(&host, song);
        panel.BuildDefaultPanel(tracks);
        panel.BuildTrackStreams();
        panel.UpdateToTime(0, 1);
        CPanelWnd window(&panel);
        // Set before show(), so that Qt lays the window out and treats it as visible without
        // putting it on the screen.
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(1280, 900);
        window.show();
        // No event loop runs here, so the paint is forced: repaint() paints at once, where
        // update() would only queue it.
        window.viewport()->repaint();
        benchmark::DoNotOptimize(window.Image().constBits());
        // Only the hide is left out of the time: the window, then the panel, are destroyed at the
        // closing brace, after timing has resumed.
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
    CSeq::Destroy(song);
}
BENCHMARK(BM_PanelWindowOpen64Tracks)->Unit(benchmark::kMillisecond);

struct SDesignPanel {
    SDesignPanel()
    {
        CUiApp::Ensure();
        InstallPanelDrawing();
        panel = std::make_unique<CPanel>(&host, nullptr);
        panel->GetRootCluster()->SetRect(0, 0, 1200, 800);
        panel->GetRootCluster()->SetPortAddressed(true);
        window = std::make_unique<CPanelWnd>(panel.get());
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->resize(1280, 900);
        window->show();
        panel->SetDesignMode(true);
    }
    ~SDesignPanel()
    {
        // The window goes first because it was built on a raw pointer to the panel.
        window.reset();
        panel.reset();
    }
    CWidget* Add(int type, int x, int y, int w, int h)
    {
        CWidget* widget = CWidgetCtlFactory::CreateWidget(type, panel.get(), panel->GetRootCluster());
        widget->SetPortAddressed(true);
        widget->SetRect(x, y, w, h);
        return widget;
    }
    CPanelHostDefaults host;
    std::unique_ptr<CPanel> panel;
    std::unique_ptr<CPanelWnd> window;
};

void BM_PanelDesignDragMove50(benchmark::State& state)
{
    SDesignPanel d;
    // Ten columns 100 apart and five rows 120 apart: i = 37 lands at x 720, y 380. The last knob
    // ends at 980 by 590, inside the 1200 by 800 root cluster.
    for (int i = 0; i < 50; ++i)
        d.panel->ToggleWidgetSelection(d.Add(kWidgetKnob, 20 + (i % 10) * 100, 20 + (i / 10) * 120, 60, 90));
    d.window->Paint();
    // The press falls inside the first knob (x 20 to 80, y 20 to 110), which is already selected.
    // The first move is made here too, so the loop times only a drag under way.
    d.window->DesignLButtonDown(50, 60, 0, false);
    d.window->DesignMouseMove(60, 70, kMkLButton);
    int step = 0;
    for (auto _ : state) {
        ++step;
        // Both offsets change at every step, even on a wrap: step 39 gives (99, 79), step 40 gives
        // (60, 80).
        d.window->DesignMouseMove(60 + step % 40, 70 + step % 30, kMkLButton);
        d.window->viewport()->repaint();
    }
    d.window->DesignCancelMode();
}
BENCHMARK(BM_PanelDesignDragMove50)->Unit(benchmark::kMillisecond);

void BM_PanelNudge127With1MBPicture(benchmark::State& state)
{
    SDesignPanel d;
    CWidget* w = d.Add(kWidgetImage, 20, 20, 200, 200);
    // 512 x 683 pixels of 3 bytes are 1,049,088 bytes, just over 1 MB.
    QImage image(512, 683, QImage::Format_RGB888);
    image.fill(Qt::darkCyan);
    CSharedBitmap picture;
    picture.SetDib(PanelDibFromImage(image));
    w->GetCtl()->SetForeBitmap(picture);
    d.panel->ToggleWidgetSelection(w);
    double perNudge = 0;
    int live = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        // 64 nudges of +1 and 63 of -1.
        for (int i = 0; i < 127; ++i)
            d.window->Nudge(i % 2 ? -1 : 1, 0);
        state.PauseTiming();
        // Read before the history is cleared below, while the undo steps are still held.
        perNudge = double(mallinfo2().uordblks - before) / 127;
        live = CSharedBitmap::GetLiveCount();
        d.window->GetUndoHistory().Clear();
        state.ResumeTiming();
    }
    state.counters["heap_bytes_per_nudge"] = perNudge;
    state.counters["picture_bytes"] = double(picture.GetDib().size());
    state.counters["live_images"] = live;
}
BENCHMARK(BM_PanelNudge127With1MBPicture)->Unit(benchmark::kMillisecond);

} // namespace
