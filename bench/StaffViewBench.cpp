// The staff view on the dense piano piece (eight grand staves at measure 600, the window of the
// program's main window): the hint path after one edit (a note changed as one undo step, the
// track relaid and its band repainted), one measure of scrolling with its repaint; and playback
// of planetblupi's music000.mid through the program on a private JACK dummy server with and
// without a staff view open, where the worst frame error of the captured note-ons is the jitter.
#include "JackBenchServer.h"
#include "NotationScreen.h"
#include "StaffViewOfFile.h"

#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "editing/ModifyEvent.h"
#include "platform/registry/Registry.h"
#include "platform/ui/UiApp.h"
#include "resources/CommandIds.h"
#include "song/TempoMap.h"
#include "views/base/AppViews.h"
#include "notation/StaffAssignment.h"
#include "views/staff/StaffTool.h"
#include "views/staff/StaffView.h"
#include "views/staff/StaffViewFactory.h"
#include "views/staff/StaffViewFrame.h"
#include "views/track/TrackViewFactory.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>
#include <jack/midiport.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace {

struct PianoStaffView : StaffViewOfFile {
    CStream* clip = nullptr;
    int index = -1;

    PianoStaffView() : StaffViewOfFile(notation_bench::PianoPieceFile())
    {
        if (!view)
            return;
        view->ScrollHorizontally(5, notation_bench::kFirst);
        QApplication::processEvents();
        // A note of track 3 in the first shown measure.
        CTrack* track = doc.GetSong()->GetTrack(3);
        clip = track && track->GetStreams().GetCount() ? track->GetStreams().GetAt(0) : nullptr;
        for (int i = 0; clip && i < clip->GetEventCount() && index < 0; ++i)
            if (clip->GetEventPtr(i, nullptr)->GetTime() >= view->GetLeftTime() &&
                clip->GetEventPtr(i, nullptr)->GetType() == CEvent::Note)
                index = i;
    }
};

void BM_StaffViewHintPathAfterOneEdit(benchmark::State& state)
{
    PianoStaffView s;
    if (!s.view || s.index < 0 || s.view->GetLayout()->GetStaffCount() < 16) {
        SkipRun(state, "the piano piece did not open in a staff view");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        // The edit as the context menu's dialogs make it: one undo step, its hint (one track).
        CEvent e = *s.clip->GetEventPtr(s.index, nullptr);
        e.SetKey(e.GetKey() + (step++ % 2 ? -1 : 1));
        int newIndex = -1;
        if (!ModifyEventUndoable(s.clip, s.index, s.clip, e, nullptr, false, &newIndex, nullptr)) {
            state.SkipWithError("the edit was refused");
            return;
        }
        s.index = newIndex;
        int top = 0, bottom = 0;
        s.view->GetTrackBand(3, &top, &bottom);
        s.view->repaint(0, top, s.view->width(), bottom - top);
    }
    state.counters["staves"] = s.view->GetLayout()->GetStaffCount();
    state.counters["measures"] = s.view->GetLayout()->GetLastSlot();
}
BENCHMARK(BM_StaffViewHintPathAfterOneEdit)->Unit(benchmark::kMillisecond);

void BM_StaffViewScrollOneMeasure(benchmark::State& state)
{
    PianoStaffView s;
    if (!s.view || s.view->GetLayout()->GetStaffCount() < 16) {
        SkipRun(state, "the piano piece did not open in a staff view");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        s.view->ScrollHorizontally(step++ % 2 ? 2 : 3, 0);
        s.view->repaint();
    }
    state.counters["measures"] = s.view->GetLayout()->GetLastSlot();
}
BENCHMARK(BM_StaffViewScrollOneMeasure)->Unit(benchmark::kMillisecond);

// One step of the scrub tool on the dense piano piece: the pointer held down and moved a beat
// further and back, every step sending what starts or stops sounding under the line. The scan
// starts the pre-scan's measures before the view (Arg: 16 or 1024 measures).
void BM_StaffScrubStep(benchmark::State& state)
{
    SetPreScanCount(static_cast<int>(state.range(0)));
    PianoStaffView s;
    if (!s.view || s.view->GetLayout()->GetStaffCount() < 16) {
        SkipRun(state, "the piano piece did not open in a staff view");
        return;
    }
    s.view->SelectTool(ID_TOOL_SCRUB);
    CStaffTool* tool = s.view->GetTool();
    const int y = s.view->height() / 2;
    const int x0 = s.view->width() / 3, x1 = x0 + s.view->width() / 8;
    tool->OnStaffLButtonDown(s.view, 1u, QPoint(x0, y));
    int step = 0;
    for (auto _ : state)
        tool->OnStaffMouseMove(s.view, 1u, QPoint(step++ % 2 ? x0 : x1, y));
    tool->OnStaffLButtonUp(s.view, 0, QPoint(x0, y));
    SetPreScanCount(16);
}
BENCHMARK(BM_StaffScrubStep)->Arg(16)->Arg(1024)->Unit(benchmark::kMillisecond);

