// Starting a JACK server for the program (see JackServer.h).
#include "engine/core/JackServer.h"

#include "platform/sys/SysClock.h"
#include "platform/sys/SysThread.h"

#include <jack/jack.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Looks for a JACK server by opening a short-lived client and, when none answers, launches one as
// a child process and polls until it does. EnsureRunning probes, builds the command from
// ~/.jackdrc or a fallback, spawns it and leaves a watcher thread waiting on the child. The
// watcher and the caller share m_pid, positive while the child runs and -1 once it is reaped; the
// polling loop and Stop read it to learn of the child's end.
extern char** environ;

namespace {

// A count, not a flag: scopes may nest or overlap across threads, and printing resumes when the
// last one ends.
std::atomic<int> g_quiet{0};

void RouteJackMessage(const char* text)
{
    if (g_quiet.load(std::memory_order_relaxed) == 0)
        std::fprintf(stderr, "%s\n", text);
}

} // namespace

CJackQuietScope::CJackQuietScope()
{
    static const bool installed = [] {
        jack_set_error_function(RouteJackMessage);
        jack_set_info_function(RouteJackMessage);
        return true;
    }();
    (void)installed;
    g_quiet.fetch_add(1);
}

CJackQuietScope::~CJackQuietScope() { g_quiet.fetch_sub(1); }

jack_client_t* OpenJackClient(const char* name, jack_options_t options, jack_status_t* status)
{
    for (int attempt = 0;; ++attempt) {
        *status = jack_status_t(0);
        if (jack_client_t* client = jack_client_open(name, options, status))
            return client;
        // Waiting cures neither a missing server nor a taken name; other failures get three tries
        // in all, 100 ms apart.
        if ((*status & (JackServerFailed | JackNameNotUnique)) || attempt == 2)
            return nullptr;
        SleepMsec(100);
    }
}

namespace {

// A client that opens and closes at once: the only way to ask whether a server runs.
bool ServerAnswers()
{
    CJackQuietScope quiet;
    jack_status_t status;
    // JackNoStartServer keeps the library from launching a server itself. An exact name is refused
    // while another client holds it, so the second try lets the server pick a variant.
    jack_client_t* probe = OpenJackClient("hearthdesk_probe", jack_options_t(JackNoStartServer | JackUseExactName), &status);
    if (!probe)
        probe = OpenJackClient("hearthdesk_probe", JackNoStartServer, &status);
    if (!probe)
        return false;
    jack_client_close(probe);
    return true;
}

std::string ReadJackdrc()
{
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return {};
    // A missing file gives empty text, which JackStartCommand turns into its fallback command.
    std::ifstream in(std::string(home) + "/.jackdrc");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

bool IsJackServerRunning() { return ServerAnswers(); }

bool HasSoundCard()
{
    DIR* dir = opendir("/proc/asound");
    if (!dir)
        return false;
    bool found = false;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        // Digits must follow the prefix: "card0" counts, "cards" does not.
        if (name.size() > 4 && name.compare(0, 4, "card") == 0 && name.find_first_not_of("0123456789", 4) == std::string::npos)
            found = true;
    }
    closedir(dir);
    return found;
}

std::vector<std::string> JackStartCommand(const std::string& jackdrcText, const char* serverName, bool hasSoundCard)
{
    std::vector<std::string> words;
    std::istringstream lines(jackdrcText);
    std::string line;
    // Blank lines are passed over. Words split at whitespace alone, so quotes stay as ordinary
    // characters.
    while (words.empty() && std::getline(lines, line)) {
        std::istringstream in(line);
        for (std::string w; in >> w;)
            words.push_back(w);
    }
    const bool named = serverName && *serverName;
    if (words.empty()) {
        words = {"jackd"};
        if (named)
            words.insert(words.end(), {"-n", serverName});
        words.insert(words.end(), {"-d", hasSoundCard ? "alsa" : "dummy"});
        return words;
    }
    if (named) {
        bool hasName = false;
        for (const std::string& w : words) {
            if (w == "-d" || w.rfind("--driver", 0) == 0)
                break;  // what follows belongs to the backend
            if (w == "-n" || w.rfind("--name", 0) == 0)
                hasName = true;
        }
        // With serverName "studio", "jackd -R -d alsa" becomes "jackd -n studio -R -d alsa", ahead
        // of the backend's options.
        if (!hasName)
            words.insert(words.begin() + 1, {"-n", serverName});
    }
    return words;
}

CJackServerStarter::~CJackServerStarter() { Stop(); }

CJackServerStarter::EResult CJackServerStarter::EnsureRunning(int waitMsec)
{
    if (ServerAnswers())
        return kAlreadyRunning;
    // Any non-empty value forbids, even "0"; set but empty counts as unset.
    if (const char* forbid = std::getenv("JACK_NO_START_SERVER"); forbid && *forbid)
        return kForbidden;
    const std::vector<std::string> words = JackStartCommand(ReadJackdrc(), std::getenv("JACK_DEFAULT_SERVER"), HasSoundCard());
    m_commandText.clear();
    for (const std::string& w : words)
        m_commandText += (m_commandText.empty() ? "" : " ") + w;
    std::vector<char*> argv;
    // These pointers reach into words, which must stay unchanged until the spawn.
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    // The server's chatter goes nowhere; it is the user's own server once it runs.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return kFailed;
    // Stored before the watcher starts; otherwise the pid of a child that dies at once could
    // overwrite the watcher's -1.
    m_pid.store(pid);
    m_reaper = std::thread([this, pid] {
        SetCurrentThreadName("server watch");
        waitpid(pid, nullptr, 0);
        m_pid.store(-1);
    });
    // Only the sleeps are counted: 5000 allows 100 probes, whose own time comes on top.
    for (int waited = 0; waited < waitMsec; waited += 50) {
        if (m_pid.load() <= 0)
            return kFailed;  // it gave up (a busy device, a bad line in ~/.jackdrc)
        if (ServerAnswers())
            return kStarted;
        SleepMsec(50);
    }
    Stop();
    return kFailed;
}

void CJackServerStarter::Stop()
{
    const pid_t pid = m_pid.load();
    if (pid > 0) {
        kill(pid, SIGTERM);
        // The watcher's -1 ends this wait early.
        for (int i = 0; i < 200 && m_pid.load() > 0; ++i)
            SleepMsec(10);
        if (m_pid.load() > 0)
            kill(pid, SIGKILL);
    }
    // The watcher writes m_pid through this object, so it must finish first. It is still joinable
    // after the child died by itself, hence the place outside the pid test.
    if (m_reaper.joinable())
        m_reaper.join();
}
