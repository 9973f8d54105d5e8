// The piano roll on the 16-track song of 200 000 notes, read through the document's loader and
// shown in a frame as the View menu makes it: a repaint of the densest track at the default zoom
// and with the whole song in view, a Now-line move (the hint and the paint it causes), HitTest,
// and one draw-tool move during a drag, on that track of some 12 500 notes.
#include "BigSong.h"

#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "platform/ui/UiApp.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/MouseInput.h"
#include "views/piano/PianoRollView.h"
#include "views/piano/PianoRollViewFrame.h"
#include "views/timeline/TimeRulerView.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QWindow>
#include <cstdio>
#include <memory>

namespace {

struct BigRoll {
    CTunemillDoc doc;
    std::unique_ptr<CPianoRollViewFrame> frame;
    CPianoRollView* pane = nullptr;
    CTrack* densest = nullptr;
    int notes = 0;
    int defaultZoom = 0;

    BigRoll()
    {
        static bool homeSet = false;
        if (!homeSet) {
            setenv("HEARTHDESK_HOME", BenchFilePath("home").c_str(), 1);
            homeSet = true;
        }
        CUiApp::Ensure();
        const std::string path = BenchFilePath("big-song-pianoroll.mid");
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(BigSongSmf().data(), 1, BigSongSmf().size(), f);
            std::fclose(f);
        }
        OnOpenDocument(doc, path);
        const CDict<int, CTrack*>& tracks = doc.GetSong()->GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i) {
            CTrack* t = tracks.GetValueAt(i);
            int n = 0;
            for (int c = 0; c < t->GetStreams().GetCount(); ++c)
                n += t->GetStreams().GetAt(c)->GetEventCount();
            if (n > notes) {
                notes = n;
                densest = t;
            }
        }
        if (!densest)
            return;
        doc.SetCurrentTrack(densest->GetNumber());
        frame = std::make_unique<CPianoRollViewFrame>(&doc);
        frame->resize(1400, 900);
        frame->show();
        frame->InitialUpdatePanes();
        // No track view names the track for the command here: the frame is given it.
        frame->SetTrack(densest);
        for (int i = 0; i < 10 && !(frame->windowHandle() && frame->windowHandle()->isExposed()); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        pane = frame->GetNotePane();
        if (!pane->GetTrack()) {
            pane = nullptr;
            return;
        }
        defaultZoom = frame->GetTimeRuler()->GetZoom();
        // The keys the song plays in view.
        frame->SetTopKey(pane->TopKeyForTrack());
        QCoreApplication::processEvents();
    }
    void Zoom(int zoom)
    {
        frame->GetTimeRuler()->RestoreZoom(zoom, 0);
        frame->GetTimeRuler()->SyncPanes();
        QCoreApplication::processEvents();
    }
    // A note of the track in view: its clip and index.
    bool FindShownNote(CStream*& clip, int& index) const
    {
        for (int c = 0; c < densest->GetStreams().GetCount(); ++c) {
            clip = densest->GetStreams().GetAt(c);
            for (index = 0; index < clip->GetEventCount(); ++index) {
                const QRect r = pane->NoteRect(clip, index);
                CEvent e;
                clip->GetEvent(e, index);
                if (e.GetType() == CEvent::Note && r.left() > 10 && r.right() < pane->width() / 2 && r.top() > 0 &&
                    r.bottom() < pane->height() && r.width() > 6)
                    return true;
            }
        }
        return false;
    }
};

BigRoll& Roll()
{
    static BigRoll roll;
    return roll;
}

