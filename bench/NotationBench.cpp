// Staff notation of a dense piano piece: eight grand-staff tracks of sixteenth runs with
// accidentals, chords, ties over bar lines and triplets, written as a MIDI file and opened through
// the song loader. Goals: a full screen (16 staves by 8 measures, pre-scan 16) under 100 ms; a
// one-track rebuild after one edit under 16 ms. Also pre-scan 1024, and a real game tune.
#include "NotationScreen.h"
#include "notation/StaffAssignment.h"
#include "notation/StaffDoc.h"
#include "notation/StaffLayout.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"
#include "song/Stream.h"
#include "song/SysxBankHost.h"
#include "song/Track.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace notation_bench;

void BM_NotationFullScreen(benchmark::State& state)
{
    std::string file = PianoPieceFile();
    auto s = file.empty() ? nullptr : OpenScreen(file, static_cast<int>(state.range(0)), kFirst);
    if (!s) {
        SkipRun(state, "cannot write or open the piano piece");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(s->layout->RebuildLayout(-1, kFirst, s->width));
    state.counters["staves"] = s->layout->GetStaffCount();
    state.counters["measures"] = s->layout->GetLastSlot();
    SetPreScanCount(16);
}
BENCHMARK(BM_NotationFullScreen)->Arg(16)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_NotationOneTrackAfterEdit(benchmark::State& state)
{
    std::string file = PianoPieceFile();
    auto s = file.empty() ? nullptr : OpenScreen(file, 16, kFirst);
    if (!s) {
        SkipRun(state, "cannot write or open the piano piece");
        return;
    }
    s->layout->RebuildLayout(-1, kFirst, s->width);
    CTrack* track = s->song->GetTrack(s->layout->GetTrackEntry(0).track);
    CStream* clip = track->GetStreams().GetAt(0);
    int index = clip->FindTime(s->song->GetMeterKeyMap()->MBTToTicks(kFirst + 2, 1, 0));
    int key = 0;
    for (auto _ : state) {
        CEvent e;
        clip->GetEvent(e, index);
        e.SetKey(60 + key++ % 24);
        clip->SetEvent(index, e);
        benchmark::DoNotOptimize(s->layout->RebuildLayout(track->GetNumber(), kFirst, s->width));
    }
}
BENCHMARK(BM_NotationOneTrackAfterEdit)->Unit(benchmark::kMillisecond);

void BM_NotationGameTune(benchmark::State& state)
{
    const std::string file = "/usr/share/planetblupi/music/music005.mid";
    if (!std::filesystem::exists(file)) {
        SkipRun(state, "planetblupi-music-midi is not installed");
        return;
    }
    auto s = OpenScreen(file, 16, 9);
    if (!s) {
        SkipRun(state, "cannot open music005.mid");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(s->layout->RebuildLayout(-1, 9, s->width));
    SetPreScanCount(16);
}
BENCHMARK(BM_NotationGameTune)->Unit(benchmark::kMillisecond);

} // namespace
