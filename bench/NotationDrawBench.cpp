// Painting the dense piano screen (16 staves by 8 measures, tests' NotationScreen.h): the whole
// picture (goal under 16 ms), the highlight repaint at one Now step while playing (under 2 ms), and
// one hit test (well under 0.1 ms, allocating nothing but the hit event's copy).
#include "NotationScreen.h"
#include "notation/draw/NotationDC.h"
#include "notation/draw/StaffPainter.h"
#include "platform/ui/UiApp.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {
using namespace notation_bench;

// Paints the piano screen into an off-screen image, with no window involved. OpenPaintScreen loads
// the piece, lays it out again with the metrics of the fonts it created, and sizes the image and
// the painter to the result. Each benchmark opens its own PaintScreen and skips its run if that
// fails. The highlight and hit-test cases first paint the whole picture once, outside their timed
// loops.
struct PaintScreen {
    std::unique_ptr<Screen> screen;
    CNotationFonts fonts;
    std::unique_ptr<CStaffPainter> painter;
    QImage image;
};

std::unique_ptr<PaintScreen> OpenPaintScreen()
{
    CUiApp::Ensure();
    const std::string file = PianoPieceFile();
    auto p = std::make_unique<PaintScreen>();
    p->screen = file.empty() ? nullptr : OpenScreen(file, 16, kFirst);
    // The order of the tests matters: a null screen ends the condition before its doc is
    // dereferenced.
    if (!p->screen || !p->fonts.Create(*p->screen->doc, 26, 96))
        return nullptr;
    CStaffLayout& layout = *p->screen->layout;
    layout.SetMetrics(p->fonts.metrics);
    // Must follow SetMetrics and come before the staff positions are read below, because
    // OpenScreen laid the screen out without these metrics and at a far greater width.
    layout.RebuildLayout(-1, kFirst, p->screen->width);
    p->painter = std::make_unique<CStaffPainter>(layout, p->fonts);
    const StaffInfo& last = layout.GetStaff(layout.GetStaffCount() - 1);
    // Four staff spaces span the five lines of the last staff. With y 900, a space of 6, a margin
    // of 30 and an origin of 20, the height is 900 + 24 + 30 - 20 = 934.
    const int height = last.y + 4 * p->fonts.metrics.staffSpace + last.bottomMargin - layout.GetOriginY();
    p->image = QImage(p->screen->width, height, QImage::Format_RGB32);
    p->painter->clientWidth = p->screen->width;
    p->painter->clientHeight = height;
    p->painter->now = layout.GetSlot(1).startTick;
    return p;
}

// Passes the last slot's own length as the offset into it, which gives the x where the row's last
// measure ends.
int RowRight(const CStaffPainter& painter)
{
    const CStaffLayout& layout = painter.Layout();
    const int last = layout.GetLastSlot();
    return painter.PositionX(last, layout.GetSlot(last).Length32(), 32);
}

void BM_StaffFullPaint(benchmark::State& state)
{
    auto p = OpenPaintScreen();
    if (!p) {
        SkipRun(state, "cannot open the piano screen");
        return;
    }
    for (auto _ : state) {
        QPainter qp(&p->image);
        CNotationDC dc(qp);
        p->painter->PaintLayout(dc, kFirst, RowRight(*p->painter), 0, false);
    }
    state.counters["staves"] = p->screen->layout->GetStaffCount();
    state.counters["measures"] = p->screen->layout->GetLastSlot();
}
BENCHMARK(BM_StaffFullPaint)->Unit(benchmark::kMillisecond);

void BM_StaffHighlightRepaint(benchmark::State& state)
{
    auto p = OpenPaintScreen();
    if (!p) {
        SkipRun(state, "cannot open the piano screen");
        return;
    }
    {
        // The block ends this QPainter before the loop opens its own, since Qt allows only one
        // active painter on an image at a time.
        QPainter qp(&p->image);
        CNotationDC dc(qp);
        p->painter->PaintLayout(dc, kFirst, RowRight(*p->painter), 0, false);
    }
    p->painter->playing = true;
    // Now steps by a sixteenth through the screen, as the transport's posted position does.
    const int32_t start = p->screen->layout->GetSlot(1).startTick;
    int32_t now = start;
    for (auto _ : state) {
        QPainter qp(&p->image);
        CNotationDC dc(qp);
        // Eight measures of 1920 ticks are 15360, so Now takes 128 positions, from start to start
        // + 15240, and then returns to start.
        const int32_t next = now + 120 >= start + 8 * 1920 ? start : now + 120;
        p->painter->RepaintHighlights(dc, now, next, false, false);
        now = next;
    }
}
BENCHMARK(BM_StaffHighlightRepaint)->Unit(benchmark::kMillisecond);

void BM_StaffHitTest(benchmark::State& state)
{
    auto p = OpenPaintScreen();
    if (!p) {
        SkipRun(state, "cannot open the piano screen");
        return;
    }
    {
        QPainter qp(&p->image);
        CNotationDC dc(qp);
        p->painter->PaintLayout(dc, kFirst, RowRight(*p->painter), 0, false);
    }
    StaffHit hit;
    int x = 0;
    const int width = p->painter->clientWidth, height = p->painter->clientHeight;
    for (auto _ : state) {
        // Scatters the points in a repeatable way: at a width of 1000 and a height of 500, the
        // first are (37, 259) and (74, 18).
        x = (x + 37) % width;
        benchmark::DoNotOptimize(p->painter->HitTest(kFirst, x, (x * 7) % height, hit, true, false, 0));
    }
}
BENCHMARK(BM_StaffHitTest)->Unit(benchmark::kMicrosecond);
} // namespace
