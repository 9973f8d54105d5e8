// KSP runs as a server request pays them: a whole small run from start to end (heap, table,
// predefined names), and a long loop's passes per second with the memory the run takes beyond
// its first 10 000 passes.
#include "ksp/KspHeap.h"
#include "ksp/KspHost.h"
#include "ksp/KspRun.h"
#include "ksp/KspRunState.h"
#include "document/TunemillDoc.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Reads the heap's size at the end of the loop: the run drops its heap before KspRun returns.
struct HeapProbe : IKspHost {
    size_t reserved = 0;
    void SetStatusText(const char*) override
    {
        if (KspState().heap)
            reserved = KspState().heap->GetReserved();
    }
};

void BM_KspSmallRun(benchmark::State& state)
{
    CTunemillDoc doc(4);
    char out[64];
    for (auto _ : state) {
        KspRun(&doc, "(+ 2 3)", out, sizeof out, nullptr, nullptr);
        benchmark::DoNotOptimize(out);
    }
    state.SetLabel(out);
}
BENCHMARK(BM_KspSmallRun)->Unit(benchmark::kMicrosecond);

std::string LoopProgram(long passes)
{
    return "(do (long i 0) (while (< i " + std::to_string(passes) +
           ") (do (++ i) (format \"x\" i))) (message \"end\") i)";
}

void BM_KspLoop(benchmark::State& state)
{
    CTunemillDoc doc(4);
    HeapProbe probe;
    IKspHost::Install(&probe);
    char out[64];
    const long passes = state.range(0);
    size_t small = 0, large = 0;
    for (auto _ : state) {
        KspRun(&doc, LoopProgram(10000).c_str(), out, sizeof out, nullptr, nullptr);
        small = probe.reserved;
        KspRun(&doc, LoopProgram(passes).c_str(), out, sizeof out, nullptr, nullptr);
        large = probe.reserved;
    }
    IKspHost::Install(nullptr);
    state.counters["passes/s"] =
        benchmark::Counter(double(passes + 10000) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["heap growth KiB"] = double(large - small) / 1024.0;
    state.SetLabel(out);
}
BENCHMARK(BM_KspLoop)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
