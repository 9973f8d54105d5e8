// Panel widgets on screen: a full paint of 320 widgets over the wallpaper with their pictures,
// one mouse move of a slider grouped with 63 others (every member recomputed and repainted), and
// a knob move, which repaints only the pointer's box (its area against the body's is reported).
#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/WidgetFactory.h"
#include "panels/ui/DrawnControls.h"
#include "panels/ui/PanelCanvas.h"
#include "panels/ui/PanelPictures.h"
#include "platform/ui/UiApp.h"

#include <benchmark/benchmark.h>

#include <QPainter>

#include <memory>
#include <vector>

namespace {

// Holds a panel without a song, set up for drawing, whose root cluster measures 1280 by 1024. A
// benchmark adds its widgets with Add, calls Activate once they are all placed and grouped, and
// then puts a CPanelCanvas on the panel. The canvas does the painting and passes the mouse on,
// while values can also be set on the widgets directly. The canvas is declared after this object
// in each benchmark, so it is destroyed first.
struct SBenchPanel {
    SBenchPanel()
    {
        CUiApp::Ensure();
        InstallPanelDrawing();
        panel = std::make_unique<CPanel>(&host, nullptr);
        root()->SetRect(0, 0, 1280, 1024);
        root()->SetPortAddressed(true);
    }
    CWCluster* root() const { return panel->GetRootCluster(); }
    // A null parent puts the widget straight into the root cluster, and a null label leaves the
    // control's text as it was created.
    CWidget* Add(int type, int x, int y, int w, int h, CWCluster* parent, const char* label = nullptr)
    {
        CWidget* widget = CWidgetCtlFactory::CreateWidget(type, panel.get(), parent ? parent : root());
        widget->SetPortAddressed(true);
        if (label)
            widget->GetCtl()->SetText(label);
        widget->SetRect(x, y, w, h);
        return widget;
    }
    void Activate() { panel->RefreshActive(); }

    // Declared before the panel, which keeps to its address: members are destroyed in reverse
    // order, so the host outlives the panel.
    CPanelHostDefaults host;
    std::unique_ptr<CPanel> panel;
};

// A picture for the image widgets.
CSharedBitmap Photo()
{
    // The largest coordinate is 63, and 63 * 4 = 252, so each colour part stays within a byte. The
    // same holds for x ^ y, which is at most 63 too.
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) * 4));
    CSharedBitmap bitmap;
    bitmap.SetDib(PanelDibFromImage(image));
    return bitmap;
}

void BM_PanelFullPaint320Widgets(benchmark::State& state)
{
    SBenchPanel b;
    const CSharedBitmap photo = Photo();
    // 16 strips (clusters over the wallpaper) of 19 widgets each, and the strips themselves: 320.
    int count = 0;
    for (int strip = 0; strip < 16; ++strip) {
        // Two rows of eight strips: strip 9 starts at x 166, y 508. The last column ends at 1264
        // and the lower row at 998, inside the 1280 by 1024 canvas.
        const int x0 = 8 + (strip % 8) * 158, y0 = 8 + (strip / 8) * 500;
        auto* c = static_cast<CWCluster*>(b.Add(kWidgetCluster, x0, y0, 150, 490, nullptr, "Strip"));
        c->GetCtl()->SetShadow(true);
        ++count;
        // Knobs and buttons each form a square of two by two: i = 3 puts the knob at x0 + 40, y0 +
        // 72.
        for (int i = 0; i < 4; ++i) {
            b.Add(kWidgetKnob, x0 + 4 + (i % 2) * 36, y0 + 20 + (i / 2) * 52, 32, 48, c, "Knob");
            b.Add(kWidgetButton, x0 + 78 + (i % 2) * 34, y0 + 20 + (i / 2) * 52, 32, 48, c, "Btn");
        }
        for (int i = 0; i < 3; ++i)
            b.Add(kWidgetSlider, x0 + 4 + i * 36, y0 + 130, 32, 144, c, "Vol");
        b.Add(kWidgetMeter, x0 + 112, y0 + 130, 24, 144, c, "Lvl");
        b.Add(kWidgetLed, x0 + 4, y0 + 280, 12, 48, c);
        b.Add(kWidgetLed, x0 + 20, y0 + 280, 12, 48, c);
        b.Add(kWidgetText, x0 + 36, y0 + 280, 100, 16, c, "Channel %d");
        // All the image widgets are handed the one picture made before the loop, so making it is
        // no part of the figure.
        b.Add(kWidgetImage, x0 + 4, y0 + 340, 64, 64, c)->GetCtl()->SetForeBitmap(photo);
        b.Add(kWidgetImage, x0 + 72, y0 + 340, 64, 64, c)->GetCtl()->SetForeBitmap(photo);
        count += 19;
    }
    b.Activate();
    CPanelCanvas canvas(b.panel.get());
    canvas.Resize(1280, 1024);
    for (auto _ : state) {
        canvas.Paint();
        // Uses the pixels' address, so the compiler can't treat the painted result as unneeded.
        benchmark::DoNotOptimize(canvas.Image().constBits());
    }
    state.counters["widgets"] = count;
}
BENCHMARK(BM_PanelFullPaint320Widgets)->Unit(benchmark::kMillisecond);

