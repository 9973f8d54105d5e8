// The console: opening and rebuilding a console of 128 MIDI tracks (goal under 300 ms), one Now
// update's chase over every strip while Now is dragged at 60 Hz across 100 000 controller events
// (goal under 4 ms), and Stop after 60 s of recording two faders on the 16-track, 200 000-note
// song, where the recording command copies every clip (goal under 200 ms); one meter tick over 128
// armed audio strips and 8 two-meter main strips while recording (goal: 99th percentile under 2 ms).
#include "BigSong.h"
#include "audio/AudChannels.h"
#include "console/ConsoleModel.h"
#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/UndoHistory.h"
#include "platform/ui/UiApp.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/console/ConsoleView.h"
#include "views/console/MidiTrackStrip.h"

#include <algorithm>
#include <chrono>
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

// The tick as the schedule thread runs it: input meters to every armed strip, output meters to
// every main strip. Its percentiles are the counters (microseconds).
void BM_ConsoleMeterTick(benchmark::State& state)
{
    CUiApp::Ensure();
    CAudChannels::SetCounts(8, 32);
    auto doc = std::make_unique<CTunemillDoc>(16);
    CSeq* song = doc->GetSong();
    for (int t = 1; t <= 128; ++t) {
        CTrack* track = CTrack::Create(song, t);
        track->SetPort(-1);
        track->SetAudioInput((t - 1) % 32);
        track->SetRecordArmed(true);
    }
    {
        CConsoleView view(doc.get());
        view.OnInitialUpdate();
        view.OnTransportHook(CConsoleModel::kBeforeRecord);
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
        view.OnTransportHook(CConsoleModel::kBeforeStop);
        view.OnTransportHook(CConsoleModel::kAfterStop);
    }
    CAudChannels::SetCounts(0, 0);
}
BENCHMARK(BM_ConsoleMeterTick)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
