// The time ruler on the big song opened as a document from disk: one full repaint at a wide
// window, and one Now-line move as playback makes it (the hint and the paint it asks for).
#include "BigSong.h"

#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "platform/ui/UiApp.h"
#include "song/Marker.h"
#include "song/MarkerList.h"
#include "song/Seq.h"
#include "document/DocServices.h"
#include "views/timeline/TimeRulerView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

// The punch switch and range the ruler draws.
struct PunchOn : IPlayTransport {
    bool IsAutoPunch() const override { return true; }
    int32_t GetPunchIn() const override { return in; }
    int32_t GetPunchOut() const override { return out; }
    int32_t in = 0, out = 0;
};

struct RulerOnBigSong {
    PunchOn punch;
    CDocServices services{punch};
    std::unique_ptr<CTunemillDoc> doc;
    std::unique_ptr<CTimeRulerView> ruler;
    RulerOnBigSong()
    {
        CUiApp::Ensure();
        char tmpl[] = "/tmp/hdrulerbenchXXXXXX";
        setenv("HEARTHDESK_HOME", mkdtemp(tmpl), 1);
        const std::string path = BenchFilePath("ruler-big.mid");
        const std::vector<uint8_t>& smf = BigSongSmf();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(smf.data()),
                                                     static_cast<std::streamsize>(smf.size()));
        doc = std::make_unique<CTunemillDoc>(16);
        OnOpenDocument(*doc, path);
        CSeq* song = doc->GetSong();
        // A marker every four measures, the loop and the punch on.
        for (int32_t t = 0; t < song->GetEndTime(); t += 16 * song->GetTimebase())
            song->GetMarkers()->Insert(CMarker(t, false, "Section"));
        CSeq::Loop loop = song->GetLoop();
        loop.stopAtEnd = loop.loopContinuously = 1;
        loop.start = 4 * song->GetTimebase();
        loop.end = 64 * song->GetTimebase();
        song->SetLoop(loop);
        punch.in = 8 * song->GetTimebase();
        punch.out = 32 * song->GetTimebase();
        doc->SetServices(services);
        ruler = std::make_unique<CTimeRulerView>();
        ruler->resize(1600, 2 * CTimeRulerView::RowHeight());
        ruler->show();
        QApplication::processEvents();
        ruler->OnInitialUpdate(doc.get());
        ruler->RestoreZoom(10, 0);
        QApplication::processEvents();
    }
};

void BM_RulerFullRepaint(benchmark::State& state)
{
    RulerOnBigSong s;
    QImage image(s.ruler->size(), QImage::Format_RGB32);
    for (auto _ : state)
        s.ruler->render(&image);
    benchmark::DoNotOptimize(image.pixel(0, 0));
}
BENCHMARK(BM_RulerFullRepaint)->Unit(benchmark::kMicrosecond);

// Playback moves Now by a few pixels each step; the ruler repaints two one-pixel columns.
void BM_RulerNowMove(benchmark::State& state)
{
    RulerOnBigSong s;
    const int32_t step = s.doc->GetSong()->GetTimebase() / 4;
    int32_t now = 0;
    for (auto _ : state) {
        now = (now + step) % s.ruler->GetTimeZoom().VisibleLength();
        s.ruler->OnUpdate(nullptr, 12, now);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RulerNowMove)->Unit(benchmark::kMicrosecond);

// The paint alone of one column the Now line asks for, anywhere across the ruler.
void BM_RulerColumnPaintOnly(benchmark::State& state)
{
    RulerOnBigSong s;
    QImage image(s.ruler->size(), QImage::Format_RGB32);
    int x = 0;
    for (auto _ : state) {
        x = (x + 7) % 1600;
        s.ruler->render(&image, QPoint(), QRegion(x, 0, 1, s.ruler->height()));
    }
}
BENCHMARK(BM_RulerColumnPaintOnly)->Unit(benchmark::kMicrosecond);

} // namespace
