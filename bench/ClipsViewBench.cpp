// Painting the clips pane of the 16-track song of 200 000 notes, read from a MIDI file on disk
// through the document's loader, at a zoom that shows the whole song: a full repaint, and one
// line scroll (the pane moves a quarter note and repaints).
#include "BigSong.h"

#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "platform/ui/UiApp.h"
#include "song/Seq.h"
#include "views/track/ClipsView.h"
#include "views/timeline/TimeRulerView.h"
#include "views/track/TrackView.h"
#include "views/track/TrackViewFrame.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWindow>
#include <cstdio>
#include <memory>

namespace {

struct BigSongPane {
    CTunemillDoc doc;
    std::unique_ptr<CTrackViewFrame> frame;
    CClipsView* pane = nullptr;
    bool exposed = false;

    BigSongPane()
    {
        setenv("HEARTHDESK_HOME", BenchFilePath("home").c_str(), 1);
        CUiApp::Ensure();
        const std::string path = BenchFilePath("clips-big-song.mid");
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(BigSongSmf().data(), 1, BigSongSmf().size(), f);
            std::fclose(f);
        }
        OnOpenDocument(doc, path);
        frame = std::make_unique<CTrackViewFrame>(&doc);
        CSeq* song = doc.GetSong();
        // One pixel per quarter note at least: the pane is as wide as the song needs.
        const int quarters = song->GetEndTime() / song->GetTimebase() + 1;
        const int paneWidth = std::max(1200, quarters + 40);
        frame->resize(paneWidth + 40 * CTrackView::CharWidth() + 60, 700);
        frame->show();
        for (int i = 0; i < 20 && !(frame->windowHandle() && frame->windowHandle()->isExposed()); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        pane = frame->GetClipsPane();
        CTimeRulerView* ruler = frame->GetTimeRuler();
        const int zoom = std::max(1, static_cast<int>(int64_t(pane->width()) * song->GetTimebase() / song->GetEndTime()));
        ruler->RestoreZoom(zoom, 0);
        ruler->SyncPanes();
        frame->repaint();
        exposed = frame->windowHandle() && frame->windowHandle()->isExposed() &&
                  pane->VisibleLength() >= song->GetEndTime();
    }
};

void Counters(benchmark::State& state, const BigSongPane& s)
{
    state.counters["paneWidth"] = s.pane->width();
    state.counters["paneHeight"] = s.pane->height();
    state.counters["rows"] = s.pane->VisibleRows();
    if (!s.exposed)
        state.SkipWithError("the pane is not exposed or does not show the whole song");
}

void BM_ClipsPaneFullRepaintBigSong(benchmark::State& state)
{
    BigSongPane s;
    for (auto _ : state)
        s.pane->repaint();
    Counters(state, s);
}
BENCHMARK(BM_ClipsPaneFullRepaintBigSong)->Unit(benchmark::kMillisecond);

void BM_ClipsPaneScrollStepBigSong(benchmark::State& state)
{
    BigSongPane s;
    bool right = true;
    for (auto _ : state) {
        s.pane->OnScroll((0xFFu << 8) | (right ? CTimeZoom::kLineRight : CTimeZoom::kLineLeft), 0, true);
        right = !right;
    }
    Counters(state, s);
}
BENCHMARK(BM_ClipsPaneScrollStepBigSong)->Unit(benchmark::kMillisecond);

} // namespace
