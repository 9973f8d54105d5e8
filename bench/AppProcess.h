// The real program as a benchmark starts it: spawned with its output dropped, on a private JACK
// dummy server that lives as long as the benchmark program, its start read from the trace.
#pragma once

#include "BigSong.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

// posix_spawn's argument vector over args, which must outlive it.
inline std::vector<char*> ArgvOf(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Its output goes to the file named, or nowhere.
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& output = "/dev/null")
{
    std::vector<char*> argv = ArgvOf(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A connection to the program's same-user service at path; -1 when refused.
inline int Connect(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

// Sends the bytes and reads the answer line.
inline bool RoundTrip(int fd, const std::string& request, std::string& answer)
{
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
        return false;
    answer.clear();
    char c = 0;
    while (recv(fd, &c, 1, 0) == 1) {
        if (c == '\n')
            return true;
        answer += c;
    }
    return false;
}

inline bool TraceHas(const std::string& path, const std::string& line)
{
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);)
        if (l == line)
            return true;
    return false;
}

// A private JACK dummy server at 48 kHz, named after the benchmark program and the suffix, with
// periods of that many frames; the programs spawned while it lives use it (the name it replaces
// comes back at its end).
struct JackServer {
    pid_t pid = -1;
    std::string previous;
    explicit JackServer(const std::string& suffix = std::string(), int period = 1024)
    {
        const std::string name = "hd-bench-" + std::to_string(getpid()) + suffix;
        if (const char* old = std::getenv("JACK_DEFAULT_SERVER"))
            previous = old;
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        pid = Spawn({"jackd", "-S", "-t", "5000", "-n", name, "-d", "dummy", "-r", "48000", "-p", std::to_string(period)});
        pid_t waiter = Spawn({"jack_wait", "-w", "-t", "10"});
        int status = 0;
        if (waiter > 0)
            waitpid(waiter, &status, 0);
    }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;
    ~JackServer()
    {
        // A server whose client was killed in its cycle may never end on SIGTERM.
        if (pid > 0) {
            kill(pid, SIGTERM);
            for (int i = 0; i < 30 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
                usleep(100000);
            if (kill(pid, 0) == 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
        if (previous.empty())
            unsetenv("JACK_DEFAULT_SERVER");
        else
            setenv("JACK_DEFAULT_SERVER", previous.c_str(), 1);
    }
};

// An X server of the benchmark's own (Xvfb, 24 bits deep). It takes a display number from a wide
// range, and another when that one is taken: left to choose, parallel servers all begin at 0.
// -nopn: a server that cannot listen on all of its sockets does not start. No display when Xvfb
// did not start.
struct XDisplay {
    pid_t pid = -1;
    std::string display;  // ":N"
    XDisplay(int width, int height)
    {
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        for (int attempt = 0; attempt < 10 && display.empty(); ++attempt) {
            const int number = 100 + int((unsigned(getpid()) * 7919u + unsigned(attempt) * 104729u) % 900u);
            int fds[2];
            if (pipe(fds) != 0)
                return;
            std::vector<std::string> args{"Xvfb", ":" + std::to_string(number), "-displayfd", std::to_string(fds[1]),
                                          "-screen", "0", screen, "-nolisten", "tcp", "-noreset", "-nopn"};
            std::vector<char*> argv = ArgvOf(args);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addclose(&actions, fds[0]);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
                pid = -1;
            posix_spawn_file_actions_destroy(&actions);
            close(fds[1]);
            // The number comes once the server listens, then a line end in a write of its own:
            // the pipe stays open until that came, or the server's second write would end it
            // (SIGPIPE). An end of file when it gave up.
            std::string said;
            char c = 0;
            while (pid > 0 && said.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n')
                said += c;
            close(fds[0]);
            if (c == '\n' && std::atoi(said.c_str()) == number)
                display = ":" + std::to_string(number);
            else
                Stop();
        }
    }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    ~XDisplay() { Stop(); }
    void Stop()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
};

// The program's surroundings under the benchmark folder, each name beginning with the prefix: its
// home and runtime folders (made), its trace (emptied), offscreen, on the shared JACK server. The
// runtime folder is returned in runtime; the trace's path is the result.
inline std::string PrepareProgram(const std::string& prefix, std::string& runtime);

// The one server every benchmark of the program shares.
inline JackServer& BenchJackServer()
{
    static JackServer server;
    return server;
}

inline std::string PrepareProgram(const std::string& prefix, std::string& runtime)
{
    BenchJackServer();
    const std::string home = BenchFilePath((prefix + "-home").c_str());
    runtime = BenchFilePath((prefix + "-run").c_str());
    const std::string trace = BenchFilePath((prefix + "-trace.txt").c_str());
    mkdir(home.c_str(), 0700);
    mkdir(runtime.c_str(), 0700);
    std::remove(trace.c_str());
    setenv("HEARTHDESK_HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("HEARTHDESK_TRACE", trace.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return trace;
}