// One move of the draw tool's provisional note on the dense piano piece, between two staff
// places: the hit test, the overlay's strip and the note sent (with the previous one's note-off).
void BM_StaffDrawPreviewMove(benchmark::State& state)
{
    PianoStaffView s;
    if (!s.view || s.view->GetLayout()->GetStaffCount() < 16) {
        SkipRun(state, "the piano piece did not open in a staff view");
        return;
    }
    s.view->SelectTool(ID_TOOL_DRAW);
    CStaffTool* tool = s.view->GetTool();
    // Two empty staff places a staff space apart, in the middle of the window.
    const int x = s.view->width() / 2;
    QPoint a(-1, -1);
    for (int y = s.view->height() / 3; y < s.view->height() && a.x() < 0; ++y) {
        StaffHit hit;
        if (s.view->HitTest({x, y}, hit, true, false, true) == HitStaff)
            a = QPoint(x, y);
    }
    if (a.x() < 0) {
        SkipRun(state, "no staff place");
        return;
    }
    const QPoint b = a - QPoint(0, s.view->GetLayout()->GetMetrics().staffSpace);
    tool->OnStaffLButtonDown(s.view, 1u, a);
    int step = 0;
    for (auto _ : state) {
        tool->OnStaffMouseMove(s.view, 1u, step++ % 2 ? a : b);
        QApplication::processEvents();
    }
    tool->OnStaffLButtonUp(s.view, CTool::kFlagsCancel, a);
}
BENCHMARK(BM_StaffDrawPreviewMove)->Unit(benchmark::kMillisecond);

// Fill Durations toggled with three staff views of the piano piece open: every view relaid out
// (the figure is per toggle; divide by three for one view).
void BM_StaffFillToggleThreeViews(benchmark::State& state)
{
    PianoStaffView a, b, c;
    if (!a.view || !b.view || !c.view || a.view->GetLayout()->GetStaffCount() < 16) {
        SkipRun(state, "the piano piece did not open in a staff view");
        return;
    }
    for (auto _ : state) {
        a.view->RunIfEnabled(ID_STAFF_FILL_DURATIONS);
        QApplication::processEvents();
    }
    state.counters["views"] = 3;
}
BENCHMARK(BM_StaffFillToggleThreeViews)->Unit(benchmark::kMillisecond);

// Note-ons with their absolute frames.
struct NoteCapture {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    struct Note {
        int64_t frame;
        int channel, key;
    };
    std::vector<Note> notes = std::vector<Note>(20000);
    std::atomic<size_t> count{0};

    bool Open()
    {
        jack_status_t st;
        client = jack_client_open("hdstaffbenchcap", JackNoStartServer, &st);
        if (!client)
            return false;
        port = jack_port_register(client, "capture", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client, [](jack_nframes_t n, void* arg) {
            auto* self = static_cast<NoteCapture*>(arg);
            const int64_t start = jack_last_frame_time(self->client);
            void* buf = jack_port_get_buffer(self->port, n);
            for (uint32_t i = 0, k = jack_midi_get_event_count(buf); i < k; ++i) {
                jack_midi_event_t ev;
                const size_t c = self->count.load(std::memory_order_relaxed);
                if (jack_midi_event_get(&ev, buf, i) == 0 && ev.size == 3 && (ev.buffer[0] & 0xF0) == 0x90 &&
                    ev.buffer[2] > 0 && c < self->notes.size()) {
                    self->notes[c] = {start + ev.time, ev.buffer[0] & 15, ev.buffer[1]};
                    self->count.store(c + 1, std::memory_order_release);
                }
            }
            return 0;
        }, this);
        return port && jack_activate(client) == 0;
    }
    ~NoteCapture()
    {
        if (client) {
            jack_deactivate(client);
            jack_client_close(client);
        }
    }
};

