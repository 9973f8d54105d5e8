// The instdef tool from outside: listing, names, pitches and a byte-exact write-back.
#include "InstrumentsFixture.h"
#include "support/CommandLine.h"
#include "support/TestPaths.h"

#include <cstdio>
#include <string>

namespace {

const std::string kTool = hd::test::BuildPath() + "/tools/instdef/instdef";
const std::string kSource = hd::test::SourcePath();
const std::string kMaster = kSource + "/resources/share/MASTER.INS";

// Output and exit status of the tool with the given arguments (quoted by the caller).
std::pair<std::string, int> RunTool(const std::string& args)
{
    return RunCommandLine(kTool + " " + args + " 2>/dev/null");
}

} // namespace

TEST(InstDefTool, AnswersFromTheCommandLine)
{
    struct Case { std::string args; std::string out; int status; };
    const Case cases[] = {
        {"list '" + kMaster + "'", "General MIDI\nGeneral MIDI Drums\n", 0},
        {"pitch 61 --key 2", "C#5\n", 0},
        {"pitch 60 --base-octave -1", "C 4\n", 0},
        {"pitch 140", "???\n", 1},
        {"parse 'Db5'", "61 spelling 0\n", 0},
        {"parse 'F#?' --any-octave", "134 spelling 0\n", 0},
        {"parse 'H 4'", "-1\n", 1},
        {"keysig -1", "1 Flat (F)\n", 0},
        {"list /nonexistent/file.ins", "", 1},
        {"frobnicate x", "", 2},
    };
    for (const Case& c : cases) {
        auto [out, status] = RunTool(c.args);
        EXPECT_EQ(out, c.out) << c.args;
        EXPECT_EQ(status, c.status) << c.args;
    }
    auto [names, status] = RunTool("names '" + kMaster + "' note 'General MIDI Drums'");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(names.substr(0, 34), "35=Acoustic Bass Drum\n36=Bass Drum");
}

TEST(InstDefTool, WritesTheMasterFileBackByteForByte)
{
    TempDir dir;
    std::string out = dir.File("copy.ins");
    EXPECT_EQ(RunTool("write '" + kMaster + "' '" + out + "'").second, 0);
    EXPECT_EQ(Slurp(out), Slurp(kMaster));
}

// The file the instrument definitions editor writes in its scripted session (kept byte for byte by
// that session's test) stays readable and writable by the tool.
TEST(InstDefTool, ReadsAndWritesBackTheEditorsFile)
{
    const std::string edited = hd::test::DataPath() + "/instruments/EditorSession.ins";
    auto [list, status] = RunTool("list '" + edited + "'");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(list, "General MIDI\nGeneral MIDI Drums\nAardvark Synth\n");
    auto [names, namesStatus] = RunTool("names '" + edited + "' patch 'Pads'");
    EXPECT_EQ(namesStatus, 0);
    EXPECT_EQ(names, "7=Warm Pad\n8=Glass Pad\n");
    TempDir dir;
    std::string out = dir.File("copy.ins");
    EXPECT_EQ(RunTool("write '" + edited + "' '" + out + "'").second, 0);
    EXPECT_EQ(Slurp(out), Slurp(edited));
}
