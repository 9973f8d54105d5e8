// The program's start as the user meets it: the real hearthdesk process, offscreen, on a private
// JACK dummy server, from start to an idle main window (the trace's "run" line, then no CPU time
// used for 300 ms); CPU seconds and resident memory read from /proc. Once with an empty song,
// once with the big 16-track MIDI file named on the command line.
#include "AppProcess.h"
#include "BigSong.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// CPU seconds (user and system) of a running process.
double CpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < text.size()) {
        size_t space = text.find(' ', at);
        fields.push_back(text.substr(at, space - at));
        if (space == std::string::npos)
            break;
        at = space + 1;
    }
    if (fields.size() < 13)
        return -1;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
}

// A value in kB of /proc/PID/status, in MB.
double StatusMb(pid_t pid, const char* key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    const std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    return -1;
}

// rss counts the JACK server's shared segment that every JACK client maps (about 100 MB on the
// dummy driver); own is the program's anonymous and file-backed pages without it.
struct Figures {
    double cpu = 0;
    double rss = 0;
    double own = 0;
};

bool StartToIdle(const std::string& file, Figures& out)
{
    std::string runtime;
    const std::string trace = PrepareProgram("app", runtime);
    std::vector<std::string> args{HD_APP_PROGRAM};
    if (!file.empty())
        args.push_back(file);
    pid_t pid = Spawn(args);
    if (pid <= 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool ok = false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (TraceHas(trace, "run")) {
            ok = true;
            break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Idle: no CPU time used over 300 ms.
    double last = CpuSeconds(pid);
    for (int quiet = 0; ok && quiet < 6 && std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        double now = CpuSeconds(pid);
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
    out.cpu = last;
    out.rss = StatusMb(pid, "VmRSS");
    out.own = StatusMb(pid, "RssAnon") + StatusMb(pid, "RssFile");
    if (!file.empty() && !TraceHas(trace, "document open " + file))
        ok = false;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return ok;
}

void BM_AppStartToIdle(benchmark::State& state, bool bigSong)
{
    std::string file;
    if (bigSong) {
        file = BenchFilePath("big-start.mid");
        const auto& bytes = BigSongSmf();
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Figures sum;
    int runs = 0;
    for (auto _ : state) {
        Figures f;
        if (!StartToIdle(file, f)) {
            state.SkipWithError("the program did not reach an idle main window");
            return;
        }
        state.SetIterationTime(f.cpu);
        sum.cpu += f.cpu;
        sum.rss += f.rss;
        sum.own += f.own;
        ++runs;
    }
    state.counters["cpu_s"] = sum.cpu / runs;
    state.counters["rss_mb"] = sum.rss / runs;
    state.counters["own_mb"] = sum.own / runs;
}

BENCHMARK_CAPTURE(BM_AppStartToIdle, EmptySong, false)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AppStartToIdle, BigMidiFile, true)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
