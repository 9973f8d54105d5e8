// tools/staffdump from outside: its notation of real MIDI files agrees with python3-mido's reading
// of the same files (tests/data/notation/staffdump_check.py says what is compared), and it answers
// a wrong command line and a missing file. Skipped without python3-mido or the game tunes.
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const std::string kTool = hd::test::BuildPath(HD_STAFFDUMP);
const std::string kChecker = hd::test::DataPath() + "/notation/staffdump_check.py";
const char* kPython = "/usr/bin/python3";
const std::string kTunes = "/usr/share/planetblupi/music/";

// Exit status and output of a finished command; the status is -1 if it could not be started or did
// not exit normally.
struct RunResult {
    int status;
    std::string out;
};

// Runs the command through the shell and merges its error output into the captured text, so a
// usage message is found whichever stream the tool prints it on.
RunResult RunCommand(const std::string& command)
{
    RunResult r{-1, ""};
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    std::array<char, 4096> buf;
    size_t n;
    // Reads to the end of the output before pclose waits for the child, which could otherwise be
    // stuck or cut off with more output than the pipe holds.
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Checks for the interpreter first, then lets it import the module; exit status 0 is the proof.
bool HaveMido()
{
    return std::filesystem::exists(kPython) && RunCommand(std::string(kPython) + " -c 'import mido'").status == 0;
}

TEST(StaffDumpTool, AgreesWithMidoOnRealFiles)
{
    if (!HaveMido())
        GTEST_SKIP() << "python3-mido is not installed";
    TestHome home;
    const std::string written = home.File("mido-song.mid");
    // The checker writes this song itself, so one case runs even where the tunes are not
    // installed.
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + kChecker + " write " + written).status, 0);
    struct {
        std::string file;
        std::string options;
    } cases[] = {
        {written, "--drum-channel 10"},
        {kTunes + "music000.mid", ""},
        {kTunes + "music004.mid", "--drum-channel 10"},
        {kTunes + "music004.mid", "--resolution 3 --chan-voices 0"},
    };
    for (const auto& c : cases) {
        if (!std::filesystem::exists(c.file)) {
            std::printf("skipped %s: planetblupi-music-midi is not installed\n", c.file.c_str());
            continue;
        }
        RunResult r = RunCommand(std::string(kPython) + " " + kChecker + " " + kTool + " " + c.file + " " + c.options);
        EXPECT_EQ(r.status, 0) << c.file << " " << c.options << "\n" << r.out;
    }
}

TEST(StaffDumpTool, DrumTrackIsAPercussionStaff)
{
    if (!std::filesystem::exists(kTunes + "music004.mid"))
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    TestHome home;
    RunResult r = RunCommand(kTool + " --json --measures 1 --drum-channel 10 " + kTunes + "music004.mid");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("{\"track\": 3, \"clef\": 127, \"split\": 0"), std::string::npos) << r.out;
    // Without the drum channel option no track may have clef 127, which shows that the option
    // brings it about and not the file alone.
    RunResult plain = RunCommand(kTool + " --json --measures 1 " + kTunes + "music004.mid");
    EXPECT_EQ(plain.out.find("\"clef\": 127"), std::string::npos);
}

TEST(StaffDumpTool, WrongCommandLinesAndMissingFiles)
{
    TestHome home;
    // No file, values out of range, two files, an empty entry in a list, and an option without its
    // value. The status is 2 although the test never creates x.mid, so the arguments are judged
    // before the file is missed.
    const char* usage[] = {"", "--width 0 x.mid", "--resolution 4 x.mid", "--clef 3 x.mid", "a.mid b.mid",
                           "--fill 2 x.mid", "--tracks 1,,2 x.mid", "--first"};
    for (const char* args : usage) {
        RunResult r = RunCommand(kTool + " " + args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.out.find("usage: staffdump"), std::string::npos) << args;
    }
    RunResult missing = RunCommand(kTool + " " + home.File("none.mid"));
    EXPECT_EQ(missing.status, 1);
    // The option is well formed, so this is no usage error and ends with status 1, like the
    // missing file above.
    RunResult noTrack = RunCommand(kTool + " --tracks 99 " + home.File("none.mid"));
    EXPECT_EQ(noTrack.status, 1);
}

} // namespace
