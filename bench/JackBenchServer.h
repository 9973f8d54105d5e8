// A private `jackd -d dummy` for the benchmarks that play through JACK; stopped when the
// benchmark that started it ends.
#pragma once

#include "platform/sys/SysClock.h"
#include "tests/support/JackRegistry.h"

#include <jack/jack.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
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

}  // namespace benchjack
