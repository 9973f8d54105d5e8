// The play list's song change through the program (in-process, offscreen) on a private JACK dummy
// server, to a client that keeps the frame of every note-on and note-off: the gap from the end of
// one song to the first note of the next with the next song loaded ahead (goal under 100 ms), the
// process's CPU while the list waits ten seconds before a song (goal under 2 %; the user-interface
// thread's share, where the wait runs, is given apart), and the server's
// xruns while the songs load in the background (goal none).
#include "JackBenchServer.h"

#include "app/TunemillApp.h"
#include "document/PlayListDoc.h"
#include "engine/Engine.h"
#include "engine/core/SeqCoreBase.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "views/playlist/PlayListDocTemplate.h"
#include "views/playlist/PlayListView.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <QApplication>

#include <algorithm>
#include <pthread.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Keeps the frame of every note message that reaches its input, and counts the server's xruns.
struct NoteSink {
    struct Note {
        int64_t frame;
        bool on;
        int64_t usecs;  // when the sink's cycle took it (jack_get_time)
    };
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::mutex lock;
    std::vector<Note> notes;
    std::atomic<int> xruns{0};

    bool Open()
    {
        jack_status_t st;
        client = jack_client_open("hdplaylistbenchsink", JackNoStartServer, &st);
        if (!client)
            return false;
        port = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        notes.reserve(1024);
        jack_set_process_callback(client, [](jack_nframes_t n, void* arg) {
            auto* self = static_cast<NoteSink*>(arg);
            void* buf = jack_port_get_buffer(self->port, n);
            const int64_t base = jack_last_frame_time(self->client);
            const int64_t heard = static_cast<int64_t>(jack_get_time());
            const uint32_t count = jack_midi_get_event_count(buf);
            for (uint32_t i = 0; i < count; ++i) {
                jack_midi_event_t e;
                if (jack_midi_event_get(&e, buf, i) != 0 || e.size != 3)
                    continue;
                const int kind = e.buffer[0] & 0xF0;
                if (kind != 0x80 && kind != 0x90)
                    continue;
                // A benchmark's own client: the lock is never held long by the reader.
                std::lock_guard<std::mutex> guard(self->lock);
                if (self->notes.size() < self->notes.capacity())
                    self->notes.push_back({base + e.time, kind == 0x90 && e.buffer[2] > 0, heard});
            }
            return 0;
        }, this);
        jack_set_xrun_callback(client, [](void* arg) {
            static_cast<NoteSink*>(arg)->xruns.fetch_add(1);
            return 0;
        }, this);
        return port && jack_activate(client) == 0;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return notes.size();
    }
    std::vector<Note> Notes()
    {
        std::lock_guard<std::mutex> guard(lock);
        return notes;
    }
    ~NoteSink()
    {
        if (client) {
            jack_deactivate(client);
            jack_client_close(client);
        }
    }
};

double CpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

// The engine's cycle thread, as the core's cycle observer first sees it.
std::atomic<bool> g_cycleThreadKnown{false};
pthread_t g_cycleThread{};
void NoteCycleThread(bool entering)
{
    if (entering && !g_cycleThreadKnown.load(std::memory_order_relaxed)) {
        g_cycleThread = pthread_self();
        g_cycleThreadKnown.store(true, std::memory_order_release);
    }
}

double ThreadCpuSeconds(pthread_t thread)
{
    clockid_t clock{};
    return pthread_getcpuclockid(thread, &clock) == 0 ? CpuSeconds(clock) : 0.0;
}

// The program with its output on the sink, songs of one note each (python3-mido), and a list.
struct PlayListRun {
    benchjack::PrivateServer server;
    NoteSink sink;
    std::string home;
    std::unique_ptr<CTunemillApp> app;
    std::string error;

