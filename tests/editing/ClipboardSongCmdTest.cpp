// Copy, Cut and Paste through songcmd on real MIDI files, checked from outside with python3-mido.
#include <gtest/gtest.h>

#include "support/CommandLine.h"
#include "support/TestPaths.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const std::string kTool = hd::test::BuildPath() + "/tools/songcmd/songcmd";
const std::string kMido = hd::test::DataPath() + "/smf/mido_reference.py";
const std::string kClipRange = hd::test::DataPath() + "/editing/clip_range.py";

// Error output is merged into the text, so a failing check can print it. It also means that a test
// comparing the whole output fails when the tool writes anything extra to the error stream.
std::pair<std::string, int> Shell(const std::string& command)
{
    return RunCommandLine(command + " 2>&1");
}

// Each test works in a temporary folder of its own, so files of the same name in different tests
// don't meet.
class ClipboardSongCmdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/hd-clipboard-XXXXXX";
        dir = mkdtemp(tmpl);
        if (Shell("/usr/bin/python3 " + kMido + " make " + dir.string()).second != 0)
            GTEST_SKIP() << "python3-mido is not available";
        // The songs as our writer writes them, so that both sides of a comparison went through it.
        for (const char* name : {"f1_parts", "f1_long", "f0_channels"})
            ASSERT_EQ(Tool(File(std::string(name) + ".mid") + " --save " + File(std::string(name) + "_plain.mid")).second,
                      0);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string File(const std::string& name) const { return (dir / name).string(); }
    // The arguments pass through a shell. Any that contain spaces, such as the names of clipboard
    // formats, must be quoted by the caller.
    std::pair<std::string, int> Tool(const std::string& args) { return Shell(kTool + " " + args); }

    std::filesystem::path dir;
};

} // namespace

TEST_F(ClipboardSongCmdTest, RenderedRangeHoldsTheSourceEventsMovedToZero)
{
    struct {
        const char* song;
        const char* tracks;
        int from, thru;
    } cases[] = {
        {"f1_parts", "0-2", 400, 1199}, {"f1_parts", "1", 333, 777},     {"f1_parts", "0,2", 1, 5000},
        {"f1_long", "all", 100, 50000}, {"f0_channels", "all", 30, 700},
    };
    for (auto& c : cases) {
        std::string plain = File(std::string(c.song) + "_plain.mid"), clip = File("clip.mid");
        std::string range = std::to_string(c.from) + "-" + std::to_string(c.thru);
        // All four kinds are copied, and the range includes both its ends. The script then
        // compares the rendered clip with the same range of the source song.
        auto [out, status] = Tool(plain + " --select " + c.tracks + ":" + range +
                                  " --do EditCopy40:1,1,1,1 --render-clipboard 'Standard MIDI File:" + clip + "'");
        // Every row writes to the same clip.mid. Stopping here keeps the script from checking a
        // file left by the row before.
        ASSERT_EQ(status, 0) << out;
        auto [check, ok] = Shell("/usr/bin/python3 " + kClipRange + " " + plain + " " + clip + " " +
                               std::to_string(c.from) + " " + std::to_string(c.thru));
        EXPECT_EQ(ok, 0) << c.song << " " << c.tracks << ":" << range << "\n" << check;
    }
}

TEST_F(ClipboardSongCmdTest, CutThenPasteAtTheSamePlaceGivesTheSongBack)
{
    std::string plain = File("f1_parts_plain.mid");
    // Tempo changes stay out: a pasted tempo map begins with the tempo in force at its start,
    // which adds an entry of the same tempo there.
    struct {
        const char* tracks;
        int first, from, thru;
    } cases[] = {{"0-2", 0, 400, 1199}, {"1", 1, 333, 777}, {"0,2", 0, 0, 5000}, {"2", 2, 13, 14}};
    for (auto& c : cases) {
        std::string from = std::to_string(c.from);
        // The last argument of the cut is 0, so no hole is closed and later material stays where
        // it was. Only then can a paste at the start of the range restore the song.
        std::string args = plain + " --select " + c.tracks + ":" + from + "-" + std::to_string(c.thru) +
                           " --do EditCut40:1,0,1,1,0 --do EditPaste40:" + from + "," + std::to_string(c.first) +
                           ",0,1,0,0,1,0,1,1";
        auto [out, status] = Tool(args + " --history --save " + File("back.mid") + " --save " + File("back.sqp"));
        ASSERT_EQ(status, 0) << out;
        // The history is printed with the newest step first and the star at the current one.
        EXPECT_EQ(out, "* Paste\n  Cut\n  <start>\n");
        EXPECT_EQ(ReadWholeFile(File("back.mid")), ReadWholeFile(plain)) << c.tracks << ":" << from;
        // Through the project file too, and undoing both steps.
        ASSERT_EQ(Tool(File("back.sqp") + " --save " + File("again.mid")).second, 0);
        EXPECT_EQ(ReadWholeFile(File("again.mid")), ReadWholeFile(plain)) << c.tracks << ":" << from;
        // Both steps are undone before saving, so the file shows the song as it was before the
        // cut.
        ASSERT_EQ(Tool(args + " --undo 2 --save " + File("undone.mid")).second, 0);
        EXPECT_EQ(ReadWholeFile(File("undone.mid")), ReadWholeFile(plain)) << c.tracks << ":" << from;
    }
}

TEST_F(ClipboardSongCmdTest, PasteFromALoadedFileAndRefusals)
{
    std::string plain = File("f1_parts_plain.mid");
    // A file dropped in: pasted at 0 over an empty song's tracks gives the same events.
    auto [out, status] =
        Tool(plain + " --select all:0-16777215 --do EditDelete40:1,1,1,1,0 --load-clipboard " + plain +
             " --do EditPaste40:0,0,0,1,0,0,1,1,1,1,1,0,0 --save " + File("dropped.mid"));
    ASSERT_EQ(status, 0) << out;
    auto [check, ok] = Shell("/usr/bin/python3 " + kClipRange + " " + plain + " " + File("dropped.mid") + " 0 16777215");
    EXPECT_EQ(ok, 0) << check;

    struct {
        std::string args;
        int status;
    } cases[] = {
        {" --do EditPaste40:0,0,0,1,0,0,1,1,1,1", 0},                        // empty clipboard: nothing
        {" --render-clipboard 'Standard MIDI File:" + File("x.mid") + "'", 1}, // empty clipboard
        {" --select 1:0-479 --do EditCopy40:1,1,1,1 --render-clipboard 'Text:" + File("x.txt") + "'", 1},
        {" --select 1:0-479 --do EditCopy40:1,1,1,1 --do EditPaste40:16777000,1,0,1,0,0,1,1,1,1", 1},
        {" --select 1:0-479 --do EditCopy40:1,1,1,1 --do EditPaste40:0,1,0,40000,480,0,1,1,1,1", 1},
        {" --load-clipboard " + File("nonexistent.mid"), 1},
    };
    for (auto& c : cases)
        EXPECT_EQ(Tool(plain + c.args).second, c.status) << c.args;
    // A refused render must not leave even an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(File("x.mid")));
    EXPECT_FALSE(std::filesystem::exists(File("x.txt")));
}