void BM_PanelGroupedSliderMove(benchmark::State& state)
{
    SBenchPanel b;
    std::vector<CWidget*> sliders;
    // Two rows of 32: i = 33 gives x 46, y 208. The lower row ends at 388, within the canvas
    // height of 420.
    for (int i = 0; i < 64; ++i)
        sliders.push_back(b.Add(kWidgetSlider, 8 + (i % 32) * 38, 8 + (i / 32) * 200, 32, 180, nullptr, "Vol"));
    // Slider 0 is the one the mouse drags; the other 63 join its group one by one.
    for (int i = 1; i < 64; ++i)
        sliders[0]->JoinGroup(sliders[size_t(i)], 0);
    b.Activate();
    CPanelCanvas canvas(b.panel.get());
    canvas.Resize(1280, 420);
    auto* ctl = static_cast<CDrawnSlider*>(sliders[0]->GetCtl());
    const SPanelRect& rail = ctl->GetRailRect();
    const int x = rail.left + 1, low = rail.bottom - 10, high = rail.top + 10;
    // The press comes before the timed loop, so that each move in it continues one drag with the
    // button held.
    canvas.MousePress(x, low, kMkLButton);
    bool up = true;
    for (auto _ : state) {
        // The pointer swaps between the rail's two ends, so each round asks for a new value;
        // moving to the same point again would give the group nothing to do.
        canvas.MouseMove(x, up ? high : low, kMkLButton);
        up = !up;
    }
    canvas.MouseRelease(x, low, 0);
    state.counters["members"] = sliders[0]->GetGroupSize();
    // Read from the last slider that joined, which shows whether the drag reached the end of the
    // group.
    state.counters["last_member_value"] = sliders[63]->GetValue();
}
BENCHMARK(BM_PanelGroupedSliderMove)->Unit(benchmark::kMillisecond);

void BM_PanelKnobMove(benchmark::State& state)
{
    SBenchPanel b;
    CWidget* knob = b.Add(kWidgetKnob, 20, 20, 96, 112, nullptr, "Cut");
    b.Activate();
    CPanelCanvas canvas(b.panel.get());
    canvas.Resize(160, 160);
    auto* k = static_cast<CDrawnKnob*>(knob->GetCtl());
    // The area a move from 30 to 90 repaints: the old pointer's box and the new one.
    auto area = [](const SPanelRect& r) { return double(r.Width()) * r.Height(); };
    // Both boxes count in full, so pixels lying in both are counted twice.
    const double boxes = area(k->GetPointerBox(30, true)) + area(k->GetPointerBox(90, true));
    const SPanelRect& body = k->GetBodyRect();
    // The pixels that changed lie in those boxes, the rest of the picture stays.
    knob->SetValue(30, 1, nullptr, 0);
    // A deep copy, so that the next SetValue can't alter the pixels it is compared with.
    const QImage before = canvas.Image().copy();
    knob->SetValue(90, 1, nullptr, 0);
    const QImage after = canvas.Image();
    int changed = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    int v = 0;
    for (auto _ : state) {
        knob->SetValue(v, 1, nullptr, 0);
        // 37 and 128 share no factor, so the knob takes all 128 values before one returns: 0, 37,
        // 74, 111, 20 and so on. No round sets the value it already has.
        v = (v + 37) % 128;
    }
    state.counters["repainted_px"] = boxes;
    state.counters["body_px"] = area(body);
    state.counters["changed_px"] = changed;
}
BENCHMARK(BM_PanelKnobMove)->Unit(benchmark::kMicrosecond);

} // namespace
