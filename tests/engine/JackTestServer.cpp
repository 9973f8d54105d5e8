// The private JACK server and the peer client of the device-path tests (see JackTestServer.h).
#include "JackTestServer.h"

#include "platform/sys/SysClock.h"
#include "tests/support/JackRegistry.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace jacktest {
namespace {

// Runs a private jackd with the dummy backend and gives tests a JACK client that records and plays
// MIDI and audio at known frames. EnsureServer starts one shared server per process and names it
// in JACK_DEFAULT_SERVER, so it has to run before a PeerClient is made. StartServer forks and then
// probes until a client can connect, and StopServer ends and reaps the child. PeerClient shares
// preallocated buffers between the test's thread and JACK's process callback: the writer fills a
// slot, then publishes it with a release store that the reader acquires.
pid_t g_server = -1;
bool g_tried = false;
bool g_ok = false;
std::string g_why;

// Tries three fixed directories, not PATH, and takes the first executable found; path is left
// untouched when there is none.
bool FindJackd(std::string& path)
{
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/sbin"}) {
        std::string p = std::string(dir) + "/jackd";
        if (access(p.c_str(), X_OK) == 0) {
            path = p;
            return true;
        }
    }
    return false;
}

// Harmless when no server was started, since StopServer ignores ids of 0 and below; the reset to
// -1 makes a second call harmless too.
void StopOurServer()
{
    StopServer(g_server, false);
    g_server = -1;
}

class ServerEnvironment : public testing::Environment {
public:
    void TearDown() override { StopOurServer(); }
};
// GoogleTest takes ownership of the environment. Registering it during static initialization puts
// it in place before the tests run, and its TearDown comes after the last of them.
[[maybe_unused]] testing::Environment* const g_env = testing::AddGlobalTestEnvironment(new ServerEnvironment);

}  // namespace

bool EnsureServer(std::string* why)
{
    if (g_tried) {
        if (why)
            *why = g_why;
        return g_ok;
    }
    // Set before the attempt, so that a failed start is remembered as well: later callers get the
    // stored reason at once instead of waiting through another start.
    g_tried = true;
    std::string jackd;
    if (!FindJackd(jackd)) {
        g_why = "jackd is not installed: the real device tests are skipped";
        if (why)
            *why = g_why;
        return false;
    }
    // Process 1234 gets the server name hdtest1234. The variables stay set after this call,
    // because clients opened without a server name find the server through them.
    std::string name = "hdtest" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);

    g_server = StartServer(name, &g_why);
    g_ok = g_server > 0;
    if (why)
        *why = g_why;
    // A jackd that is installed but does not come up counts as a test failure, while a failed fork
    // only makes callers skip. The text compared here must stay the same as the one StartServer
    // writes.
    if (!g_ok && g_why != "jackd could not be started")
        ADD_FAILURE() << g_why;
    return g_ok;
}