// Arg 0: the default zoom; arg 1: zoomed out as far as the piano roll goes (a pixel a quarter).
void BM_PianoRollRepaintDensestTrack(benchmark::State& state)
{
    BigRoll& r = Roll();
    if (!r.pane) {
        SkipRun(state, "the song did not load");
        return;
    }
    const int32_t end = r.doc.GetSong()->GetEndTime();
    const int tpq = r.doc.GetSong()->GetTimebase();
    r.Zoom(state.range(0) == 0 ? r.defaultZoom : 1);
    for (auto _ : state)
        r.pane->repaint();
    state.counters["events"] = r.notes;
    state.counters["quarters_in_view"] = (r.pane->RightTime() - r.pane->GetLeftTime()) / tpq;
    state.counters["song_quarters"] = end / tpq;
    r.Zoom(r.defaultZoom);
}
BENCHMARK(BM_PianoRollRepaintDensestTrack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The Now hint of a playing song and the paint it causes (the old and new Now columns).
void BM_PianoRollNowLineMove(benchmark::State& state)
{
    BigRoll& r = Roll();
    if (!r.pane) {
        SkipRun(state, "the song did not load");
        return;
    }
    r.Zoom(r.defaultZoom);
    const int32_t visible = r.pane->RightTime() - r.pane->GetLeftTime();
    int32_t now = 0;
    for (auto _ : state) {
        now = (now + 13) % std::max(1, visible);
        r.pane->OnUpdate(nullptr, hintNow, now);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PianoRollNowLineMove)->Unit(benchmark::kMicrosecond);

void BM_PianoRollHitTest(benchmark::State& state)
{
    BigRoll& r = Roll();
    if (!r.pane) {
        SkipRun(state, "the song did not load");
        return;
    }
    r.Zoom(r.defaultZoom);
    // Every other point on a note in view; the others half the pane's height away from it.
    std::vector<QPoint> points;
    for (int c = 0; c < r.densest->GetStreams().GetCount() && points.size() < 64; ++c) {
        CStream* clip = r.densest->GetStreams().GetAt(c);
        for (int i = 0; i < clip->GetEventCount() && points.size() < 64; ++i) {
            const QRect n = r.pane->NoteRect(clip, i);
            if (clip->GetEventPtr(i, nullptr)->GetType() == CEvent::Note && n.left() >= 0 && n.right() < r.pane->width() &&
                n.top() >= 0 && n.bottom() < r.pane->height()) {
                points.push_back(n.center());
                points.push_back(QPoint(n.center().x(), (n.center().y() + r.pane->height() / 2) % r.pane->height()));
            }
        }
    }
    if (points.empty())
        points.push_back(QPoint(1, 1));
    size_t k = 0;
    int hits = 0;
    for (auto _ : state) {
        // One point at a time: x and y of the same point.
        const QPoint& p = points[k];
        k = (k + 1) % points.size();
        hits += r.pane->HitTest(p.x(), p.y()).zone != 0;
    }
    // At least the half on notes hit; the others may land on a note too.
    state.counters["hit_share"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PianoRollHitTest)->Unit(benchmark::kMicrosecond);

// The draw tool holds a note by its front third and moves it back and forth a few pixels: each
// iteration is one mouse move of the drag.
void BM_PianoRollDrawToolDragMove(benchmark::State& state)
{
    BigRoll& r = Roll();
    CStream* clip = nullptr;
    int index = -1;
    r.Zoom(r.defaultZoom);
    if (!r.pane || !r.FindShownNote(clip, index)) {
        SkipRun(state, "no note in view");
        return;
    }
    r.frame->OnCmdMsg(ID_TOOL_DRAW, nullptr);
    const QRect note = r.pane->NoteRect(clip, index);
    const QPoint grab(note.left() + 1, (note.top() + note.bottom()) / 2);
    SendMouse(r.pane, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 8;
        SendMouse(r.pane, QEvent::MouseMove, grab + QPoint(8 + 4 * step, 0), Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Let go where it was taken: nothing changes.
    SendMouse(r.pane, QEvent::MouseMove, grab, Qt::NoButton, Qt::LeftButton);
    SendMouse(r.pane, QEvent::MouseButtonRelease, grab, Qt::LeftButton, Qt::NoButton);
    state.counters["events"] = r.notes;
}
BENCHMARK(BM_PianoRollDrawToolDragMove)->Unit(benchmark::kMicrosecond);

} // namespace
