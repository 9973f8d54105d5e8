// Insert and look-up of 100 000 keys in the sorted dictionary and set, ascending and random order.
#include "QRVUtil/Dict.h"
#include "QRVUtil/Set.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {
// Both benchmarks take their keys from one generator and look them up in insertion order, so the
// run's argument changes only that order.
constexpr int kKeys = 100000;

std::vector<int> Keys(bool random)
{
    std::vector<int> keys(kKeys);
    // Gives -50000 to 49999, each key once, so negative keys are covered and no insert meets a
    // duplicate.
    std::iota(keys.begin(), keys.end(), -kKeys / 2);
    // The fixed seed repeats the same shuffle on every call, so dictionary and set get identical
    // random input.
    if (random)
        std::shuffle(keys.begin(), keys.end(), std::mt19937(42));
    return keys;
}

// One iteration inserts every key into an empty container, then looks every key up.
void BM_DictInsertLookup(benchmark::State& state)
{
    const std::vector<int> keys = Keys(state.range(0) != 0);
    for (auto _ : state) {
        // Built inside the timed loop, so each pass starts empty and destruction is timed too.
        CDict<int, int> d;
        for (int k : keys)
            d.Add(k, k);
        int found = 0;
        for (int k : keys) {
            int v;
            found += d.Lookup(k, v);
        }
        // The keys are distinct, so each hit must add exactly 1 to reach 100000.
        if (found != kKeys)
            state.SkipWithError("lost keys");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kKeys * 2);
}

void BM_SetInsertLookup(benchmark::State& state)
{
    const std::vector<int> keys = Keys(state.range(0) != 0);
    for (auto _ : state) {
        CSet<int> s;
        for (int k : keys)
            s.Add(k);
        int found = 0;
        for (int k : keys)
            found += s.Contains(k);
        if (found != kKeys)
            state.SkipWithError("lost keys");
        benchmark::DoNotOptimize(found);
    }
    // Insert and look-up count separately: 200000 items a pass.
    state.SetItemsProcessed(state.iterations() * kKeys * 2);
}
} // namespace

BENCHMARK(BM_DictInsertLookup)->ArgName("random")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetInsertLookup)->ArgName("random")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
