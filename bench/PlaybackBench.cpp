// Playback rendering: entries rendered into output blocks per second of processor time for a
// dense 16-track song, and the time Play takes until the seek block is ready (the core plays its
// first entry in the next period). Runs on the virtual core in a private program-data folder.
#include "engine/Engine.h"
#include "engine/MidiFxHost.h"
#include "engine/OutputBlocks.h"
#include "engine/core/SeqCore.h"
#include "platform/profile/PrivateProfile.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// 16 tracks on 2 ports, a note every 30 ticks and a controller every 60 on each, under tempo changes.
CSeq* DenseSong(int32_t length)
{
    CSeq* song = CSeq::Create();
    for (int t = 0; t < 16; ++t) {
        CTrack* track = CTrack::Create(song, t);
        track->SetPort(t % 2);
        CStream* clip = CStream::Create(track, 4096, true);
        for (int32_t tick = t; tick < length; tick += 30) {
            CEvent n;
            n.Init(CEvent::Note, tick);
            n.SetChannel(t);
            n.SetKey(36 + tick % 60);
            n.SetVelocity(90);
            n.SetDuration(20);
            clip->AppendEvent(n);
            if (tick % 60 == t) {
                CEvent c;
                c.Init(CEvent::Control, tick);
                c.SetChannel(t);
                c.SetData1(11);
                c.SetData2(tick % 128);
                clip->AppendEvent(c);
            }
        }
    }
    for (int32_t tick = 960; tick < length; tick += 1920)
        song->GetTempoMap()->InsertEntry(TempoEntry{tick, 9000 + tick % 5000, 0});
    return song;
}

struct OpenEngine {
    std::string home;
    CEngine engine;
    OpenEngine()
    {
        char tmpl[] = "/tmp/hdplaybenchXXXXXX";
        home = mkdtemp(tmpl);
        setenv("HEARTHDESK_HOME", home.c_str(), 1);
        std::ofstream(home + "/RODOVI.INI") << "[Options]\nCore=virtual\nSendLocalOff=0\n"
                                               "[MIDI Output Devices]\n0=virtual:out_a\n1=virtual:out_b\n";
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        engine.Open("virtual");
        CMidiFxHost::Install();
    }
    ~OpenEngine()
    {
        engine.Close();
        std::filesystem::remove_all(home);
    }
};

void BM_RenderDenseSong(benchmark::State& state)
{
    OpenEngine bench;
    const int32_t length = 120 * 4 * 200;  // 200 measures at 120 ticks a quarter
    CSeq* song = DenseSong(length);
    bench.engine.SetPlaySong(song);
    COutputBlocks& output = bench.engine.GetOutputBlocks();
    int64_t entries = 0;
    for (auto _ : state) {
        song->SetNow(0);
        CMutexLock lock(output.FillLock());
        output.SeekFill(0);
        SeqOutputBlock* blocks[2] = {output.GetBlockA(), output.GetBlockB()};
        entries += blocks[0]->count;
        for (int i = 1; blocks[(i + 1) % 2]->toTick < length; ++i) {
            SeqOutputBlock* b = blocks[i % 2];
            output.FillOutputBlock(b, blocks[(i + 1) % 2]->toTick, false, false);
            entries += b->count;
        }
    }
    state.counters["entries_per_cpu_second"] = benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(entries);
    bench.engine.SetPlaySong(nullptr);
    CSeq::Destroy(song);
}
BENCHMARK(BM_RenderDenseSong)->Unit(benchmark::kMillisecond);

// Play until the seek block is ready, from the middle of the dense song (searchback included).
void BM_PlayUntilSeekBlockReady(benchmark::State& state)
{
    OpenEngine bench;
    CSeq* song = DenseSong(120 * 4 * 200);
    bench.engine.SetPlaySong(song);
    for (auto _ : state) {
        song->SetNow(120 * 4 * 100);
        bench.engine.Play(nullptr, nullptr, nullptr);
        state.PauseTiming();
        bench.engine.Stop(nullptr, false);
        state.ResumeTiming();
    }
    bench.engine.SetPlaySong(nullptr);
    CSeq::Destroy(song);
}
BENCHMARK(BM_PlayUntilSeekBlockReady)->Unit(benchmark::kMicrosecond);

}  // namespace
