// Events, clocks and the program-data folder rules.
#include "platform/sys/AppPaths.h"
#include "platform/sys/SysClock.h"
#include "platform/sys/SysEvent.h"
#include "platform/sys/SysThread.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Checks event signalling within and across threads, elapsed time around a sleep, and data paths
// chosen by the environment. The path tests change process-wide variables, so each holds a
// TestHome for its whole body. With auto reset, a successful wait takes the signal, so the next
// one times out.
TEST(SysEvent, AutoResetIsConsumedByOneWait)
{
    CSysEvent e;
    EXPECT_FALSE(e.Wait(0));
    e.Set();
    e.Set(); // a second set of a signalled event is not counted
    EXPECT_TRUE(e.Wait(0));
    EXPECT_FALSE(e.Wait(10));
}

TEST(SysEvent, ManualResetStaysSetUntilReset)
{
    CSysEvent e(true);
    e.Set();
    EXPECT_TRUE(e.Wait(0));
    EXPECT_TRUE(e.Wait(0));
    e.Reset();
    EXPECT_FALSE(e.Wait(0));
}

TEST(SysEvent, WakesAWaiterOnAnotherThread)
{
    CSysEvent e;
    std::atomic<bool> woke{false};
    CSysThread t;
    ASSERT_TRUE(t.Start([&] { woke = e.Wait(5000); }));
    // Gives the thread time to block first; if it starts late, the event is still set and its wait
    // succeeds.
    SleepMsec(20);
    e.Set();
    // The lambda holds e and woke by reference, so the thread must end before woke is checked and
    // both are destroyed.
    t.Join();
    EXPECT_TRUE(woke);
}

TEST(SysClock, MillisecondsFollowThePreciseCounter)
{
    uint32_t a = GetMsecTime();
    SleepMsec(30);
    uint32_t d = GetMsecTime() - a;
    // Allows one millisecond less than the 30 requested.
    EXPECT_GE(d, 29u);
    EXPECT_LT(d, 2000u);
}

TEST(AppPaths, ProgramDataFolderAndShippedFiles)
{
    TestHome testHome("data");
    fs::path home = fs::path(testHome.Path()).parent_path();

    EXPECT_EQ(GetProgramDataDir(), (home / "data").string());
    EXPECT_TRUE(fs::is_directory(home / "data"));

    // Not present anywhere: the user path where a write would go.
    EXPECT_EQ(FindDataFile("NOSUCH.INI"), (home / "data" / "NOSUCH.INI").string());
    std::ofstream(home / "data" / "RODOVI.INI") << "[Options]\n";
    EXPECT_EQ(FindDataFile("RODOVI.INI"), (home / "data" / "RODOVI.INI").string());

    // A refused name gives an empty path, even for "../x", which would otherwise lead out of the
    // data folder.
    for (const char* bad : {"", ".", "..", "../x", "a/b", "/etc/passwd"}) {
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
        EXPECT_EQ(FindDataFile(bad), "") << bad;
        EXPECT_EQ(GetUserDataPath(bad), "") << bad;
    }
}

TEST(AppPaths, XdgConfigHomeIsUsedWithoutOverride)
{
    TestHome restored;  // puts $HEARTHDESK_HOME back afterwards
    unsetenv("HEARTHDESK_HOME");
    char tmpl[] = "/tmp/hd-xdg-XXXXXX";
    fs::path xdg = mkdtemp(tmpl);
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    EXPECT_EQ(GetProgramDataDir(), (xdg / "hearthdesk").string());
    unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(xdg);
}
