// songcmd --ksp and --ksp-text from outside: the result on standard output, the report on
// standard error and the exit status.
#include "support/CommandLine.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Starts the built tool as a separate process for each check, always on the same sample song.
// RunSongcmd builds the shell line and gathers both output streams and the status, and the tests
// compare these as exact text.
const std::string kTool = hd::test::BuildPath() + "/tools/songcmd/songcmd";
const std::string kSong = hd::test::DataPath() + "/sqp/full.sqp";

struct ToolRun {
    std::string out, err;
    int status;
};

ToolRun RunSongcmd(const std::string& args)
{
    // Tests run in parallel processes: each its own file.
    std::string errPath =
        (std::filesystem::temp_directory_path() / ("hd-ksp-songcmd-err-" + std::to_string(getpid()) + ".txt")).string();
    // The arguments go into the shell line unchanged, so callers put KSP text in single quotes.
    // Standard error goes through a file because RunCommandLine hands back only the output and the
    // status.
    auto [out, status] = RunCommandLine(kTool + " " + kSong + " " + args + " 2>" + errPath);
    ToolRun r{out, ReadWholeFile(errPath), status};
    std::filesystem::remove(errPath);
    return r;
}

TEST(KspSongCmd, PrintsTheResultOrTheReport)
{
    // An int has 16 bits: 70000 - 65536 = 4464. A printed number is followed by a blank, hence the
    // one before each line end.
    ToolRun ok = RunSongcmd("--ksp-text '(do (int x 70000) (message \"x is \" x) x)'");
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "4464 \n");
    EXPECT_EQ(ok.err, "message: x is 4464 \n");

    ToolRun bad = RunSongcmd("--ksp-text '(while 1)'");
    EXPECT_EQ(bad.status, 1);
    // The error result still goes to standard output; only the explanation goes to standard error.
    EXPECT_EQ(bad.out, "#ERROR#\n");
    EXPECT_EQ(bad.err, "KSP Error 003:\n  Wrong number of arguments\nwhile\n");

    // Menu commands count as disabled; boxes are printed and answered OK.
    ToolRun menu = RunSongcmd("--ksp-text '(do (pause \"sure?\") (Play))'");
    EXPECT_EQ(menu.status, 1);
    EXPECT_EQ(menu.err, "box: sure?\nKSP Error 024:\n  Command is disabled on the menu\nPlay\n");
}

TEST(KspSongCmd, ReadsAProgramFileAndWorksOnTheSong)
{
    std::string path =
        (std::filesystem::temp_directory_path() / ("hd-ksp-songcmd-" + std::to_string(getpid()) + ".ksp")).string();
    {
        // The block closes the stream, so the whole program is on disk before the tool reads it.
        std::ofstream f(path, std::ios::binary);
        f << "; sets Now\r\n(= Now 960)\r\n(beep)\r\n(format \"now \" Now \"tb \" TIMEBASE)\r\n";
    }
    ToolRun r = RunSongcmd("--ksp " + path);
    std::filesystem::remove(path);
    EXPECT_EQ(r.status, 0) << r.err;
    // Compares only the beginning, as the time base after it comes from the song. The first 960 is
    // the value of the assignment, and beep adds nothing before the formatted text.
    EXPECT_EQ(r.out.rfind("960 now 960 tb ", 0), 0u) << r.out;
    EXPECT_EQ(RunSongcmd("--ksp /nonexistent/program.ksp").status, 1);
}

}  // namespace
