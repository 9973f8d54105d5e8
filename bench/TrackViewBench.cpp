// Painting the track grid: the whole grid of a 256-track song at full height, the same for the
// 16-track song of 200 000 notes, and the two rows a move of the current track repaints. Songs
// are MIDI files on disk read through the document's loader.
#include "BigSong.h"
#include "PaintCounter.h"

#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "platform/ui/UiApp.h"
#include "views/track/TrackColumn.h"
#include "views/track/TrackView.h"
#include "views/timeline/TimeRulerView.h"
#include "views/track/TrackViewFrame.h"
#include "song/Seq.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRegion>
#include <QWindow>
#include <cstdio>
#include <memory>

namespace {

// Format 1: a conductor, then 256 named tracks of 32 notes each on channels 1..16.
std::vector<uint8_t> ManyTracksSmf()
{
    std::vector<uint8_t> file;
    AppendChunk(file, "MThd", {0, 1, 1, 1, 0, 120});
    AppendChunk(file, "MTrk", {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0});
    for (int t = 0; t < 256; ++t) {
        std::vector<uint8_t> body;
        char name[32];
        const int len = std::snprintf(name, sizeof name, "Track %d", t + 1);
        body.insert(body.end(), {0, 0xFF, 0x03, static_cast<uint8_t>(len)});
        body.insert(body.end(), name, name + len);
        const uint8_t ch = static_cast<uint8_t>(t % 16);
        body.insert(body.end(), {0, static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(t % 128)});
        for (int k = 0; k < 32; ++k) {
            AppendVarLen(body, 60);
            body.insert(body.end(), {static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(48 + k % 24), 90});
            AppendVarLen(body, 60);
            body.insert(body.end(), {static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(48 + k % 24), 0});
        }
        body.insert(body.end(), {0, 0xFF, 0x2F, 0});
        AppendChunk(file, "MTrk", body);
    }
    return file;
}

struct OpenSong {
    CTunemillDoc doc;
    std::unique_ptr<CTrackView> grid;

    explicit OpenSong(const char* name, const std::vector<uint8_t>& bytes)
    {
        UseBenchHome();
        CUiApp::Ensure();
        const std::string path = WriteBenchFile(name, bytes);
        OnOpenDocument(doc, path);
        grid = std::make_unique<CTrackView>(&doc);
        const int width = FullColumnsWidth(grid->Columns) * CTrackView::CharWidth();
        grid->resize(width, CTrackView::kTrackCount * grid->RowHeight());
        grid->BuildCellPictures();
        // Painted as the window system asks: into the shown window's backing store.
        grid->show();
        for (int i = 0; i < 10 && !(grid->windowHandle() && grid->windowHandle()->isExposed()); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        grid->repaint();
    }
};

void FullRepaint(benchmark::State& state, const char* name, const std::vector<uint8_t>& bytes)
{
    OpenSong s(name, bytes);
    for (auto _ : state) {
        s.grid->repaint();
    }
    state.counters["rows"] = CTrackView::kTrackCount;
    state.counters["height"] = s.grid->height();
    if (!s.grid->windowHandle() || !s.grid->windowHandle()->isExposed())
        state.SkipWithError("the grid's window is not exposed");
}

void BM_TrackGridFullRepaint256Tracks(benchmark::State& state)
{
    FullRepaint(state, "many-tracks.mid", ManyTracksSmf());
}
BENCHMARK(BM_TrackGridFullRepaint256Tracks)->Unit(benchmark::kMillisecond);

void BM_TrackGridFullRepaintBigSong(benchmark::State& state)
{
    FullRepaint(state, "big-song.mid", BigSongSmf());
}
BENCHMARK(BM_TrackGridFullRepaintBigSong)->Unit(benchmark::kMillisecond);

// A new current track: the hint repaints the old row and the new one, nothing else.
void BM_TrackGridCurrentTrackMove(benchmark::State& state)
{
    OpenSong s("many-tracks.mid", ManyTracksSmf());
    const int R = s.grid->RowHeight();
    int track = 0;
    for (auto _ : state) {
        const int next = (track + 1) % CTrackView::kTrackCount;
        s.doc.SetCurrentTrack(next);
        const QRegion rows = QRegion(0, track * R - 3, s.grid->width(), R + 6) +
                             QRegion(0, next * R - 3, s.grid->width(), R + 6);
        s.grid->repaint(rows);
        track = next;
    }
}
BENCHMARK(BM_TrackGridCurrentTrackMove)->Unit(benchmark::kMicrosecond);

// Now moving while the song plays: the document's Now hint reaches the frame, the ruler
// invalidates the old and the new Now line, and the window repaints what was invalidated.
void BM_TrackViewNowMove(benchmark::State& state)
{
    OpenSong s("many-tracks.mid", ManyTracksSmf());
    s.grid.reset();
    CTrackViewFrame frame(&s.doc);
    frame.resize(1200, 800);
    frame.show();
    for (int i = 0; i < 10 && !(frame.windowHandle() && frame.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    frame.repaint();
    PaintCounter rulerPaints, gridPaints;
    frame.GetTimeRuler()->installEventFilter(&rulerPaints);
    frame.GetTrackView()->installEventFilter(&gridPaints);
    CSeq* song = s.doc.GetSong();
    const int32_t step = song->GetTimebase() / 8;  // a few pixels at the first zoom
    int32_t now = 0;
    for (auto _ : state) {
        now = (now + step) % (song->GetTimebase() * 16);
        song->SetNow(now);
        s.doc.NotifyViews(nullptr, 12, now);
        QCoreApplication::sendPostedEvents(&frame, QEvent::UpdateRequest);
    }
    // What a move repaints: the ruler's two lines, never the grid.
    state.counters["rulerPaints"] = benchmark::Counter(rulerPaints.paints, benchmark::Counter::kAvgIterations);
    state.counters["gridPaints"] = benchmark::Counter(gridPaints.paints, benchmark::Counter::kAvgIterations);
    if (!frame.windowHandle() || !frame.windowHandle()->isExposed())
        state.SkipWithError("the frame's window is not exposed");
}
BENCHMARK(BM_TrackViewNowMove)->Unit(benchmark::kMicrosecond);

} // namespace
