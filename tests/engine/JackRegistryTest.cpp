// A private server killed outright must not keep its slot in JACK's server registry.
#include "platform/sys/SysClock.h"
#include "tests/support/JackRegistry.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

bool Registered(const std::string& name)
{
    std::ifstream in(jackregistry::kPath, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.find(":" + name + ":") != std::string::npos;
}

} // namespace

TEST(JackRegistry, AServerKilledOutrightLeavesNoSlotBehind)
{
    if (access("/usr/bin/jackd", X_OK) != 0)
        GTEST_SKIP() << "jackd is not installed";
    jackregistry::ReclaimStaleServers();
    const std::string name = "hdkilled" + std::to_string(getpid());
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"/usr/bin/jackd", "-S", "-n", name.c_str(), "-d", "dummy", nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, const_cast<char* const*>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    bool up = false;
    for (int i = 0; i < 500 && !up; ++i) {
        up = Registered(name);
        if (!up)
            SleepMsec(20);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(up) << "jackd did not register";
    EXPECT_TRUE(Registered(name)) << "a killed server keeps its slot until reclaimed";
    // A test starting its own server at the same time may reclaim the slot first: what counts is
    // that it is gone.
    jackregistry::ReclaimStaleServers();
    EXPECT_FALSE(Registered(name));
}
