// What an outside program (sox, aubio) costs when a benchmark runs it as the goal's measure: its
// wall time and its own CPU time from wait4's rusage. The library's CPU column counts only the
// benchmark's process, so these benchmarks report the child's CPU as the "cpu_s" counter, as
// ours report their process's.
#pragma once

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <string>

extern char** environ;

struct SChildCost {
    bool ok = false;     // it ran and ended with status 0
    double wall = 0;     // seconds from the spawn to its end
    double cpu = 0;      // its user and system seconds, with any children it waited for
};

inline double RusageSeconds(const rusage& r)
{
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// The process's own CPU seconds so far (every thread's).
inline double SelfCpuSeconds()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return RusageSeconds(r);
}

// Runs the command line through /bin/sh to its end.
inline SChildCost RunChild(const std::string& commandLine)
{
    SChildCost cost;
    const char* argv[] = {"sh", "-c", commandLine.c_str(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return cost;
    int status = 0;
    rusage usage{};
    pid_t got;
    while ((got = wait4(pid, &status, 0, &usage)) < 0 && errno == EINTR) {
    }
    cost.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.cpu = RusageSeconds(usage);
    cost.ok = got == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return cost;
}

// A benchmark whose iterations each run the command line: the wall time as the iteration's time
// (UseManualTime) and the child's CPU as "cpu_s" per iteration.
inline void RunChildBenchmark(benchmark::State& state, const std::string& commandLine, const char* failure)
{
    double cpu = 0;
    for (auto _ : state) {
        const SChildCost cost = RunChild(commandLine);
        if (!cost.ok) {
            state.SkipWithError(failure);
            break;
        }
        state.SetIterationTime(cost.wall);
        cpu += cost.cpu;
    }
    if (state.iterations() > 0)
        state.counters["cpu_s"] = cpu / double(state.iterations());
}
