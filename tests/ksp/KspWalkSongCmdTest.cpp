// forEachEvent programs run through songcmd --ksp on real MIDI files, checked by python3-mido:
// the same rule applied to the song saved untouched gives the song saved after the program.
#include "support/CommandLine.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kSongcmd = hd::test::BuildPath() + "/tools/songcmd/songcmd";
const std::string kMido = "/usr/bin/python3 " + hd::test::SourcePath("tests/ksp/ksp_walk_mido.py");
const std::string kBlupi = "/usr/share/planetblupi/music/";

class KspWalkSongCmd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kBlupi + "music000.mid"))
            GTEST_SKIP() << "the planetblupi-music-midi files are not installed";
        dir = fs::temp_directory_path() / ("hd-ksp-walk-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        if (!dir.empty())
            fs::remove_all(dir);
    }
    std::string File(const std::string& name) const { return (dir / name).string(); }
    // songcmd on the file with the options; the standard output, the error output in err.
    std::pair<std::string, int> Songcmd(const std::string& in, const std::string& options, std::string* err = nullptr)
    {
        auto r = RunCommandLine(kSongcmd + " " + in + " " + options + " 2>" + File("err.txt"));
        if (err)
            *err = ReadWholeFile(File("err.txt"));
        return r;
    }
    std::string Program(const std::string& text)
    {
        std::ofstream(File("p.ksp"), std::ios::binary) << text;
        return File("p.ksp");
    }

    fs::path dir;
};

struct RuleCase {
    const char* file;
    const char* rule;
    const char* body;
};

TEST_F(KspWalkSongCmd, EveryEventRuleEqualsMidoOnTheSavedSong)
{
    const RuleCase cases[] = {
        {"music000.mid", "transpose", "(if (&& (== Event.Kind NOTE) (<= Note.Key 115)) (+= Note.Key 12))"},
        {"music005.mid", "velocity", "(if (== Event.Kind NOTE) (= Note.Vel (+ 1 (% (+ (* Note.Key 7) Event.Time) 127))))"},
        {"music002.mid", "delete40", "(if (&& (== Event.Kind NOTE) (< Note.Vel 40)) (delete))"},
        // Inserted controllers are not visited: one per note, not an endless walk.
        {"music004.mid", "sustain", "(if (== Event.Kind NOTE) (insert (+ Event.Time Note.Dur) Event.Chan CONTROL 64 0))"},
    };
    for (const RuleCase& c : cases) {
        std::string in = kBlupi + c.file;
        std::string err;
        // The untouched song is saved by the same start of the tool, before the program runs:
        // starting a tool built with the sanitizers costs far more than a save.
        auto [out, status] = Songcmd(in, "--save " + File("before.mid") + " --select all --ksp " +
                                             Program(std::string("(beep)\n") + c.body + "\n(beep)\n") +
                                             " --history --save " + File("after.mid"),
                                     &err);
        ASSERT_EQ(status, 0) << c.rule << ": " << err;
        EXPECT_EQ(out, "NILNIL\n* KSP (forEachEvent)\n  <start>\n") << c.rule;
        auto [check, ok] = RunCommandLine(kMido + " " + c.rule + " " + File("before.mid") + " " + File("after.mid") + " 2>&1");
        EXPECT_EQ(ok, 0) << c.rule << ": " << check;
        EXPECT_EQ(check.rfind("equal ", 0), 0u) << c.rule << ": " << check;
    }
}

TEST_F(KspWalkSongCmd, TheThreeFormsCountTheSelectedNotes)
{
    std::string in = kBlupi + "music003.mid";
    auto [out, status] = Songcmd(in, "--save " + File("before.mid") + " --select all:1920-7679 --ksp " +
                                         Program("(long n 0)\n(if (== Event.Kind NOTE) (++ n))\nn\n"));
    EXPECT_EQ(status, 0);
    auto [expected, ok] = RunCommandLine(kMido + " count " + File("before.mid") + " 1920 7679");
    ASSERT_EQ(ok, 0);
    expected.pop_back();
    EXPECT_EQ(out, "0 " + expected + " \n");
}

}  // namespace
