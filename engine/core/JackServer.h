// Starting a JACK server for the program when none runs, as a JACK client may: the command of the
// user's ~/.jackdrc, else the ALSA backend when the machine has a sound card, else the dummy
// backend. The variables JACK clients honour are honoured: JACK_NO_START_SERVER forbids the start,
// JACK_DEFAULT_SERVER names the server. A server we started is stopped at exit; one that was
// already running is never touched.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// While one of these lives, JACK's own messages are dropped: asking for a server that may not be
// there costs half a dozen lines of the library's each time, and the program says once in its own
// words what it found. Otherwise they go to standard error as the library prints them.
class CJackQuietScope {
public:
    CJackQuietScope();
    ~CJackQuietScope();
    CJackQuietScope(const CJackQuietScope&) = delete;
    CJackQuietScope& operator=(const CJackQuietScope&) = delete;
};

// jack_client_open, tried twice more when the server answered but failed the opening (a busy
// machine can make it miss its own timeouts); a server that is not there is not waited for.
jack_client_t* OpenJackClient(const char* name, jack_options_t options, jack_status_t* status);

// True when a server of the default name (JACK_DEFAULT_SERVER, else "default") answers.
bool IsJackServerRunning();

// The command a start runs: the first line of the jackdrc text when it has one (with "-n NAME"
// after the program when serverName is set and the line names none), else jackd on ALSA or on
// the dummy backend. serverName null or empty: the default server.
std::vector<std::string> JackStartCommand(const std::string& jackdrcText, const char* serverName, bool hasSoundCard);
// True when /proc/asound lists a card.
bool HasSoundCard();

class CJackServerStarter {
public:
    enum EResult {
        kAlreadyRunning,  // a server was there: nothing started
        kStarted,         // our server answers now
        kForbidden,       // JACK_NO_START_SERVER is set
        kFailed,          // the command did not bring a server up
    };

    CJackServerStarter() = default;
    // Stops the server when this object started it.
    ~CJackServerStarter();
    CJackServerStarter(const CJackServerStarter&) = delete;
    CJackServerStarter& operator=(const CJackServerStarter&) = delete;

    // Starts a server when none runs; waits up to waitMsec for it to answer.
    EResult EnsureRunning(int waitMsec = 5000);
    // The command run by the last start (its words joined by blanks); empty when none ran.
    const std::string& GetCommandText() const { return m_commandText; }
    // True while a server this object started still runs.
    bool StartedServer() const { return m_pid.load() > 0; }
    // Stops a server this object started (terminate, then kill after two seconds).
    void Stop();

private:
    // A server that dies on its own is reaped at once, so that its name is free for the next.
    std::atomic<int> m_pid{-1};
    std::thread m_reaper;
    std::string m_commandText;
};
