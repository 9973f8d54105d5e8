// A private `jackd -d dummy` for the benchmarks that play through JACK, stopped when the
// benchmark that started it ends; and a client that sends controller messages at a steady rate.
#pragma once

#include "platform/sys/SysClock.h"
#include "tests/support/JackRegistry.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace benchjack {

constexpr uint32_t kRate = 48000, kPeriod = 256;

struct PrivateServer {
    pid_t pid = -1;
    uint32_t period = kPeriod;
    bool Start()
    {
        std::string name = "hdbench" + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        if (access("/usr/bin/jackd", X_OK) != 0)
            return false;
        jackregistry::ReclaimStaleServers();
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        std::string rate = std::to_string(kRate), frames = std::to_string(period);
        const char* argv[] = {"/usr/bin/jackd", "-S", "-t", "5000", "-n", name.c_str(), "-d", "dummy",
                              "-r", rate.c_str(), "-p", frames.c_str(), nullptr};
        int rc = posix_spawn(&pid, argv[0], &fa, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0)
            return false;
        jack_set_error_function([](const char*) {});
        for (int i = 0; i < 500; ++i) {
            jack_status_t st;
            if (jack_client_t* c = jack_client_open("hdbenchprobe", JackNoStartServer, &st)) {
                jack_client_close(c);
                return true;
            }
            SleepMsec(20);
        }
        return false;
    }
    ~PrivateServer()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

// A client's output port that sends controller 7 on channel 1 with value k & 127 as message k.
// Sends message k at frame k * rate / perSecond from its first cycle on, noting when the cycle
// that sent it ran (microseconds of JACK's clock).
struct CcSender {
    jack_client_t* client = nullptr;
    jack_port_t* out = nullptr;
    int perSecond = 1000;
    int64_t total = 0;
    std::vector<int64_t> sentAt;
    std::atomic<int64_t> sent{0};
    int64_t firstFrame = -1;
    std::atomic<int> xruns{0};
    std::atomic<bool> running{false};

    static int Process(jack_nframes_t n, void* arg)
    {
        auto* self = static_cast<CcSender*>(arg);
        void* buffer = jack_port_get_buffer(self->out, n);
        jack_midi_clear_buffer(buffer);
        if (!self->running.load(std::memory_order_acquire))
            return 0;
        const jack_nframes_t start = jack_last_frame_time(self->client);
        // Injected when this cycle ran: the dummy server runs a cycle ahead of its frames' times.
        const auto now = static_cast<int64_t>(jack_get_time());
        if (self->firstFrame < 0)
            self->firstFrame = start;
        int64_t k = self->sent.load(std::memory_order_relaxed);
        for (; k < self->total; ++k) {
            const int64_t due = self->firstFrame + k * kRate / self->perSecond;
            if (due >= static_cast<int64_t>(start) + n)
                break;
            const auto offset = static_cast<jack_nframes_t>(std::max<int64_t>(0, due - start));
            const jack_midi_data_t bytes[3] = {0xB0, 7, static_cast<jack_midi_data_t>(k & 127)};
            if (jack_midi_event_write(buffer, offset, bytes, 3) != 0)
                break;
            self->sentAt[static_cast<size_t>(k)] = now;
        }
        self->sent.store(k, std::memory_order_release);
        return 0;
    }
};

}  // namespace benchjack
