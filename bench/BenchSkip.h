// Giving up a benchmark's run before its timed loop.
#pragma once

#include <benchmark/benchmark.h>

// Marks the run failed and passes through its loop without running it. A run that never enters
// the loop reports no iterations while its repetitions report theirs, and the library's
// statistics end the whole program on the mismatch.
inline void SkipRun(benchmark::State& state, const char* why)
{
    state.SkipWithError(why);
    for (auto _ : state) {
    }
}
