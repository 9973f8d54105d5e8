// The program-data folder rules and where shipped files are found.
#include "platform/sys/AppPaths.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Checks path lookups against temporary folders selected through environment variables. The first
// test looks a file up before and after creating it, then tries names that must be refused. The
// second clears the override so that XDG_CONFIG_HOME decides the folder.
TEST(AppPaths, ProgramDataFolderAndShippedFiles)
{
    TestHome testHome("data");
    fs::path home = fs::path(testHome.Path()).parent_path();

    EXPECT_EQ(GetProgramDataDir(), (home / "data").string());
    EXPECT_TRUE(fs::is_directory(home / "data"));

    // Not present anywhere: the user path where a write would go.
    EXPECT_EQ(FindDataFile("NOSUCH.INI"), (home / "data" / "NOSUCH.INI").string());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // lookup.
    std::ofstream(home / "data" / "RODOVI.INI") << "[Options]\n";
    EXPECT_EQ(FindDataFile("RODOVI.INI"), (home / "data" / "RODOVI.INI").string());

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
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/hd-xdg-XXXXXX";
    fs::path xdg = mkdtemp(tmpl);
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    EXPECT_EQ(GetProgramDataDir(), (xdg / "hearthdesk").string());
    unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(xdg);
}
