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

inline pid_t Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv = ArgvOf(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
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

// A private JACK dummy server, named after the benchmark program and the suffix; the programs
// spawned while it lives use it (the name it replaces comes back at its end).
struct JackServer {
    pid_t pid = -1;
    std::string previous;
    explicit JackServer(const std::string& suffix = std::string())
    {
        const std::string name = "hd-bench-" + std::to_string(getpid()) + suffix;
        if (const char* old = std::getenv("JACK_DEFAULT_SERVER"))
            previous = old;
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        pid = Spawn({"jackd", "-S", "-t", "5000", "-n", name, "-d", "dummy", "-r", "48000", "-p", "1024"});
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