// Returns only after a probe client has connected. The caller owns the returned process id and
// must hand it to StopServer, which also reaps the child.
int StartServer(const std::string& name, std::string* why, bool synchronous, const std::string& log)
{
    std::string jackd;
    if (!FindJackd(jackd)) {
        if (why)
            *why = "jackd is not installed: the real device tests are skipped";
        return -1;
    }
    // The server dies with this process, even when a test crashes before the clean-up.
    std::string rate = std::to_string(Rate), period = std::to_string(Period);
    // Synchronous mode with a long client timeout: a test machine under load makes cycles late,
    // never lost, so frame checks stay exact.
    std::vector<const char*> argv = {jackd.c_str(), "-S", "-t", "5000", "-n", name.c_str(), "-d", "dummy",
                                     "-r", rate.c_str(), "-p", period.c_str(), nullptr};
    // Index 1 is the -S option, so the order at the head of argv matters here.
    if (!synchronous)
        argv.erase(argv.begin() + 1);
    // Servers killed by earlier runs may still hold registry slots.
    jackregistry::ReclaimStaleServers();
    pid_t parent = getpid();
    pid_t server = fork();
    if (server == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would come. The changed
        // parent id shows that case, and the child leaves by itself.
        if (getppid() != parent)
            _exit(1);
        // A named log is emptied first. If the open fails, the child keeps the output it
        // inherited.
        int output = log.empty() ? open("/dev/null", O_WRONLY) : open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output >= 0) {
            dup2(output, 1);
            dup2(output, 2);
        }
        execv(argv[0], const_cast<char* const*>(argv.data()));
        // Reached only when execv fails. _exit skips the exit handlers and static destructors
        // copied from the test process, and the probe loop below then sees that the child has
        // ended.
        _exit(127);
    }
    if (server < 0) {
        if (why)
            *why = "jackd could not be started";
        return -1;
    }
    // Ready once a client can connect; the failed attempts before that need not be shown.
    const char* old = getenv("JACK_DEFAULT_SERVER");
    // Copied, because the setenv below may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    jack_set_error_function([](const char*) {});
    bool up = false;
    // Up to 500 tries with 20 ms between them, so about 10 seconds of sleeping before giving up.
    for (int i = 0; i < 500 && !up; ++i) {
        jack_status_t st;
        if (jack_client_t* c = jack_client_open(UniqueName("hdprobe").c_str(), JackNoStartServer, &st)) {
            jack_client_close(c);
            up = true;
            break;
        }
        // The child has ended and is reaped by this call. Setting -1 keeps the clean-up below from
        // signalling an id the system may have given to another process.
        if (waitpid(server, nullptr, WNOHANG) == server) {
            server = -1;
            break;
        }
        SleepMsec(20);
    }
    jack_set_error_function([](const char* m) { std::fprintf(stderr, "%s\n", m); });
    // Puts back the server name that was there before, so that starting a further server does not
    // draw later clients away from the shared one.
    if (old)
        setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
    if (up)
        return server;
    if (server > 0)
        StopServer(server, false);
    if (why)
        *why = "the private jackd did not come up";
    return -1;
}

