// The program's costs as the user meets them: the real hearthdesk process with a fresh settings
// folder on a private JACK dummy server (the built-in synth with the General MIDI set on port 1, as
// a first start sets it up), offscreen unless said otherwise; CPU seconds and resident memory read
// from /proc.
//   BM_AppStartToIdle: from start to an idle main window (the trace's "run" line, then under a
//     tenth of a core over half a second: the server's cycles keep the core's and the synth's
//     clients a little busy for as long as they live), with an empty song and with the 16-track,
//     200 000-note MIDI file named on the command line. cpu_s to idle (goal 1 s); rss_mb at idle
//     and rss10_mb 10 s after the start (goals 120 MB empty, 150 MB with the file). RSS counts the
//     JACK server's shared segment, which every client of the server locks in memory (about
//     100 MB at this server's port count): jack_mb is that part, own_mb the rest.
//   BM_AppPlaySixteenTracks: a 16-track song played (the service's (Play)) in the program's window
//     on an X server of its own (Xvfb, 1920x1080), as a user sees it, and beside it, on the same JACK
//     server (48 kHz, periods of 256 frames) and over the same 20 s, `fluidsynth -a jack -m jack -i
//     -s` with the same SoundFont playing the same file: the share of a core of each (core_pct,
//     fluidsynth_pct), their ratio (goal at most 1.2), the program's user-interface thread's share
//     (ui_pct, goal under 3 %) and the X server's (xvfb_pct: the painting's other half). BigMidiFile:
//     that 200 000-note file; CorpusSong: openttd-openmsx's "busy_schedule.mid", 16 tracks.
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
#include <netinet/in.h>
#include <sys/socket.h>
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

// On a display when one is named (on the X server there, not offscreen), on a server of periods of
// that many frames.
bool StartProgram(Program& p, const std::string& file, const std::string& display = std::string(),
                  int period = 1024)
{
    p.trace = PrepareProgram("app", p.runtime);
    if (!display.empty()) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("DISPLAY", display.c_str(), 1);
    }
    p.server = std::make_unique<JackServer>("-app", period);
    const std::string home = std::getenv("HEARTHDESK_HOME");
    std::filesystem::remove_all(home);
    mkdir(home.c_str(), 0700);
    // HD_BENCH_PROGRAM names another build of the program to measure on the same load (an older
    // one, to compare).
    const char* other = std::getenv("HD_BENCH_PROGRAM");
    std::vector<std::string> args{other && *other ? other : HD_APP_PROGRAM};
    if (!file.empty())
        args.push_back(file);
    p.started = Clock::now();
    p.pid = Spawn(args, BenchFilePath("app-output.txt"));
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

// CPU seconds of one thread of the process (to the nanosecond, the scheduler's count).
double TaskCpuSeconds(pid_t pid, pid_t tid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/schedstat");
    double ns = 0;
    return in >> ns ? ns / 1e9 : 0;
}

bool OnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (size_t at = 0; at <= dirs.size();) {
        const size_t colon = std::min(dirs.find(':', at), dirs.size());
        if (access((dirs.substr(at, colon - at) + "/" + program).c_str(), X_OK) == 0)
            return true;
        at = colon + 1;
    }
    return false;
}

