// The piano roll's controller pane: a repaint of 25 000 controllers in view, and erasing 20 000
// controllers from a clip of 200 000 events (one undo step, one pass over the clip). Songs are MIDI
// files on disk read through the document's loader.
#include "BigSong.h"

#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "platform/ui/UiApp.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "ui/SplitterWndEx.h"
#include "views/piano/ControllerEdits.h"
#include "views/piano/ControllerView.h"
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

// Format 1, 480 ticks a quarter: a conductor, then one track on channel 1 whose events come every
// two ticks: controller 7 at every `every`-th step, notes (key 60, a tick long) between; a note comes
// first, so that no controller falls into the loader's set-up phase at tick 0.
std::vector<uint8_t> ControllerSongSmf(int events, int every)
{
    std::vector<uint8_t> file;
    AppendChunk(file, "MThd", {0, 1, 0, 2, 0x01, 0xE0});
    AppendChunk(file, "MTrk", {0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0});
    std::vector<uint8_t> body;
    uint32_t pending = 0;
    for (int i = 0; i < events; ++i) {
        AppendVarLen(body, pending);
        if (i % every == every - 1) {
            body.insert(body.end(), {0xB0, 7, static_cast<uint8_t>(i % 128)});
            pending = 2;
        } else {
            body.insert(body.end(), {0x90, 60, 90});
            AppendVarLen(body, 1);
            body.insert(body.end(), {0x80, 60, 0});
            pending = 1;
        }
    }
    body.insert(body.end(), {0, 0xFF, 0x2F, 0});
    AppendChunk(file, "MTrk", body);
    return file;
}

struct ControllerSong {
    CTunemillDoc doc;
    CTrack* track = nullptr;

    ControllerSong(const char* name, const std::vector<uint8_t>& bytes)
    {
        UseBenchHome();
        CUiApp::Ensure();
        const std::string path = WriteBenchFile(name, bytes);
        OnOpenDocument(doc, path);
        const auto& tracks = doc.GetSong()->GetTracks();
        for (int i = 0; i < tracks.GetCount() && !track; ++i)
            if (tracks.GetValueAt(i)->GetStreams().GetCount() > 0)
                track = tracks.GetValueAt(i);
        if (track)
            doc.SetCurrentTrack(track->GetNumber());
    }
    int Count(const SControllerKind& kind) const
    {
        int n = 0;
        for (int c = 0; track && c < track->GetStreams().GetCount(); ++c) {
            CStream* clip = track->GetStreams().GetAt(c);
            for (int i = 0; i < clip->GetEventCount(); ++i) {
                int v = 0;
                n += kind.GetValue(*clip->GetEventPtr(i, nullptr), v);
            }
        }
        return n;
    }
};

// The pane of a piano roll frame, 25 000 controllers (and as many notes) all in view.
void BM_ControllerPaneRepaint25000(benchmark::State& state)
{
    ControllerSong s("controllers-25000.mid", ControllerSongSmf(50000, 2));
    CPianoRollViewFrame frame(&s.doc);
    frame.resize(1400, 800);
    frame.show();
    frame.GetNotePane()->OnInitialUpdate();
    frame.GetSplitter()->SetRowInfo(1, 300, 10);
    frame.GetSplitter()->SetRowInfo(2, 220, 10);
    frame.GetSplitter()->RecalcLayout();
    for (int i = 0; i < 10 && !(frame.windowHandle() && frame.windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    auto* pane = dynamic_cast<CControllerView*>(frame.GetControllerPane());
    if (!pane || !s.track) {
        SkipRun(state, "no controller pane");
        return;
    }
    pane->SetKind(SControllerKind::kControl);
    pane->SetNumber(7);
    // 100 000 ticks in about 1 000 pixels.
    frame.GetTimeRuler()->RestoreZoom(5, 0);
    frame.GetTimeRuler()->SyncPanes();
    QCoreApplication::processEvents();
    for (auto _ : state)
        pane->repaint();
    state.counters["controllers"] = s.Count(pane->GetKind());
    state.counters["in_view"] = pane->RightTime() >= 100000;
}
BENCHMARK(BM_ControllerPaneRepaint25000)->Unit(benchmark::kMillisecond);

// The erase tool's edit over the whole clip: one dupe-and-swap step; undone between iterations.
void BM_ControllerEraseRange20000Of200000(benchmark::State& state)
{
    ControllerSong s("controllers-200000.mid", ControllerSongSmf(200000, 10));
    const SControllerKind cc7{SControllerKind::kControl, 7, 0};
    if (!s.track || s.Count(cc7) != 20000) {
        SkipRun(state, "the song did not load as written");
        return;
    }
    for (auto _ : state) {
        if (EraseControllers(s.track, s.doc.GetSelection(), cc7, 0, CEvent::MaxTime) != EControllerEdit::kDone)
            state.SkipWithError("erase failed");
        state.PauseTiming();
        if (s.Count(cc7) != 0 || !s.doc.GetUndoHistory().Undo())
            state.SkipWithError("erase left controllers or cannot be undone");
        state.ResumeTiming();
    }
    state.counters["events"] = s.track->GetStreams().GetAt(0)->GetEventCount();
}
BENCHMARK(BM_ControllerEraseRange20000Of200000)->Unit(benchmark::kMillisecond);

} // namespace
