// The console: opening and rebuilding a console of 128 MIDI tracks (goal under 300 ms), one Now
// update's chase over every strip while Now is dragged at 60 Hz across 100 000 controller events
// (goal under 4 ms), and Stop after 60 s of recording two faders on the 16-track, 200 000-note
// song, where the recording command copies every clip (goal under 200 ms); one meter tick over 128
// armed audio strips on 32 inputs and 8 two-meter main strips while recording (goal: 99th
// percentile under 2 ms) and what the user-interface thread then spends on those meters per 40-ms
// frame (the meters' cost at 25 Hz), both in the program started on a private `jackd -d dummy`,
// each counting what it meters; and the xruns of a private `jackd -d dummy -p 256` while 32 audio
// tracks with sends to 4 aux buses play for HD_AUDIO_BENCH_SECONDS (default 30) with the console
// open; a move of one member in each of 12 groups of 16 (goal under 2 ms); writing and reading the
// console's six song items for 128 strips.
#include "BigSong.h"
#include "InProcessProgram.h"
#include "JackBenchServer.h"
#include "app/TunemillApp.h"
#include "audio/AudChannels.h"
#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "engine/Engine.h"
#include "engine/MidiPorts.h"
#include "platform/profile/PrivateProfile.h"
#include "console/ConsoleGroup.h"
#include "console/ConsoleItems.h"
#include "console/ConsoleModel.h"
#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/UndoHistory.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/console/ConsoleView.h"
#include "views/console/MidiTrackStrip.h"
#include "views/console/Strip.h"

#include "BenchSkip.h"

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

CEvent BenchController(int32_t time, int number, int value)
{
    CEvent e;
    e.InitWithData(CEvent::Control, number, value & 127);
    e.SetTime(time);
    return e;
}

// A song of tracks 1..count, each one clip with perTrack controllers 7, 10, 91 and 93 in turn,
// step ticks apart.
std::unique_ptr<CTunemillDoc> ControllerSong(int count, int perTrack, int32_t step)
{
    auto doc = std::make_unique<CTunemillDoc>(16);
    CSeq* song = doc->GetSong();
    static const int kNumbers[] = {7, 10, 91, 93};
    for (int t = 1; t <= count; ++t) {
        CTrack* track = CTrack::Create(song, t);
        track->SetChannel((t - 1) & 15);
        CStream* clip = CStream::Create(track, perTrack, true);
        for (int i = 0; i < perTrack; ++i)
            clip->AppendEvent(BenchController(i * step, kNumbers[i & 3], i));
    }
    return doc;
}

void BM_ConsoleOpenAndRebuild128(benchmark::State& state)
{
    CUiApp::Ensure();
    auto doc = ControllerSong(128, 64, 120);
    for (auto _ : state) {
        CConsoleView view(doc.get());
        view.OnInitialUpdate();
        view.OnUpdate(nullptr, hintTrackReplaced, -1);
        benchmark::DoNotOptimize(view.GetStripCount());
    }
}
BENCHMARK(BM_ConsoleOpenAndRebuild128)->Unit(benchmark::kMillisecond)->Iterations(5);

// 16 strips over 100 000 controllers; each pass moves Now by 1/60 s at 120 bpm (16 ticks) and lets
// every strip chase, as the hint of a Now update does.
void BM_ConsoleChasePass(benchmark::State& state)
{
    CUiApp::Ensure();
    const int perTrack = 100000 / 16;
    auto doc = ControllerSong(16, perTrack, 4);
    CConsoleView view(doc.get());
    view.OnInitialUpdate();
    const int32_t end = perTrack * 4;
    int32_t now = 0;
    for (auto _ : state) {
        now = (now + 16) % end;
        doc->GetSong()->SetNow(now);
        view.OnUpdate(nullptr, hintNow, now);
    }
    state.counters["controllers"] = 100000;
}
BENCHMARK(BM_ConsoleChasePass)->Unit(benchmark::kMicrosecond);

