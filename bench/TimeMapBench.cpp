// Tempo and meter/key map conversions on large maps, and building a tempo map in time order as a
// file reader does.
#include "song/MeterKeyMap.h"
#include "song/TempoMap.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Lookups made in one iteration; the item counts multiply by it, so the reported rate is per
// lookup rather than per pass.
constexpr int kLookups = 4096;

// The fixed seed gives the same map on every run, so timings stay comparable. The caller owns the
// result and must hand it to CTempoMap::Destroy.
CTempoMap* TempoMapOf(int entries)
{
    CTempoMap* map = CTempoMap::Create(nullptr);
    std::mt19937 rng(5);
    // Starting at 1 puts the first insert at tick 480, so nothing is inserted at tick 0 and
    // entries - 1 inserts are made, already in time order.
    for (int i = 1; i < entries; ++i) {
        TempoEntry e;
        e.tick = i * 480;
        // The remainder is 0 to 24200, so tempos run from 800 to 25000.
        e.tempo = 800 + int(rng() % 24201);
        map->InsertEntry(e);
    }
    return map;
}

// Values lie in 0 to limit - 1 and come unsorted, so successive lookups jump about the map. The
// limit must be positive, since it is the divisor of the remainder.
std::vector<int> Spread(int limit)
{
    std::mt19937 rng(9);
    std::vector<int> v(kLookups);
    for (int& x : v)
        x = int(rng() % unsigned(limit));
    return v;
}

void BM_TicksToSamples(benchmark::State& state)
{
    CTempoMap* map = TempoMapOf(int(state.range(0)));
    // With 1000 entries the ticks stay below 480000 while the last insert is at 479520, so lookups
    // can also land after the final tempo change.
    const std::vector<int> ticks = Spread(int(state.range(0)) * 480);
    for (auto _ : state) {
        for (int t : ticks)
            benchmark::DoNotOptimize(map->TicksToSamples(t, 44100));
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
    CTempoMap::Destroy(map);
}
BENCHMARK(BM_TicksToSamples)->Arg(1000);

void BM_SamplesToTicks(benchmark::State& state)
{
    CTempoMap* map = TempoMapOf(int(state.range(0)));
    // The limit is the sample position of the end tick, so the queries cover the same stretch of
    // song as the tick lookups.
    const std::vector<int> samples = Spread(map->TicksToSamples(int(state.range(0)) * 480, 44100));
    for (auto _ : state) {
        for (int s : samples)
            benchmark::DoNotOptimize(map->SamplesToTicks(s, 44100));
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
    CTempoMap::Destroy(map);
}
BENCHMARK(BM_SamplesToTicks)->Arg(1000);

void BM_TicksToFrames(benchmark::State& state)
{
    CTempoMap* map = TempoMapOf(int(state.range(0)));
    map->SetSmpteFormat(smpte30Drop);
    const std::vector<int> ticks = Spread(int(state.range(0)) * 480);
    for (auto _ : state) {
        // Each item is a round trip, so its time covers both conversions.
        for (int t : ticks)
            benchmark::DoNotOptimize(map->FramesToTicks(map->TicksToFrames(t), 1));
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
    CTempoMap::Destroy(map);
}
BENCHMARK(BM_TicksToFrames)->Arg(1000);

// One iteration builds a whole map; the complexity fit shows it grows linearly.
void BM_BuildTempoMapInOrder(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        CTempoMap* map = CTempoMap::Create(nullptr);
        TempoEntry e;
        for (int i = 1; i < n; ++i) {
            e.tick = i * 10;
            // Tempos cycle through 6000 to 9999, so neighbouring entries always differ: i = 3999
            // gives 9999 and i = 4000 gives 6000.
            e.tempo = 6000 + i % 4000;
            map->InsertEntry(e);
        }
        benchmark::DoNotOptimize(map->GetCount());
        CTempoMap::Destroy(map);
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BuildTempoMapInOrder)->RangeMultiplier(10)->Range(100, 100000)->Complexity();

void BM_TicksToMBT(benchmark::State& state)
{
    CMeterKeyMap* map = CMeterKeyMap::Create(nullptr);
    for (int i = 1; i < state.range(0); ++i) {
        MeterKeyEntry e;
        // Meter changes fall every fourth measure: i = 1 gives measure 5 and i = 999 gives measure
        // 3997, before the lookup limit at measure 4000.
        e.measure = 1 + i * 4;
        e.beats = 2 + i % 6;
        e.beatValue = 2 + i % 2;
        map->InsertEntry(e);
    }
    const std::vector<int> ticks = Spread(map->MBTToTicks(int(state.range(0)) * 4, 1, 0));
    for (auto _ : state) {
        for (int t : ticks)
            benchmark::DoNotOptimize(map->MBTToTicks(map->TicksToMBT(t)));
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
    CMeterKeyMap::Destroy(map);
}
BENCHMARK(BM_TicksToMBT)->Arg(1000);

} // namespace