// Arg 0: the song window alone; 1: with a staff view of every track open (it follows the Now
// time and turns its pages). Counters: notes heard, the worst and the mean frame error against the
// song's tempo map (relative to the first note-on).
void BM_PlaybackJitterWithStaffView(benchmark::State& state)
{
    const char* song = "/usr/share/planetblupi/music/music000.mid";
    if (!std::filesystem::exists(song)) {
        SkipRun(state, "planetblupi-music-midi is not installed");
        return;
    }
    benchjack::PrivateServer server;
    if (!server.Start()) {
        SkipRun(state, "jackd could not be started");
        return;
    }
    for (auto _ : state) {
        NoteCapture capture;
        if (!capture.Open()) {
            state.SkipWithError("the capture client did not open");
            return;
        }
        // A program-data folder of its own for each run: both runs start alike.
        RegUnloadAll();
        const std::string home = BenchFilePath(state.range(0) ? "staff-jitter-view" : "staff-jitter-alone");
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        setenv("HEARTHDESK_HOME", home.c_str(), 1);
        std::ofstream(home + "/RODOVI.INI")
            << "[Options]\nSendLocalOff=0\n[MIDI Output Devices]\n0=hdstaffbenchcap:capture\n";
        RegisterTrackViewFactory();
        RegisterStaffViewFactory();
        CUiApp::Ensure();
        auto app = std::make_unique<CTunemillApp>();
        if (!app->InitApplication({}) || !app->InitInstance()) {
            state.SkipWithError("the program did not start");
            return;
        }
        app->GetMainFrame()->resize(1300, 900);
        app->GetMainFrame()->show();
        CTunemillDoc* doc = app->OpenDocumentFile(song);
        if (!doc) {
            state.SkipWithError("the song did not open");
            return;
        }
        if (state.range(0)) {
            OpenView(doc, CStaffViewFactory::kCommand);
            QApplication::processEvents();
            if (auto* frame = dynamic_cast<CStaffViewFrame*>(GetAppMdiArea()->activeSubWindow())) {
                frame->showMaximized();
                std::map<int, CTrack*> all;
                const auto& tracks = doc->GetSong()->GetTracks();
                for (int i = 0; i < tracks.GetCount(); ++i)
                    if (tracks.GetValueAt(i)->GetEventCount() > 0)
                        all[tracks.GetKeyAt(i)] = tracks.GetValueAt(i);
                frame->GetStaffView()->ApplyPickedTracks(all);
            }
        }
        // Every note-on the song holds, at its sample, by channel and key.
        CSeq* seq = doc->GetSong();
        std::map<std::pair<int, int>, std::vector<int64_t>> expected;
        const auto& tracks = seq->GetTracks();
        for (int t = 0; t < tracks.GetCount(); ++t) {
            CTrack* track = tracks.GetValueAt(t);
            for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
                CStream* clip = track->GetStreams().GetAt(c);
                for (int i = 0; i < clip->GetEventCount(); ++i) {
                    int32_t at = 0;
                    const CEvent* e = clip->GetEventPtr(i, &at);
                    if (e->GetType() != CEvent::Note || !e->GetVelocity())
                        continue;
                    const int channel = track->GetChannel() >= 0 ? track->GetChannel() : e->GetChannel();
                    expected[{channel, e->GetKey() + track->GetKeyPlus()}].push_back(
                        seq->GetTempoMap()->TicksToSamples(at + track->GetTimeOffset(), benchjack::kRate));
                }
            }
        }
        app->RunCommand(ID_TRANSPORT_PLAY);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            QApplication::processEvents();
            app->OnIdle(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        app->RunCommand(ID_TRANSPORT_STOP);
        // Each note heard against the nearest of its channel and key, all relative to the first.
        const size_t heard = capture.count.load();
        int64_t worst = 0, origin = 0;
        double sum = 0;
        size_t matched = 0;
        for (size_t i = 0; i < heard; ++i) {
            const NoteCapture::Note& n = capture.notes[i];
            auto it = expected.find({n.channel, n.key});
            if (it == expected.end())
                continue;
            if (matched == 0) {
                // The first note heard is the song's first of its kind.
                origin = n.frame - *std::min_element(it->second.begin(), it->second.end());
            }
            int64_t best = INT64_MAX;
            for (int64_t want : it->second)
                best = std::min<int64_t>(best, std::llabs(n.frame - origin - want));
            worst = std::max(worst, best);
            sum += static_cast<double>(best);
            ++matched;
        }
        const size_t n = matched;
        state.counters["notes"] = static_cast<double>(n);
        state.counters["worst_frames"] = static_cast<double>(worst);
        state.counters["mean_frames"] = n ? sum / static_cast<double>(n) : 0;
        app->ExitInstance();
        app.reset();
        RegUnloadAll();
    }
}
BENCHMARK(BM_PlaybackJitterWithStaffView)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
