// The transforms, track and insert commands through songcmd on a real MIDI file, read back by an
// outside reader (python3-mido).
#include <gtest/gtest.h>

#include "support/CommandLine.h"
#include "support/TestPaths.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

const std::string kTool = hd::test::BuildPath() + "/tools/songcmd/songcmd";
const std::string kMido = hd::test::DataPath() + "/smf/mido_reference.py";

// Error output is merged into the returned text, so the tests can look for the wording of a
// refusal as well as the exit status.
std::pair<std::string, int> Shell(const std::string& command)
{
    return RunCommandLine(command + " 2>&1");
}

// What mido makes of a file: its length in seconds, then the absolute tick of every note-on.
const char* kReader = R"(import sys, mido
m = mido.MidiFile(sys.argv[1])
print(m.length)
ticks = []
for t in m.tracks:
    a = 0
    for msg in t:
        a += msg.time
        if msg.type == 'note_on' and msg.velocity > 0:
            ticks.append(a)
print(sorted(ticks))
print(max(sum(msg.time for msg in t) for t in m.tracks))
)";

// Gives each test its own temporary directory with freshly made MIDI files and the reader script,
// and removes it afterwards.
class SongCmdTransformsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/hd-songcmd-tf-XXXXXX";
        dir = mkdtemp(tmpl);
        std::string make = "/usr/bin/python3 " + kMido + " make " + dir.string() + " >/dev/null 2>&1";
        // Without a usable mido the tests are skipped, not failed. The directory is still removed,
        // because TearDown also runs after a skip in SetUp.
        if (std::system(make.c_str()) != 0 || !std::filesystem::exists(dir / "f0_channels.mid"))
            GTEST_SKIP() << "python3-mido is not available";
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before Python runs it.
        std::ofstream(dir / "reader.py") << kReader;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string File(const std::string& name) const { return (dir / name).string(); }
    std::pair<std::string, int> Tool(const std::string& args) { return Shell(kTool + " " + args); }
    // Length in seconds, note-on ticks and last tick of a file.
    void Read(const std::string& path, double& seconds, std::string& ticks, long& last)
    {
        auto [out, status] = Shell("/usr/bin/python3 " + File("reader.py") + " " + path);
        ASSERT_EQ(status, 0) << out;
        std::istringstream in(out);
        in >> seconds;
        // Reading the number leaves its newline behind; without this, getline would return an
        // empty string instead of the tick list.
        in.ignore();
        std::getline(in, ticks);
        in >> last;
    }

    std::filesystem::path dir;
};

} // namespace

TEST_F(SongCmdTransformsTest, FitToTimeByTheTempoMapHalvesTheSecondsAndKeepsTheTicks)
{
    const std::string midi = File("f0_channels.mid");
    // The file is saved once without edits, so that both sides of the later comparison were
    // written by the tool.
    ASSERT_EQ(Tool(midi + " --save " + File("plain.mid")).second, 0);
    double seconds, fitted;
    std::string ticks, fittedTicks;
    long last, fittedLast;
    Read(File("plain.mid"), seconds, ticks, last);
    ASSERT_GT(last, 0);
    // Rounded down to an even tick so that end / 2 is exactly half: a last tick of 1921 gives 1920
    // and a target of 960.
    const long end = last - last % 2;
    auto [out, status] = Tool(midi + " --select all:0-" + std::to_string(end) + " --do EditFitToTime40:" +
                              std::to_string(end / 2) + ",0 --save " + File("fitted.mid"));
    ASSERT_EQ(status, 0) << out;
    Read(File("fitted.mid"), fitted, fittedTicks, fittedLast);
    // The fit changes the tempo only, so the notes keep their ticks while the length in seconds
    // halves. The tolerance is 1% of the original length: 10 seconds must become 5, give or take
    // 0.1.
    EXPECT_EQ(fittedTicks, ticks);
    EXPECT_NEAR(fitted, seconds / 2, seconds * 0.01);

    // A quarter of the span would need more than 250 BPM: refused, nothing saved.
    auto refused = Tool(midi + " --select all:0-" + std::to_string(end) + " --do EditFitToTime40:" +
                        std::to_string(end / 4) + ",0 --save " + File("refused.mid"));
    EXPECT_EQ(refused.second, 1);
    EXPECT_NE(refused.first.find("Required tempo exceeds available range."), std::string::npos) << refused.first;
    // The failed command ends the run before its --save is reached.
    EXPECT_FALSE(std::filesystem::exists(File("refused.mid")));
}

TEST_F(SongCmdTransformsTest, TransposeUpAndDownGivesBackTheSameBytes)
{
    const std::string midi = File("f1_parts.mid");
    ASSERT_EQ(Tool(midi + " --save " + File("plain.mid")).second, 0);
    // Both transpositions happen in one run, with a save between them.
    auto [out, status] = Tool(midi + " --select all:0-100000 --do EditTranspose40:5,0 --save " + File("up.mid") +
                              " --do EditTranspose40:-5,0 --save " + File("back.mid"));
    ASSERT_EQ(status, 0) << out;
    // Shows that the first step really changed the file; a command that did nothing would also
    // pass the comparison below.
    EXPECT_NE(ReadWholeFile(File("up.mid")), ReadWholeFile(File("plain.mid")));
    EXPECT_EQ(ReadWholeFile(File("back.mid")), ReadWholeFile(File("plain.mid")));
}

TEST_F(SongCmdTransformsTest, TrackCloneAndSortCommandsRunFromTheTool)
{
    const std::string midi = File("f1_parts.mid");
    auto [history, status] =
        Tool(midi + " --current 1 --do TrackVolume:100 --do TrackName:Lead,2 --do 32931 --clone 0:1:10" +
             " --sort 0:1 --select 1 --do EditControlFill:0,480,7,1,0,127 --do 33055:at=0,amount=1,units=0" +
             " --history --save " + File("edited.sqp"));
    ASSERT_EQ(status, 0) << history;
    // The newest step comes first and the star marks the current position. Read from the bottom,
    // the seven names follow the order of the commands, with 32931 listed as Wipe and 33055 as
    // Time/Measures; --current and --select add no step. As error output is merged in, an exact
    // match also means that nothing was printed there.
    EXPECT_EQ(history, "* Time/Measures\n  Series of Controllers\n  Sort\n  Clone\n  Wipe\n  Name\n  Volume\n  <start>\n");
    // Each run loads the MIDI file again, so none of the edits above carry over into this one.
    auto refused = Tool(midi + " --current 1 --clone 1:1:3");
    EXPECT_EQ(refused.second, 1);
    EXPECT_NE(refused.first.find("Cannot clone events to a non-empty track."), std::string::npos) << refused.first;
    // A volume of 100 was accepted above; 128 is one more than a 7-bit MIDI value can hold.
    EXPECT_EQ(Tool(midi + " --do TrackVolume:128,1").second, 1);
    EXPECT_EQ(Tool(midi + " --do EditSlide40:1,9").second, 1);
}