// A TCP port nobody listens on now, for fluidsynth's shell server (-s), which would otherwise
// take its fixed port from a parallel run.
int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
        port = ntohs(addr.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

// The tip of the day a first start shows goes as a user sends it away (Escape); false when it
// did not show within the seconds.
bool CloseTipOfTheDay(const std::string& display, int seconds)
{
    const std::string find = "DISPLAY=" + display + " xdotool search --onlyvisible --name '^Tip of the Day$' 2>/dev/null";
    for (int i = 0; i < seconds * 5; ++i) {
        std::string id;
        if (FILE* out = popen(find.c_str(), "r")) {
            char line[64] = {};
            if (std::fgets(line, sizeof line, out))
                id = std::to_string(std::atol(line));
            pclose(out);
        }
        if (!id.empty() && id != "0") {
            const std::string key = "DISPLAY=" + display + " xdotool windowfocus --sync " + id + " key Escape >/dev/null 2>&1";
            return std::system(key.c_str()) == 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// The first line the program wrote (why it ended, when it did).
std::string FirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Whether the program plays, asked through a connection of its own to the service.
bool ProgramPlays(const Program& p)
{
    std::string answer;
    const int fd = Connect(p.runtime + "/hearthdesk/WINTUNE");
    const bool yes = fd >= 0 && RoundTrip(fd, "System\n", answer) && answer == "ACK" &&
                     RoundTrip(fd, "REQUEST Playing\n", answer) && answer == "DATA Yes";
    if (fd >= 0)
        close(fd);
    return yes;
}

constexpr double kPlaySeconds = 20;

void BM_AppPlaySixteenTracks(benchmark::State& state, bool corpus)
{
    const std::string font = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    const std::string file = corpus ? "/usr/share/games/openttd/baseset/openmsx/busy_schedule.mid" : BigSongFile();
    if (access(font.c_str(), R_OK) != 0) {
        SkipRun(state, "FluidR3_GM.sf2 is not installed (fluid-soundfont-gm)");
        return;
    }
    if (access(file.c_str(), R_OK) != 0) {
        SkipRun(state, "busy_schedule.mid is not installed (openttd-openmsx)");
        return;
    }
    for (const char* tool : {"Xvfb", "xdotool", "fluidsynth", "jackd"})
        if (!OnPath(tool)) {
            SkipRun(state, (std::string(tool) + " is not installed").c_str());
            return;
        }
    for (auto _ : state) {
        XDisplay screen(1920, 1080);
        if (screen.display.empty()) {
            state.SkipWithError("Xvfb did not start");
            break;
        }
        Program p;
        std::string failed;
        if (!StartProgram(p, file, screen.display, 256))
            failed = "the program did not start on the X server: " + FirstLine(BenchFilePath("app-output.txt"));
        else if (!CloseTipOfTheDay(screen.display, 60))
            failed = "the tip of the day did not show";
        else if (!WaitIdle(p.pid, Clock::now() + std::chrono::seconds(60)))
            failed = "the program did not come to rest after its start";
        if (!failed.empty()) {
            state.SkipWithError(failed.c_str());
            break;
        }
        std::string answer;
        const int fd = Connect(p.runtime + "/hearthdesk/WINTUNE");
        const bool played = fd >= 0 && RoundTrip(fd, "System\n", answer) && answer == "ACK" &&
                            RoundTrip(fd, "EXECUTE 6\n(Play)", answer) && answer == "ACK";
        if (fd >= 0)
            close(fd);
        // fluidsynth on the program's server (the environment names it while the program lives).
        Child fluid;
        const std::string port = std::to_string(FreePort());
        SpawnReading({"fluidsynth", "-a", "jack", "-m", "jack", "-i", "-s", "-q", "-o", "shell.port=" + port, "-o",
                      "audio.jack.autoconnect=1", font, file},
                     fluid);
        // Past fluidsynth's loading of the font and the file, and the program's first blocks.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        if (!played || !fluid.Alive() || !ProgramPlays(p)) {
            state.SkipWithError("the program or fluidsynth did not play");
            break;
        }
        const double ours0 = ThreadCpuSeconds(p.pid), ui0 = TaskCpuSeconds(p.pid, p.pid);
        const double theirs0 = ThreadCpuSeconds(fluid.pid), x0 = ThreadCpuSeconds(screen.pid);
        std::this_thread::sleep_for(std::chrono::duration<double>(kPlaySeconds));
        const double ours = (ThreadCpuSeconds(p.pid) - ours0) / kPlaySeconds;
        // The user-interface thread is the process's first: its id is the process's.
        const double ui = (TaskCpuSeconds(p.pid, p.pid) - ui0) / kPlaySeconds;
        const double theirs = (ThreadCpuSeconds(fluid.pid) - theirs0) / kPlaySeconds;
        const double x = (ThreadCpuSeconds(screen.pid) - x0) / kPlaySeconds;
        // Both still at it: a song that ended (or a program that quit) would make either cheap.
        if (!fluid.Alive() || !ProgramPlays(p)) {
            state.SkipWithError("the program or fluidsynth stopped playing before the end of the measure");
            break;
        }
        state.SetIterationTime(std::max(ours * kPlaySeconds, 1e-6));
        state.counters["core_pct"] = ours * 100;
        state.counters["fluidsynth_pct"] = theirs * 100;
        state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
        state.counters["ui_pct"] = ui * 100;
        state.counters["xvfb_pct"] = x * 100;
    }
}

BENCHMARK_CAPTURE(BM_AppPlaySixteenTracks, BigMidiFile, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_AppPlaySixteenTracks, CorpusSong, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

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