void StopServer(int pid, bool kill9)
{
    // kill with 0 or -1 would signal a whole group of processes, not one server.
    if (pid <= 0)
        return;
    kill(pid, kill9 ? SIGKILL : SIGTERM);
    // Polls for up to 300 times 10 ms, about 3 seconds, before falling back to SIGKILL. That
    // signal cannot be caught, so the last wait may block.
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        SleepMsec(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The same base gives the same name within one process: "hdprobe" in process 1234 is always
// "hdprobe1234".
std::string UniqueName(const std::string& base) { return base + std::to_string(getpid()); }

// Both event buffers get their full size here, so the process callback never has to grow them. On
// failure m_client ends up null and IsOpen is false.
PeerClient::PeerClient(const std::string& name) : m_cap(65536), m_out(65536)
{
    // A server that has just started (beside others in parallel test processes) may refuse the
    // first client for a moment.
    jack_status_t st;
    for (int i = 0; i < 10 && !m_client; ++i) {
        m_client = jack_client_open(name.c_str(), JackNoStartServer, &st);
        if (!m_client)
            SleepMsec(50);
    }
    if (!m_client)
        return;
    m_capture = jack_port_register(m_client, "capture", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    m_source = jack_port_register(m_client, "source", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    // Ports and callbacks must be in place before jack_activate, since OnProcess may run from then
    // on and uses both ports.
    jack_set_process_callback(m_client, &PeerClient::OnProcess, this);
    jack_set_xrun_callback(m_client, [](void* arg) {
        static_cast<PeerClient*>(arg)->m_xruns.fetch_add(1);
        return 0;
    }, this);
    if (!m_capture || !m_source || jack_activate(m_client) != 0) {
        jack_client_close(m_client);
        m_client = nullptr;
    }
}

PeerClient::~PeerClient()
{
    if (m_client) {
        // Stops the callback before the buffers it uses are destroyed.
        jack_deactivate(m_client);
        jack_client_close(m_client);
    }
}

// Works once per client: after a success, further calls return false. The limit of 16 is the fixed
// size of m_sources.
bool PeerClient::OpenAudio(int captures, int sources, size_t frames)
{
    if (!m_client || m_audioReady.load() || sources > 16)
        return false;
    for (int i = 0; i < captures; ++i) {
        jack_port_t* p = jack_port_register(m_client, ("audio_capture_" + std::to_string(i + 1)).c_str(),
                                            JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (!p)
            return false;
        m_audioCap.push_back(p);
        m_audioCapBuf.emplace_back(frames, 0.0f);
    }
    for (int i = 0; i < sources; ++i) {
        jack_port_t* p = jack_port_register(m_client, ("audio_source_" + std::to_string(i + 1)).c_str(),
                                            JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (!p)
            return false;
        m_audioSrc.push_back(p);
    }
    // Publishes the port and buffer vectors to OnProcess, which ignores them until it sees this
    // flag. They must not change size afterwards.
    m_audioReady.store(1, std::memory_order_release);
    return true;
}

std::string PeerClient::AudioCaptureName(int i) const
{
    return i >= 0 && i < static_cast<int>(m_audioCap.size()) ? jack_port_name(m_audioCap[static_cast<size_t>(i)]) : "";
}

std::string PeerClient::AudioSourceName(int i) const
{
    return i >= 0 && i < static_cast<int>(m_audioSrc.size()) ? jack_port_name(m_audioSrc[static_cast<size_t>(i)]) : "";
}

std::vector<float> PeerClient::AudioCaptured(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_audioCapBuf.size()))
        return {};
    // The callback writes the samples before it raises this count, so the first n are complete.
    // The count is capped at the buffer length.
    const int64_t n = m_audioCount.load(std::memory_order_acquire);
    return std::vector<float>(m_audioCapBuf[static_cast<size_t>(i)].begin(), m_audioCapBuf[static_cast<size_t>(i)].begin() + n);
}

void PeerClient::SetAudioSource(int i, int64_t frame, std::vector<float> samples)
{
    if (i < 0 || i >= static_cast<int>(m_audioSrc.size()))
        return;
    // Earlier signals are kept, because the callback may still be reading one while the pointer is
    // swapped.
    m_sourceOwned.push_back(std::make_unique<AudioSource>(AudioSource{frame, std::move(samples)}));
    m_sources[static_cast<size_t>(i)].store(m_sourceOwned.back().get(), std::memory_order_release);
}

std::string PeerClient::CaptureName() const { return m_capture ? jack_port_name(m_capture) : ""; }
std::string PeerClient::SourceName() const { return m_source ? jack_port_name(m_source) : ""; }

std::vector<PeerClient::Event> PeerClient::Captured() const
{
    size_t n = m_capCount.load(std::memory_order_acquire);
    return std::vector<Event>(m_cap.begin(), m_cap.begin() + static_cast<long>(n));
}

// Messages go out in the order of the calls, so frames must not decrease: a later frame at the
// head of the queue holds back those behind it. Slots are not reused, which allows 65536 messages
// per client. Call it from one thread at a time.
bool PeerClient::Schedule(int64_t frame, const std::vector<uint8_t>& bytes)
{
    size_t w = m_outWrite.load(std::memory_order_relaxed);
    if (w >= m_out.size() || bytes.empty())
        return false;
    Event& e = m_out[w];
    e.frame = frame;
    e.size = static_cast<uint32_t>(bytes.size());
    if (bytes.size() > 8)
        e.longBytes = bytes;
    else
        std::memcpy(e.bytes, bytes.data(), bytes.size());
    m_outWrite.store(w + 1, std::memory_order_release);
    return true;
}

int64_t PeerClient::FrameNow() const { return m_client ? jack_frame_time(m_client) : 0; }

bool PeerClient::WaitCaptured(size_t count, int msec) const
{
    for (int i = 0; i < msec; ++i) {
        if (CapturedCount() >= count)
            return true;
        SleepMsec(1);
    }
    // A last look after the final sleep; with msec 0 it is the only one.
    return CapturedCount() >= count;
}

// Runs on JACK's real-time thread, so it takes no locks and allocates nothing.
int PeerClient::OnProcess(jack_nframes_t n, void* arg)
{
    auto* self = static_cast<PeerClient*>(arg);
    int64_t start = jack_last_frame_time(self->m_client);
    const int64_t heard = static_cast<int64_t>(jack_get_time());
    void* in = jack_port_get_buffer(self->m_capture, n);
    uint32_t count = jack_midi_get_event_count(in);
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t ev;
        size_t c = self->m_capCount.load(std::memory_order_relaxed);
        // Once the buffer is full, further events are dropped.
        if (jack_midi_event_get(&ev, in, i) != 0 || c >= self->m_cap.size())
            continue;
        Event& e = self->m_cap[c];
        e.frame = start + ev.time;
        e.usecs = heard;
        // A message of 12 bytes is kept as its first 8, with size 8 and wholeSize 12.
        e.size = static_cast<uint32_t>(std::min<size_t>(ev.size, 8));
        e.wholeSize = static_cast<uint32_t>(ev.size);
        std::memcpy(e.bytes, ev.buffer, e.size);
        self->m_capCount.store(c + 1, std::memory_order_release);
    }
    void* out = jack_port_get_buffer(self->m_source, n);
    // JACK wants the MIDI output buffer cleared in each cycle before events are written.
    jack_midi_clear_buffer(out);
    size_t w = self->m_outWrite.load(std::memory_order_acquire);
    while (self->m_outRead < w) {
        const Event& e = self->m_out[self->m_outRead];
        // With start 1024 and 256 frames, an event at 1100 goes out at offset 76 and one at 1280
        // waits for the next cycle. One at 1000 is late and goes out at offset 0.
        if (e.frame >= start + n)
            break;
        int64_t off = std::max<int64_t>(e.frame - start, 0);
        jack_midi_event_write(out, static_cast<jack_nframes_t>(off), e.size > 8 ? e.longBytes.data() : e.bytes, e.size);
        ++self->m_outRead;
    }
    if (self->m_audioReady.load(std::memory_order_acquire)) {
        int64_t from = self->m_audioFrom.load(std::memory_order_relaxed);
        // The first cycle with audio fixes frame 0 of the recordings; -1 means none has run yet.
        if (from < 0) {
            from = start;
            self->m_audioFrom.store(from, std::memory_order_release);
        }
        // Positions come from the frame clock, not from a running count, so frames of a missed
        // cycle stay at 0.0 and later samples keep their true place.
        const int64_t at = start - from;
        for (size_t i = 0; i < self->m_audioCap.size(); ++i) {
            auto* buf = static_cast<const float*>(jack_port_get_buffer(self->m_audioCap[i], n));
            auto& dst = self->m_audioCapBuf[i];
            for (jack_nframes_t f = 0; f < n && at + f < static_cast<int64_t>(dst.size()); ++f)
                dst[static_cast<size_t>(at + f)] = buf[f];
        }
        self->m_audioCount.store(std::min<int64_t>(at + n, static_cast<int64_t>(self->m_audioCapBuf.empty() ? 0 : self->m_audioCapBuf[0].size())),
                                 std::memory_order_release);
        for (size_t i = 0; i < self->m_audioSrc.size(); ++i) {
            auto* buf = static_cast<float*>(jack_port_get_buffer(self->m_audioSrc[i], n));
            const AudioSource* src = self->m_sources[i].load(std::memory_order_acquire);
            for (jack_nframes_t f = 0; f < n; ++f) {
                // For a signal set at frame 2000 and a cycle starting at 1920, f = 80 plays sample
                // 0. Indexes before the signal or past its end give silence.
                const int64_t k = src ? start + f - src->frame : -1;
                buf[f] = k >= 0 && k < static_cast<int64_t>(src->samples.size()) ? src->samples[static_cast<size_t>(k)] : 0.0f;
            }
        }
    }
    // Stored last, so whoever reads this frame through FrameDone also sees what the cycle
    // captured.
    self->m_frameDone.store(start + n, std::memory_order_release);
    return 0;
}

}  // namespace jacktest
