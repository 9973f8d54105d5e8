// The program's costs as the user meets them: the real hearthdesk process, offscreen, with a fresh
// settings folder on a private JACK dummy server (the built-in synth with the General MIDI set on
// port 1, as a first start sets it up); CPU seconds and resident memory read from /proc.
//   BM_AppStartToIdle: from start to an idle main window (the trace's "run" line, then under a
//     tenth of a core over half a second: the server's cycles keep the core's and the synth's
//     clients a little busy for as long as they live), with an empty song and with the 16-track,
//     200 000-note MIDI file named on the command line. cpu_s to idle (goal 1 s); rss_mb at idle
//     and rss10_mb 10 s after the start (goals 120 MB empty, 150 MB with the file). RSS counts the
//     JACK server's shared segment, which every client of the server locks in memory (about
//     100 MB at this server's port count): jack_mb is that part, own_mb the rest.
//   BM_AppPlaySixteenTracks: that file played (the service's (Play)) for 10 s: the share of a core
//     used, beside fluidsynth -a jack playing the same file (goal: at most 1.5 times its share).
//   BM_AppIdleStopped: the empty song, stopped, for 10 s, beside fluidsynth with no file and a
//     trivial JACK client, jack_midi_dump (goal: at most 1.2 times their sum).
#include "AppProcess.h"
#include "BenchSkip.h"
#include "BigSong.h"

#include "engine/core/SoundFontSynth.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// CPU seconds (user and system, every thread) of a running process.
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

// A process of the benchmark's, killed when it goes out of scope.
struct Child {
    pid_t pid = -1;
    int input = -1;  // the write end of its standard input, when it reads one
    Child() = default;
    explicit Child(pid_t p) : pid(p) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (input >= 0)
            close(input);
    }
    bool Alive() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }
};

// args with its output dropped and its standard input a pipe kept open, so that a program that
// reads commands from it (fluidsynth's shell) waits for them instead of ending.
void SpawnReading(const std::vector<std::string>& args, Child& child)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    std::vector<char*> argv = ArgvOf(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    child.input = fds[1];
}

// CPU seconds of the process's threads now running, to the nanosecond (the scheduler's count):
// an idle program's share is a tick or two of /proc/PID/stat in ten seconds.
double ThreadCpuSeconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double sum = 0;
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        double ns = 0;
        if (in >> ns)
            sum += ns / 1e9;
    }
    closedir(dir);
    return sum;
}

// The share of a core the processes use together over the seconds from now.
double CoreShare(const std::vector<pid_t>& pids, double seconds)
{
    std::vector<double> before;
    for (pid_t p : pids)
        before.push_back(ThreadCpuSeconds(p));
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    double used = 0;
    for (size_t i = 0; i < pids.size(); ++i)
        used += ThreadCpuSeconds(pids[i]) - before[i];
    return used / seconds;
}

// The program started with its settings folder emptied, on a server of its own: a server whose
// client was killed in its cycle may refuse the next program's client for a long while.
struct Program : Child {
    std::unique_ptr<JackServer> server;
    std::string trace, runtime;
    Clock::time_point started;
    ~Program()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
};