    bool Start(const std::vector<double>& seconds, std::vector<std::string>& songs)
    {
        if (!server.Start())
            return Fail("jackd could not be started");
        if (!getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        CUiApp::Ensure();
        SetMessageBoxHook([](const QString&, const QString&, unsigned) { return IDOK; });
        if (!sink.Open())
            return Fail("the sink client could not be opened");
        char tmpl[] = "/tmp/hdplaylistbenchXXXXXX";
        home = mkdtemp(tmpl);
        setenv("HEARTHDESK_HOME", home.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
        std::ofstream(home + "/RODOVI.INI") << "[Options]\nSendLocalOff=0\n[MIDI Output Devices]\n0="
                                            << jack_port_name(sink.port) << "\n";
        std::string args;
        for (size_t i = 0; i < seconds.size(); ++i) {
            songs.push_back(home + "/song" + std::to_string(i) + ".mid");
            args += " " + songs.back() + " " + std::to_string(60 + i) + " " + std::to_string(seconds[i]);
        }
        if (std::system(("/usr/bin/python3 " HD_PLAYLIST_SONGS + args).c_str()) != 0)
            return Fail("python3-mido is not installed");
        RegUnloadAll();
        app = std::make_unique<CTunemillApp>();
        if (!app->InitApplication({}) || !app->InitInstance())
            return Fail("the program did not start");
        return true;
    }
    bool Fail(const char* why)
    {
        error = why;
        return false;
    }
    CPlayListView* List(const std::vector<CPlayListDoc::CSong>& songs)
    {
        CPlayListDoc* doc = GetPlayListDocTemplate()->OpenDocumentFile(std::string());
        if (!doc)
            return nullptr;
        for (const auto& s : songs)
            doc->InsertSong(doc->GetCount(), s);
        CPlayListView* view = CPlayListView::GetOpenView();
        view->FillList();
        view->SelectRow(0);
        return view;
    }
    bool RunUntil(const std::function<bool()>& done, int msec)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(msec);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            QApplication::processEvents();
            app->OnIdle(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    ~PlayListRun()
    {
        GetPlayListDocTemplate()->CloseDocument(false);
        if (app) {
            app->ExitInstance();
            app.reset();
        }
        SetMessageBoxHook(nullptr);
        RegUnloadAll();
        if (!home.empty())
            std::filesystem::remove_all(home);
    }
};

// Eight songs of 0.3 s without delays: each change's gap between the last note-off of one song
// and the first note-on of the next, in real time as the sink heard them.
void BM_PlayListSongChange(benchmark::State& state)
{
    PlayListRun run;
    std::vector<std::string> songs;
    if (!run.Start(std::vector<double>(8, 0.3), songs)) {
        SkipRun(state, run.error.c_str());
        return;
    }
    std::vector<CPlayListDoc::CSong> list;
    for (const auto& s : songs)
        list.push_back(CPlayListDoc::CSong{s});
    double worst = 0, sum = 0;
    int changes = 0, xruns = 0;
    for (auto _ : state) {
        CPlayListView* view = run.List(list);
        if (!view) {
            state.SkipWithError("the list did not open");
            return;
        }
        const size_t before = run.sink.Notes().size();
        const int xrunsBefore = run.sink.xruns.load();
        view->Play();
        const size_t want = before + 2 * songs.size();
        if (!run.RunUntil([&] { return run.sink.Notes().size() >= want; }, 30000)) {
            state.SkipWithError("not every song was heard");
            return;
        }
        run.RunUntil([&] { return !run.app->IsTransportRunning(); }, 5000);
        xruns += run.sink.xruns.load() - xrunsBefore;
        const auto notes = run.sink.Notes();
        for (size_t i = before + 1; i + 1 < want; i += 2) {
            const double gap = double(notes[i + 1].usecs - notes[i].usecs) / 1000.0;
            worst = std::max(worst, gap);
            sum += gap;
            ++changes;
        }
        GetPlayListDocTemplate()->CloseDocument(false);
    }
    state.counters["gap_ms_mean"] = changes ? sum / changes : 0;
    state.counters["gap_ms_max"] = worst;
    state.counters["xruns"] = xruns;
}
BENCHMARK(BM_PlayListSongChange)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The list waits ten seconds before its second song: the process's CPU over that wait, and the
// second song's lateness against the delay.
void BM_PlayListTenSecondWait(benchmark::State& state)
{
    PlayListRun run;
    std::vector<std::string> songs;
    if (!run.Start({0.3, 0.3}, songs)) {
        SkipRun(state, run.error.c_str());
        return;
    }
    double cpuPercent = 0, uiPercent = 0, lateMs = 0, sinkPercent = 0, cyclePercent = 0, programPercent = 0;
    double frameLateMs = 0;
    int xruns = 0;
    auto* core = dynamic_cast<CSeqCoreBase*>(run.app->GetEngine()->GetCore());
    if (!core) {
        SkipRun(state, "no sequencer core");
        return;
    }
    core->SetCycleObserver(&NoteCycleThread);
    run.RunUntil([] { return g_cycleThreadKnown.load(std::memory_order_acquire); }, 5000);
    const pthread_t sinkThread = static_cast<pthread_t>(jack_client_thread_id(run.sink.client));
    for (auto _ : state) {
        CPlayListView* view = run.List({CPlayListDoc::CSong{songs[0]},
                                        CPlayListDoc::CSong{songs[1], CPlayListDoc::CSong::kWaitSeconds, 10}});
        if (!view) {
            state.SkipWithError("the list did not open");
            return;
        }
        const size_t before = run.sink.Notes().size();
        const int xrunsBefore = run.sink.xruns.load();
        // The list waits inside an event loop of its own, which the program's loop may enter at
        // any call: a watcher thread takes the process's CPU and the clock when the first song's
        // note-off and the second song's note-on arrive.
        std::atomic<bool> watching{true};
        clockid_t uiClock{};
        pthread_getcpuclockid(pthread_self(), &uiClock);
        double cpu[2] = {0, 0}, ui[2] = {0, 0}, sink[2] = {0, 0}, cycle[2] = {0, 0}, self[2] = {0, 0};
        std::chrono::steady_clock::time_point wall[2];
        std::thread watcher([&] {
            for (int seen = 0; seen < 2 && watching.load();) {
                if (run.sink.Count() >= before + 2 + seen) {
                    cpu[seen] = ProcessCpuSeconds();
                    ui[seen] = CpuSeconds(uiClock);
                    sink[seen] = ThreadCpuSeconds(sinkThread);
                    cycle[seen] = g_cycleThreadKnown.load() ? ThreadCpuSeconds(g_cycleThread) : 0.0;
                    self[seen] = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
                    wall[seen] = std::chrono::steady_clock::now();
                    ++seen;
                    continue;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        view->Play();
        const bool heard = run.RunUntil([&] { return run.sink.Notes().size() >= before + 3; }, 30000);
        watching.store(false);
        watcher.join();
        if (!heard) {
            state.SkipWithError("the second song was not heard");
            return;
        }
        const double seconds = std::chrono::duration<double>(wall[1] - wall[0]).count();
        xruns = run.sink.xruns.load() - xrunsBefore;
        cpuPercent = (cpu[1] - cpu[0]) / seconds * 100.0;
        uiPercent = (ui[1] - ui[0]) / seconds * 100.0;
        sinkPercent = (sink[1] - sink[0]) / seconds * 100.0;
        cyclePercent = (cycle[1] - cycle[0]) / seconds * 100.0;
        // The benchmark's own threads (its sink client and this watcher) are not the program's.
        programPercent = cpuPercent - sinkPercent - (self[1] - self[0]) / seconds * 100.0;
        const auto notes = run.sink.Notes();
        // From the first song's note-off to the second's note-on as the sink heard them. The
        // server's frames are given apart: the dummy backend loses frames at every overrun of
        // a loaded machine, and across ten seconds they said the song came early.
        lateMs = double(notes[before + 2].usecs - notes[before + 1].usecs) / 1000.0 - 10000.0;
        frameLateMs = double(notes[before + 2].frame - notes[before + 1].frame) * 1000.0 / benchjack::kRate - 10000.0;
        run.RunUntil([&] { return !run.app->IsTransportRunning(); }, 5000);
        GetPlayListDocTemplate()->CloseDocument(false);
    }
    core->SetCycleObserver(nullptr);
    // The whole process; the program's share of it (without the benchmark's sink and watcher);
    // the engine's JACK cycle thread and the user-interface thread, where the list's wait runs.
    // The sink is a client whose cycle does next to nothing: what one JACK client costs on this
    // machine for being woken every cycle, the floor under the engine's cycle thread.
    state.counters["cpu_percent"] = cpuPercent;
    state.counters["program_cpu_percent"] = programPercent;
    state.counters["engine_cycle_cpu_percent"] = cyclePercent;
    state.counters["sink_cpu_percent"] = sinkPercent;
    state.counters["ui_cpu_percent"] = uiPercent;
    state.counters["late_ms"] = lateMs;
    state.counters["late_ms_in_frames"] = frameLateMs;
    state.counters["xruns"] = xruns;
}
BENCHMARK(BM_PlayListTenSecondWait)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