// The big song, two faders recorded for 60 s (a point every 1/60 s); Stop commits them.
void BM_ConsoleStopAfterRecording(benchmark::State& state)
{
    CUiApp::Ensure();
    UseBenchHome();
    CTunemillDoc doc(16);
    OnOpenDocument(doc, WriteBenchFile("console_big.mid", BigSongSmf()));
    CConsoleView view(&doc);
    view.OnInitialUpdate();
    view.SetRecordAutomation(true);
    CSeq* song = doc.GetSong();
    const int32_t ticksPerSecond = 2 * song->GetTimebase();
    for (auto _ : state) {
        state.PauseTiming();
        CConsoleModel::SetActiveConsole(&doc);
        for (int s = 0; s < 2 && s < view.GetStripCount(); ++s) {
            auto* strip = static_cast<CMidiTrackStrip*>(view.GetStrip(s));
            CConsoleControl& fader = strip->VolumeFader();
            fader.BeginRecordSegment(song, 0);
            for (int i = 0; i < 60 * 60; ++i)
                fader.AddRecordPoint(i * ticksPerSecond / 60, static_cast<float>(i % 128));
            fader.EndRecordSegment(song, 60 * ticksPerSecond);
        }
        view.MarkRecorded();
        song->SetNow(60 * ticksPerSecond);
        state.ResumeTiming();
        CConsoleModel::EndActiveConsole(false);
        state.PauseTiming();
        doc.GetUndoHistory().Undo();
        doc.GetUndoHistory().DropRedo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConsoleStopAfterRecording)->Unit(benchmark::kMillisecond)->Iterations(5);

// Twelve absolute groups of 16 faders each (the volume faders and pan sliders of 96 of 128 MIDI strips);
// one pass moves one member of each group as a user's move, and the other 15 follow, each applied
// to its track (goal: a pass under 2 ms).
void BM_ConsoleGroupMove12x16(benchmark::State& state)
{
    CUiApp::Ensure();
    auto doc = ControllerSong(128, 1, 120);
    CConsoleView view(doc.get());
    view.OnInitialUpdate();
    std::vector<CConsoleControl*> faders;
    for (int s = 0; s < 96 && s < view.GetStripCount(); ++s) {
        auto* strip = static_cast<CMidiTrackStrip*>(view.GetStrip(s));
        faders.push_back(&strip->VolumeFader());
        faders.push_back(&strip->PanSlider());
    }
    if (faders.size() != 192) {
        SkipRun(state, "the console has fewer than 96 MIDI strips");
        return;
    }
    for (int g = 0; g < CConsoleGroupMgr::kGroupCount; ++g)
        for (int m = 0; m < 16; ++m)
            view.GetGroup(g)->Add(faders[static_cast<size_t>(g * 16 + m)]);
    int step = 0;
    for (auto _ : state) {
        const float value = static_cast<float>(20 + step++ % 80);
        for (int g = 0; g < CConsoleGroupMgr::kGroupCount; ++g) {
            CConsoleControl* moved = view.GetGroup(g)->GetMembers().front();
            moved->SetValue(value, 0);
            moved->GetOwner()->OnRemoteValue(moved, value, false);
        }
    }
    benchmark::DoNotOptimize(faders.back()->GetValue());
    state.counters["members moved"] = 12 * 16;
}
BENCHMARK(BM_ConsoleGroupMove12x16)->Unit(benchmark::kMicrosecond);

// A console of 128 MIDI strips with every control group holding 16 faders: writing its six items
// into the song (as before every save), and reading them back into the strips and groups.
void BM_ConsoleItemsWriteAndRead128(benchmark::State& state)
{
    CUiApp::Ensure();
    auto doc = ControllerSong(128, 1, 120);
    CConsoleView view(doc.get());
    view.OnInitialUpdate();
    for (int g = 0; g < CConsoleGroupMgr::kGroupCount; ++g)
        for (int m = 0; m < 16; ++m)
            view.GetGroup(g)->Add(&static_cast<CMidiTrackStrip*>(view.GetStrip(g * 8 + m / 2))->VolumeFader());
    const bool read = state.range(0) != 0;
    // What the reads take back (the groups' members are found already there, as in a console
    // reading its song again).
    view.StoreStateInSong();
    for (auto _ : state) {
        if (read)
            view.ReadStateFromSong();
        else
            view.StoreStateInSong();
    }
    const uint8_t* data = nullptr;
    size_t size = 0;
    state.counters["strip bytes"] = GetConsoleItem(doc->GetSong(), kConsoleStripsItem, &data, &size) ? double(size) : 0;
    state.counters["group bytes"] = GetConsoleItem(doc->GetSong(), kConsoleGroupsItem, &data, &size) ? double(size) : 0;
}
BENCHMARK(BM_ConsoleItemsWriteAndRead128)->ArgName("read")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The world of the meter figures: the program started in-process as the user starts it, on a
// private `jackd -d dummy` with 8 stereo outputs (the console's 8 two-meter main strips) and 32
// inputs, and a new song of 128 audio tracks armed on the inputs in turn. The console reads the
// levels from the engine through its document's transport, as in the program.
struct MeterConsole : InProcessProgram {
    static constexpr int kTracks = 128, kInputs = 32, kMains = 8;

    const char* Start()
    {
        if (const char* error = StartProgram("hdmeterbench", "[Options]\nSendLocalOff=0\nAutoConfigureMidi=0\nAudioOutputs=" +
                                                                 std::to_string(kMains) + "\nAudioInputs=" +
                                                                 std::to_string(kInputs) + "\nAudioConnectSystem=0\n"))
            return error;
        CSeq* song = doc->GetSong();
        for (int t = 1; t <= kTracks; ++t) {
            CTrack* track = song->GetTrack(t) ? song->GetTrack(t) : CTrack::Create(song, t);
            track->SetPort(-1);
            track->SetAudioInput((t - 1) % kInputs);
            track->SetRecordArmed(true);
        }
        return nullptr;
    }
};

// The strips one tick gives levels to: armed track strips and main strips.
std::atomic<int> g_meteredInputs{0}, g_meteredMains{0};

void CountMetered(const CStrip* strip, float, float)
{
    (strip->GetKind() == IConsoleStrip::kMainBus ? g_meteredMains : g_meteredInputs).fetch_add(1);
}

// One untimed tick counting what it meters, into the run's counters; false (the run skipped) when
// the console meters fewer strips than the figures are of.
bool CountMeters(benchmark::State& state, CConsoleView& view, CTunemillDoc& doc)
{
    state.counters["input meters"] = doc.Transport().GetInputMeterCount();
    state.counters["output meters"] = doc.Transport().GetOutputMeterCount();
    g_meteredInputs.store(0);
    g_meteredMains.store(0);
    CConsoleView::SetMeterObserver(&CountMetered);
    view.OnScheduleTimer(1);
    CConsoleView::SetMeterObserver(nullptr);
    state.counters["armed strips metered"] = g_meteredInputs.load();
    state.counters["main strips metered"] = g_meteredMains.load();
    if (g_meteredInputs.load() == MeterConsole::kTracks && g_meteredMains.load() == MeterConsole::kMains)
        return true;
    static std::string why;
    why = "the console meters " + std::to_string(g_meteredInputs.load()) + " armed strips and " +
          std::to_string(g_meteredMains.load()) + " main strips";
    SkipRun(state, why.c_str());
    return false;
}

// The tick as the schedule thread runs it: input meters to every armed strip, output meters to
// every main strip. Its percentiles are the counters (microseconds), beside what it meters.
void BM_ConsoleMeterTick(benchmark::State& state)
{
    MeterConsole world;
    if (const char* why = world.Start()) {
        SkipRun(state, why);
        return;
    }
    CConsoleView view(world.doc);
    view.OnInitialUpdate();
    view.OnTransportHook(CConsoleModel::kBeforeRecord);
    if (CountMeters(state, view, *world.doc)) {
        std::vector<double> took;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            view.OnScheduleTimer(1);
            took.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(took.begin(), took.end());
        if (!took.empty()) {
            state.counters["p50_us"] = took[took.size() / 2];
            state.counters["p99_us"] = took[std::min(took.size() - 1, took.size() * 99 / 100)];
        }
    }
    view.OnTransportHook(CConsoleModel::kBeforeStop);
    view.OnTransportHook(CConsoleModel::kAfterStop);
}
BENCHMARK(BM_ConsoleMeterTick)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The same console shown at 1600 x 800: each pass runs one tick untimed, waits out the 40-ms
// frame, then times the user-interface thread taking the queued levels and painting the meters.
// gui_load_pct is that time's share of the frame.
void BM_ConsoleMeterGuiFrame(benchmark::State& state)
{
    MeterConsole world;
    if (const char* why = world.Start()) {
        SkipRun(state, why);
        return;
    }
    double total = 0;
    int frames = 0;
    {
        CConsoleView view(world.doc);
        view.OnInitialUpdate();
        view.resize(1600, 800);
        view.show();
        QApplication::processEvents();
        view.OnTransportHook(CConsoleModel::kBeforeRecord);
        if (CountMeters(state, view, *world.doc)) {
            for (auto _ : state) {
                state.PauseTiming();
                view.OnScheduleTimer(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(CConsoleView::kMeterPeriodMsec));
                state.ResumeTiming();
                const auto start = std::chrono::steady_clock::now();
                QApplication::processEvents();
                total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                ++frames;
            }
        }
        view.OnTransportHook(CConsoleModel::kBeforeStop);
        view.OnTransportHook(CConsoleModel::kAfterStop);
    }
    if (frames > 0)
        state.counters["gui_load_pct"] = 100.0 * total / frames / CConsoleView::kMeterPeriodMsec;
}
BENCHMARK(BM_ConsoleMeterGuiFrame)->Unit(benchmark::kMillisecond)->Iterations(250);

int ConsoleBenchSeconds()
{
    const char* s = std::getenv("HD_AUDIO_BENCH_SECONDS");
    return s && std::atoi(s) > 0 ? std::atoi(s) : 30;
}

// 32 audio tracks of a quiet stereo tone, each sending to the 4 aux buses, played through the
// engine on a private server at 256 frames a period while the console is open with its meter
// timer running and the user-interface thread painting at 60 Hz (argument 1), and the same
// without the console (argument 0), which shows what the machine's own load gives.
void BM_ConsoleXrunsWhilePlaying(benchmark::State& state)
{
    CUiApp::Ensure();
    const int seconds = ConsoleBenchSeconds();
    benchjack::PrivateServer server;
    if (!server.Start()) {
        SkipRun(state, "no private jackd");
        return;
    }
    char tmpl[] = "/tmp/hdconsolebenchXXXXXX";
    const std::string home = mkdtemp(tmpl);
    setenv("HEARTHDESK_HOME", home.c_str(), 1);
    std::ofstream(home + "/RODOVI.INI") << "[Options]\nSendLocalOff=0\nAudioOutputs=1\nAudioInputs=0\n";
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    auto engine = std::make_unique<CEngine>();
    const std::string wave = home + "/s.wav";
    const std::string cmd = "sox -n -r 48000 -b 16 -c 2 '" + wave + "' synth " + std::to_string(seconds + 2) +
                            " sine 300 sine 500 gain -40 2>/dev/null";
    if (engine->Open("") != CEngine::openOk || std::system(cmd.c_str()) != 0) {
        SkipRun(state, "no engine or sox");
        return;
    }
    CAudStore::SetFolder(home + "/audio");
    int xruns = 0;
    {
        auto doc = std::make_unique<CTunemillDoc>(16);
        CSeq* song = doc->GetSong();
        song->GetAudDocument()->SetSampleRate(static_cast<int>(benchjack::kRate));
        song->GetAudDocument()->SetFxLoopCount(4);
        CAudEvent* source = CAudEvent::Create();
        if (!source->ImportRiffWave(song->GetAudDocument(), wave.c_str())) {
            CAudEvent::Destroy(source);
            SkipRun(state, "import failed");
            return;
        }
        for (int t = 1; t <= 32; ++t) {
            CTrack* track = CTrack::Create(song, t);
            track->SetPort(engine->GetMidiPorts().AudioChannelToPort(0));
            for (int b = 0; b < 4; ++b)
                track->SetUseAuxBus(b, true);
            CStream* clip = CStream::Create(track, 4, true);
            CEvent e;
            e.InitAudio(source->CreateClone());
            e.SetTime(0);
            clip->InsertEvents(0, e, 1);
        }
        CAudEvent::Destroy(source);
        jack_status_t st;
        jack_client_t* probe = jack_client_open("hdconsolebenchprobe", JackNoStartServer, &st);
        static std::atomic<int> counted{0};
        counted.store(0);
        if (probe) {
            jack_set_xrun_callback(probe, [](void*) {
                counted.fetch_add(1);
                return 0;
            }, nullptr);
            jack_activate(probe);
        }
        std::unique_ptr<CConsoleView> view;
        if (state.range(0) != 0) {
            view = std::make_unique<CConsoleView>(doc.get());
            view->OnInitialUpdate();
            view->resize(1600, 800);
            view->show();
            QApplication::processEvents();
        }
        engine->SetPlaySong(song);
        for (auto _ : state) {
            song->SetNow(0);
            if (view)
                view->OnTransportHook(CConsoleModel::kBeforePlay);
            engine->Play(nullptr, nullptr, nullptr);
            if (view)
                view->StartMeterTimer();
            counted.store(0);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            while (std::chrono::steady_clock::now() < end && engine->IsPlaying()) {
                engine->PumpAudio(nullptr);
                QApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
            xruns = counted.load();
            if (view)
                view->OnTransportHook(CConsoleModel::kBeforeStop);
            engine->Stop(nullptr, false);
            if (view)
                view->OnTransportHook(CConsoleModel::kAfterStop);
        }
        view.reset();
        engine->SetPlaySong(nullptr);
        if (probe)
            jack_client_close(probe);
    }
    engine->Close();
    engine.reset();
    CAudStore::SetFolder("");
    std::filesystem::remove_all(home);
    state.counters["xruns"] = xruns;
    state.counters["seconds"] = seconds;
}
BENCHMARK(BM_ConsoleXrunsWhilePlaying)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