bool StartProgram(Program& p, const std::string& file)
{
    p.trace = PrepareProgram("app", p.runtime);
    p.server = std::make_unique<JackServer>("-app");
    const std::string home = std::getenv("HEARTHDESK_HOME");
    std::filesystem::remove_all(home);
    mkdir(home.c_str(), 0700);
    std::vector<std::string> args{HD_APP_PROGRAM};
    if (!file.empty())
        args.push_back(file);
    p.started = Clock::now();
    p.pid = Spawn(args);
    while (p.pid > 0 && Clock::now() < p.started + std::chrono::seconds(60)) {
        if (TraceHas(p.trace, "run"))
            return file.empty() || TraceHas(p.trace, "document open " + file);
        if (!p.Alive())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Waits until the process uses under a tenth of a core over half a second (a sanitizer build's
// idle cycles stay under it too); false when it did not by the deadline.
bool WaitIdle(pid_t pid, Clock::time_point deadline)
{
    double last = CpuSeconds(pid);
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double now = CpuSeconds(pid);
        if (now - last < 0.05)
            return true;
        last = now;
    }
    return false;
}

std::string BigSongFile()
{
    static const std::string path = WriteBenchFile("big-start.mid", BigSongSmf());
    return path;
}

void BM_AppStartToIdle(benchmark::State& state, bool bigSong)
{
    const std::string file = bigSong ? BigSongFile() : std::string();
    double cpu = 0, rss = 0, rss10 = 0, own10 = 0, jack10 = 0;
    int runs = 0;
    for (auto _ : state) {
        Program p;
        if (!StartProgram(p, file) || !WaitIdle(p.pid, p.started + std::chrono::seconds(60))) {
            state.SkipWithError("the program did not reach an idle main window");
            break;
        }
        const double c = CpuSeconds(p.pid);
        state.SetIterationTime(c);
        cpu += c;
        rss += StatusMb(p.pid, "VmRSS");
        std::this_thread::sleep_until(p.started + std::chrono::seconds(10));
        rss10 += StatusMb(p.pid, "VmRSS");
        jack10 += StatusMb(p.pid, "RssShmem");
        own10 += StatusMb(p.pid, "RssAnon") + StatusMb(p.pid, "RssFile");
        ++runs;
    }
    if (runs == 0)
        return;
    state.counters["cpu_s"] = cpu / runs;
    state.counters["rss_mb"] = rss / runs;
    state.counters["rss10_mb"] = rss10 / runs;
    state.counters["jack_mb"] = jack10 / runs;
    state.counters["own_mb"] = own10 / runs;
}

BENCHMARK_CAPTURE(BM_AppStartToIdle, EmptySong, false)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AppStartToIdle, BigMidiFile, true)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

constexpr double kMeasureSeconds = 10;

void BM_AppPlaySixteenTracks(benchmark::State& state)
{
    const std::string font = CSoundFontSynth::DefaultSoundFontPath();
    if (font.empty()) {
        SkipRun(state, "no General MIDI SoundFont installed");
        return;
    }
    const std::string file = BigSongFile();
    for (auto _ : state) {
        double ours = 0, theirs = 0;
        {
            Program p;
            std::string answer;
            if (!StartProgram(p, file) || !WaitIdle(p.pid, p.started + std::chrono::seconds(60))) {
                state.SkipWithError("the program did not reach an idle main window");
                break;
            }
            const int fd = Connect(p.runtime + "/hearthdesk/WINTUNE");
            const bool played = fd >= 0 && RoundTrip(fd, "System\n", answer) && answer == "ACK" &&
                                RoundTrip(fd, "EXECUTE 6\n(Play)", answer) && answer == "ACK";
            // Past the presets' loading and the first blocks' rendering.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const bool playing = played && RoundTrip(fd, "REQUEST Playing\n", answer) && answer == "DATA Yes";
            if (fd >= 0)
                close(fd);
            if (!playing) {
                state.SkipWithError("the song did not play");
                break;
            }
            ours = CoreShare({p.pid}, kMeasureSeconds);
        }
        {
            JackServer server("-yardstick");
            Child fluid(Spawn({"fluidsynth", "-a", "jack", "-i", "-q", "-o", "audio.jack.autoconnect=1", font, file}));
            // Past the whole file's loading.
            std::this_thread::sleep_for(std::chrono::seconds(3));
            if (!fluid.Alive()) {
                state.SkipWithError("fluidsynth did not run");
                break;
            }
            theirs = CoreShare({fluid.pid}, kMeasureSeconds);
        }
        state.SetIterationTime(std::max(ours * kMeasureSeconds, 1e-6));
        state.counters["core_pct"] = ours * 100;
        state.counters["fluidsynth_pct"] = theirs * 100;
        state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    }
}

BENCHMARK(BM_AppPlaySixteenTracks)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_AppIdleStopped(benchmark::State& state)
{
    const std::string font = CSoundFontSynth::DefaultSoundFontPath();
    if (font.empty()) {
        SkipRun(state, "no General MIDI SoundFont installed");
        return;
    }
    for (auto _ : state) {
        double ours = 0, theirs = 0;
        {
            Program p;
            if (!StartProgram(p, std::string()) || !WaitIdle(p.pid, p.started + std::chrono::seconds(60))) {
                state.SkipWithError("the program did not reach an idle main window");
                break;
            }
            ours = CoreShare({p.pid}, kMeasureSeconds);
        }
        {
            JackServer server("-yardstick");
            Child fluid;
            SpawnReading({"fluidsynth", "-a", "jack", "-q", "-o", "audio.jack.autoconnect=1", font}, fluid);
            Child dump(Spawn({"jack_midi_dump"}));
            std::this_thread::sleep_for(std::chrono::seconds(3));
            if (!fluid.Alive() || !dump.Alive()) {
                state.SkipWithError("fluidsynth or jack_midi_dump did not run");
                break;
            }
            theirs = CoreShare({fluid.pid, dump.pid}, kMeasureSeconds);
        }
        state.SetIterationTime(std::max(ours * kMeasureSeconds, 1e-6));
        state.counters["core_pct"] = ours * 100;
        state.counters["yardstick_pct"] = theirs * 100;
        state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    }
}

BENCHMARK(BM_AppIdleStopped)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
