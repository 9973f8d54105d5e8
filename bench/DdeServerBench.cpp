// The same-user service from a second process: the benchmark is the client of the real program
// (offscreen, on the private JACK dummy server, an empty song). 1000 "REQUEST Status" round trips
// and 1000 "EXECUTE (+ 2 3)", each with and without 100 idle connections held open. Goals: the
// Status round trip's median under 1 ms and 99th percentile under 5 ms; the execute under 2 ms.
// Each round trip is an iteration's manual time; the counters give the median and percentile.
#include "AppProcess.h"
#include "BigSong.h"
#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The program, started once for every benchmark here; its service's socket.
struct Program {
    pid_t pid = -1;
    std::string socket;
    Program()
    {
        std::string runtime;
        const std::string trace = PrepareProgram("dde", runtime);
        pid = Spawn({HD_APP_PROGRAM});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (pid > 0 && std::chrono::steady_clock::now() < deadline && !TraceHas(trace, "run"))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (TraceHas(trace, "run"))
            socket = runtime + "/hearthdesk/WINTUNE";
    }
    ~Program()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

Program& TheProgram()
{
    static Program program;
    return program;
}

void BM_DdeRoundTrip(benchmark::State& state, const std::string& request, const std::string& want)
{
    Program& program = TheProgram();
    std::vector<int> idle;
    for (int i = 0; i < state.range(0); ++i)
        idle.push_back(Connect(program.socket));
    const int fd = program.socket.empty() ? -1 : Connect(program.socket);
    std::string answer;
    if (fd < 0 || !RoundTrip(fd, "System\n", answer) || answer != "ACK") {
        SkipRun(state, "the program's service did not answer");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = RoundTrip(fd, request, answer);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok || answer != want) {
            state.SkipWithError(("unexpected answer: " + answer).c_str());
            break;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    close(fd);
    for (int f : idle)
        if (f >= 0)
            close(f);
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2] * 1e3;
    state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)] * 1e3;
}

BENCHMARK_CAPTURE(BM_DdeRoundTrip, Status, std::string("REQUEST Status\n"), std::string("DATA Ready"))
    ->Arg(0)->Arg(100)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DdeRoundTrip, ExecuteSum, std::string("EXECUTE 7\n(+ 2 3)"), std::string("ACK"))
    ->Arg(0)->Arg(100)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
