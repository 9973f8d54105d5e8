// Live panels: update mode stepping at 30 Hz and rewinding through a 100 000-event song with a
// 64-strip panel; controller messages at 1000 a second from a JACK client into a 64-strip panel
// (latency from the sending cycle to the widget's move on the user-interface thread, and that
// thread's share of one core); and the commit at Stop of 60 s of two widgets recorded at 100
// moves a second on the 16-track, 200 000-note song.
#include "BigSong.h"
#include "JackBenchServer.h"
#include "app/EngineMidiInput.h"
#include "document/DocServices.h"
#include "document/TunemillDoc.h"
#include "engine/Engine.h"
#include "panels/model/Action.h"
#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelRecording.h"
#include "panels/model/PanelWindow.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/Variable.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/ui/UiApp.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/SmfReader.h"
#include "song/SongFileStatus.h"
#include "song/Stream.h"
#include "song/SysxBankHost.h"
#include "song/Track.h"
#include "views/base/ViewHost.h"
#include "views/panel/PanelEventObserver.h"
#include "views/panel/PanelcraftHostApp.h"

#include "BenchSkip.h"

#include <QApplication>

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <time.h>

namespace {

// The transport the bench says runs, which the host offers and the bench's document is handed.
struct CLiveBenchTransport : IPlayTransport {
    bool IsRunning() const override { return running; }
    // Turned on by the recording benchmark while it makes its moves, and off again before the
    // commit.
    bool running = false;
};

// The transport plays; nothing else of the program is there.
struct CLiveBenchViewHost : IViewHost {
    // Settings come out as the caller's own defaults, so no profile on the machine can change the
    // figures.
    int GetIniInt(const char*, int defaultValue, const char*) override { return defaultValue; }
    std::string GetIniString(const char*, const char* defaultValue, const char*) override
    {
        // A std::string can't be made from a null pointer, so a null default becomes an empty
        // string.
        return defaultValue ? defaultValue : "";
    }
    // Hands out the same object at each call, so a change of its running flag is seen by whoever
    // kept the reference.
    IPlayTransport& Transport() override { return transport; }
    bool RouteCommand(int, CCmdUI*) override { return false; }
    bool RunCommand(int) override { return false; }
    void WarningMessageText(const std::string&, int) override {}
    CTunemillDoc* GetActiveDocument() const override { return nullptr; }
    QWidget* GetMainWindow() const override { return nullptr; }
    QMdiArea* GetMdiArea() const override { return nullptr; }
    void UpdateMainTitle() override {}
    bool CloseDocumentOfFrame(CChildFrame*) override { return false; }
    CLiveBenchTransport transport;
};

// A document of tracks 0..n-1 on channels 1..16 in turn, and its host.
struct SLiveSong {
    explicit SLiveSong(int tracks) : doc(64)
    {
        // Services are made only when a view host is installed at this moment, so a benchmark that
        // needs the transport must install its host before it makes the song.
        if (IViewHost* viewHost = IViewHost::GetInstalled())
            doc.SetServices(services.emplace(viewHost->Transport()));
        for (int i = 0; i < tracks; ++i)
            CTrack::Create(doc.GetSong(), i)->SetChannel(i % 16);
        host = std::make_unique<CPanelcraftHostApp>(&doc, nullptr);
    }
    // Makes the panel from the tracks the song has now, so the song must be filled first. The
    // reference holds until the next Build or the end of this object.
    CPanel& Build()
    {
        // The track numbers are read from the song, not counted from 0, because a song read from a
        // file brings its own.
        std::vector<int> numbers;
        for (int i = 0; i < doc.GetSong()->GetTracks().GetCount(); ++i)
            numbers.push_back(doc.GetSong()->GetTracks().GetKeyAt(i));
        panel = std::make_unique<CPanel>(host.get(), doc.GetSong());
        panel->BuildDefaultPanel(numbers);
        panel->BuildTrackStreams();
        return *panel;
    }
    // The panel was given the host and the song, the host the document, and the document the
    // services. They go in that order, the panel first and the services last.
    ~SLiveSong() { panel.reset(); }
    // Stays empty when no view host is installed. It is declared before the document, so it is
    // destroyed after it.
    std::optional<CDocServices> services;
    CTunemillDoc doc;
    std::unique_ptr<CPanelcraftHostApp> host;
    std::unique_ptr<CPanel> panel;
};

// The widget of strip 0 whose first action is controller number.
CWidget* PanelStripController(CPanel& panel, int strip, int number)
{
    // The root cluster's children are taken to be the strips in order; the cast itself checks
    // nothing. A null strip skips the loop and gives null.
    auto* cluster = static_cast<CWCluster*>(panel.GetRootCluster()->GetChild(strip));
    for (int i = 0; cluster && i < cluster->GetChildCount(); ++i) {
        CWidget* w = cluster->GetChild(i);
        // The order of the tests matters: the kind tells that the value is a controller number,
        // and the dependent must exist before its value is read.
        if (w->GetFirstAction().GetActionKind() == kActController && w->GetFirstAction().GetFirstDependent() &&
            w->GetFirstAction().GetFirstDependent()->GetValue() == number)
            return w;
    }
    return nullptr;
}

constexpr int kUpdateEvents = 100000, kUpdateTracks = 64;
// 480 ticks a quarter at 120 beats a minute: a 30 Hz step is 32 ticks.
constexpr int32_t kPanelUpdateStep = 32, kPanelEventSpacing = 30;

// 64 tracks sharing 100 000 events: controllers 7, 10 and 1 and notes, evenly spaced.
void FillPanelUpdateSong(CSeq* song)
{
    // Whole-number division: 100000 / 64 gives 1562 events a track.
    const int perTrack = kUpdateEvents / kUpdateTracks;
    for (int t = 0; t < kUpdateTracks; ++t) {
        CStream* clip = CStream::Create(song->GetTrack(t), perTrack, true);
        for (int i = 0; i < perTrack; ++i) {
            CEvent e;
            // Shifts each track by up to 29 ticks, so that the tracks' events don't all fall on
            // the same ticks: track 31 has its first at tick 1. Within a clip the times still rise
            // by 30, so events are appended in order.
            const int32_t time = i * kPanelEventSpacing + t % kPanelEventSpacing;
            // A cycle of four: controllers 7, 10 and 1, then a note.
            if (i % 4 == 3) {
                e.Init(CEvent::Note, time);
                e.SetParamNumber(60);
                e.SetParamValue(90, 0);
            } else {
                e.Init(CEvent::Control, time);
                e.SetParamNumber(i % 4 == 0 ? 7 : i % 4 == 1 ? 10 : 1);
                // One controller comes back every fourth event, so its values run 0, 4, 8 and so
                // on. They differ from one event to the next, and a widget following it has a
                // change to show each time.
                e.SetParamValue(i % 128, 0);
            }
            e.SetChannel(t % 16);
            clip->AppendEvent(e);
        }
    }
}

// Goal: under 5 ms a step.
void BM_PanelUpdateStep(benchmark::State& state)
{
    SLiveSong s(kUpdateTracks);
    FillPanelUpdateSong(s.doc.GetSong());
    CPanel& panel = s.Build();
    // 1562 * 30 = 46860, one tick past the last event, which lies at 1561 * 30 + 29 = 46859.
    const int32_t end = (kUpdateEvents / kUpdateTracks) * kPanelEventSpacing;
    int32_t now = 0;
    panel.UpdateToTime(0, 1);
    for (auto _ : state) {
        now += kPanelUpdateStep;
        // One pass holds 1464 steps, up to tick 46848. The next would be 46880, past the end, so
        // the panel goes back to 0 with the clock stopped and the round then times the step to 32.
        // Only forward steps are measured.
        if (now > end) {
            state.PauseTiming();
            now = kPanelUpdateStep;
            panel.UpdateToTime(0, 1);
            state.ResumeTiming();
        }
        panel.UpdateToTime(now, 0);
    }
    state.counters["events"] = kUpdateEvents;
}
BENCHMARK(BM_PanelUpdateStep)->Unit(benchmark::kMicrosecond);

// Goal: under 20 ms. A move back scans from the start: back from the end by one step is the
// longest scan.
void BM_PanelUpdateRewind(benchmark::State& state)
{
    SLiveSong s(kUpdateTracks);
    FillPanelUpdateSong(s.doc.GetSong());
    CPanel& panel = s.Build();
    const int32_t end = (kUpdateEvents / kUpdateTracks) * kPanelEventSpacing;
    for (auto _ : state) {
        // Going to the end is needed before each move back, but is not part of what is measured.
        state.PauseTiming();
        panel.UpdateToTime(end, 0);
        state.ResumeTiming();
        panel.UpdateToTime(end - kPanelUpdateStep, 0);
    }
}
BENCHMARK(BM_PanelUpdateRewind)->Unit(benchmark::kMillisecond);

// The panel's window as far as the benchmark needs it: when the probe widget's value is drawn.
struct CProbeWindow : IPanelWindow {
    void Invalidate(const SPanelRect&, bool) override {}
    void RedrawValue(CWidget* widget, int32_t) override
    {
        // Read from JACK's clock, because the sender's times are subtracted from it later.
        if (widget == probe)
            movedAt.push_back(static_cast<int64_t>(jack_get_time()));
    }
    CWidget* GetCaptureWidget() override { return nullptr; }
    void ReleaseCapture() override {}
    CWidget* GetCurrentWidget() override { return nullptr; }
    void ClearCurrentWidget() override {}
    void GetScrollPos(int* x, int* y) override { *x = *y = 0; }
    CWidget* probe = nullptr;
    // One entry for each redraw of the probe, in order; the k-th is later set against the k-th
    // message sent.
    std::vector<int64_t> movedAt;
};

// Counts the processor time of the calling thread alone, so it must be called on the
// user-interface thread. 2 s and 5 000 000 ns give 2 005 000.
int64_t PanelThreadCpuMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// Goal: 99th percentile under 20 ms.
void BM_PanelInputLatency(benchmark::State& state)
{
    CUiApp::Ensure();
    constexpr int kSeconds = 5;
    benchjack::PrivateServer server;
    if (!server.Start()) {
        SkipRun(state, "no private jackd");
        return;
    }
    benchjack::CcSender sender;
    sender.perSecond = int(state.range(0));
    sender.total = int64_t(sender.perSecond) * kSeconds;
    // Sized in full before the client is activated, since a process callback runs in real time and
    // should not have to allocate.
    sender.sentAt.assign(size_t(sender.total), 0);
    jack_status_t st;
    // With JackNoStartServer the open fails when no server is found, instead of starting one.
    sender.client = jack_client_open("hdpanelbench", JackNoStartServer, &st);
    if (!sender.client) {
        SkipRun(state, "no JACK client");
        return;
    }
    sender.out = jack_port_register(sender.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    // JACK wants the callbacks set before the client is activated.
    jack_set_process_callback(sender.client, &benchjack::CcSender::Process, &sender);
    jack_set_xrun_callback(sender.client, [](void* arg) {
        static_cast<benchjack::CcSender*>(arg)->xruns.fetch_add(1);
        return 0;
    }, &sender);
    jack_activate(sender.client);

    char tmpl[] = "/tmp/hdpanelbenchXXXXXX";
    // mkdtemp writes the chosen name into tmpl. The settings live in a directory of this run
    // alone, which is removed at the end, and the variable is set before the engine is made.
    const std::string home = mkdtemp(tmpl);
    setenv("HEARTHDESK_HOME", home.c_str(), 1);
    // The stream is a temporary, so the file is closed and complete at the end of this statement.
    // It names the sender's port as the input device.
    std::ofstream(home + "/RODOVI.INI") << "[Options]\nSendLocalOff=0\nAudioOutputs=0\nAudioInputs=0\n"
                                        << "[MIDI Input Devices]\n0=" << jack_port_name(sender.out) << "\n";
    // In the Windows call of this name, four nulls flush the cached profile, so that the file just
    // written is what gets read.
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    auto engine = std::make_unique<CEngine>();
    if (engine->Open("") != CEngine::openOk) {
        jack_client_close(sender.client);
        SkipRun(state, "the engine did not open");
        return;
    }
    std::vector<double> latencies;
    int64_t lost = 0;
    double share = 0;
    {
        // The block ends the song, the panel and the window while the engine is still open.
        CLiveBenchViewHost viewHost;
        IViewHost::Install(&viewHost);
        SLiveSong s(64);
        CPanel& panel = s.Build();
        CProbeWindow window;
        window.probe = PanelStripController(panel, 0, 7);
        panel.SetPanelWnd(&window);
        engine->SetPlaySong(s.doc.GetSong()); // the input thread runs from here
        // The engine's input as a document's transport hands it to its panels.
        CPanelEventObserver::Get().AddPanel(&panel, std::make_shared<CEngineMidiInput>(engine->GetInputMonitor()));
        for (auto _ : state) {
            const int64_t cpu0 = PanelThreadCpuMicros();
            const auto wall0 = std::chrono::steady_clock::now();
            // The release order makes the sender's settings written above visible to the JACK
            // thread once it sees the flag.
            sender.running.store(true, std::memory_order_release);
            // Two seconds more than the sending takes, so lost messages end the wait late instead
            // of hanging it.
            const auto end = wall0 + std::chrono::seconds(kSeconds + 2);
            while (std::chrono::steady_clock::now() < end) {
                // The benchmark's thread is the user-interface thread, so pending input reaches
                // the widgets in this call.
                QApplication::processEvents();
                if (sender.sent.load() == sender.total && int64_t(window.movedAt.size()) >= sender.total)
                    break;
                // Without the sleep the loop itself would fill a core and hide the panel's share.
                // It can add about 0.2 ms to a latency.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            sender.running.store(false);
            const double wall = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wall0).count();
            share = double(PanelThreadCpuMicros() - cpu0) / wall;
        }
        // The window is declared after the song and so is destroyed before the panel: the panel
        // has to let go of it here, and the observer of the panel.
        CPanelEventObserver::Get().RemovePanel(&panel);
        panel.SetPanelWnd(nullptr);
        // Redraws and messages may differ in number, so only the pairs that exist are used.
        // Microseconds divided by 1000 give milliseconds.
        const size_t moved = std::min(window.movedAt.size(), sender.sentAt.size());
        for (size_t k = 0; k < moved; ++k)
            latencies.push_back(double(window.movedAt[k] - sender.sentAt[k]) / 1000.0);
        lost = sender.total - int64_t(window.movedAt.size());
        engine->SetPlaySong(nullptr);
        IViewHost::Install(nullptr);
    }
    engine->Close();
    engine.reset();
    jack_client_close(sender.client);
    std::filesystem::remove_all(home);
    // Must come before the percentiles: with no entries, size() - 1 would wrap round and the index
    // would lie outside the vector.
    if (latencies.empty()) {
        state.SkipWithError("no message moved the widget");
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    // Picks from the sorted list: for 5000 latencies, 0.99 gives index 4950. The minimum keeps the
    // index inside the list.
    auto at = [&](double p) { return latencies[std::min(latencies.size() - 1, size_t(p * latencies.size()))]; };
    state.counters["p50 ms"] = at(0.50);
    state.counters["p99 ms"] = at(0.99);
    state.counters["max ms"] = latencies.back();
    state.counters["ui share %"] = share * 100;
    state.counters["lost"] = double(lost);
    state.counters["xruns"] = sender.xruns.load();
}
// One iteration, as a round already lasts seconds and the redraw times are not cleared between
// rounds.
BENCHMARK(BM_PanelInputLatency)->ArgName("per_second")->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

// Goal: under 200 ms.
void BM_PanelRecordingCommit(benchmark::State& state)
{
    CSysxBankHost::InstallIfNone();
    CLiveBenchViewHost viewHost;
    // Installed before the song is made, whose constructor takes the transport from it, and
    // removed after the song is gone.
    IViewHost::Install(&viewHost);
    {
        // No tracks are made here; they come from the file read below.
        SLiveSong s(0);
        int status = sfsSuccess;
        const std::vector<uint8_t>& file = BigSongSmf();
        ReadSmfBytes(file.data(), file.size(), s.doc.GetSong(), status);
        CPanel& panel = s.Build();
        CWidget* volume = PanelStripController(panel, 0, 7);
        CWidget* pan = PanelStripController(panel, 0, 10);
        if (status != sfsSuccess || !volume || !pan) {
            // The host is a local, so this way out must uninstall it too.
            IViewHost::Install(nullptr);
            SkipRun(state, "no song or no widgets");
            return;
        }
        constexpr int kMoves = 60 * 100;
        size_t items = 0;
        for (auto _ : state) {
            state.PauseTiming();
            viewHost.transport.running = true;
            s.doc.GetSong()->SetNow(0);
            panel.StartRecording();
            // 100 moves a second of each widget: 9.6 ticks apart at 480 a quarter and 120 a minute.
            for (int i = 0; i < kMoves; ++i) {
                // Computed from i each time, so rounding doesn't add up: moves 1, 2 and 3 fall on
                // ticks 9, 19 and 28, and the last on 57590.
                s.doc.GetSong()->SetNow(int32_t(int64_t(i) * 96 / 10));
                volume->SetValue(i % 128, 1, volume, 0);
                // Runs against the volume, from 127 down, so both widgets get a new value at every
                // move.
                pan->SetValue(127 - i % 128, 1, pan, 0);
            }
            panel.StopRecording();
            viewHost.transport.running = false;
            state.ResumeTiming();
            CommitPanelRecordings();
            state.PauseTiming();
            // Counted before the undo, with the commit's steps still in the history.
            items = s.doc.GetUndoHistory().GetCount();
            // Takes the commit back, so that the next round doesn't write on top of this one's
            // events.
            s.doc.GetUndoHistory().Undo();
            state.ResumeTiming();
        }
        state.counters["undo steps"] = double(items);
        state.counters["moves"] = 2 * kMoves;
    }
    IViewHost::Install(nullptr);
}
BENCHMARK(BM_PanelRecordingCommit)->Unit(benchmark::kMillisecond);

} // namespace
