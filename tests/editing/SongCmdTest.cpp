// songcmd from outside: edits through the document, undo and redo, and the bytes they leave.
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
#include <vector>

#include "editing/GrooveFile.h"

namespace {

const std::string kTool = hd::test::BuildPath() + "/tools/songcmd/songcmd";
const std::string kMido = hd::test::DataPath() + "/smf/mido_reference.py";

struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        char tmpl[] = "/tmp/hd-songcmd-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return (path / name).string(); }
};

std::pair<std::string, int> RunTool(const std::string& args)
{
    return RunCommandLine(kTool + " " + args + " 2>/dev/null");
}

class SongCmdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A real MIDI file, written by another program.
        std::string make = "/usr/bin/python3 " + kMido + " make " + dir.path.string() + " >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0 || !std::filesystem::exists(dir.File("f1_parts.mid")))
            GTEST_SKIP() << "python3-mido is not available";
        midi = dir.File("f1_parts.mid");
        ASSERT_EQ(RunTool(midi + " --save " + dir.File("plain.mid")).second, 0);
        ASSERT_EQ(RunTool(midi + " --save " + dir.File("plain.sqp")).second, 0);
    }

    TempDir dir;
    std::string midi;
};

} // namespace

TEST_F(SongCmdTest, NoOpSwapThenUndoSavesTheSameBytes)
{
    for (const char* ext : {".mid", ".sqp"}) {
        std::string out = dir.File(std::string("touched") + ext);
        auto [history, status] = RunTool(midi + " --touch 1 --touch 2 --undo 2 --history --save " + out);
        ASSERT_EQ(status, 0) << ext;
        EXPECT_EQ(history, "  Modify Event\n  Modify Event\n* <start>\n");
        EXPECT_EQ(ReadWholeFile(out), ReadWholeFile(dir.File(std::string("plain") + ext))) << ext;
        // The no-op swap itself changes nothing either.
        ASSERT_EQ(RunTool(midi + " --touch 1 --save " + out).second, 0);
        EXPECT_EQ(ReadWholeFile(out), ReadWholeFile(dir.File(std::string("plain") + ext))) << ext;
    }
}

TEST_F(SongCmdTest, EditUndoRedoSavesTheEditsBytes)
{
    std::string edited = dir.File("edited.sqp"), stepped = dir.File("stepped.sqp");
    const std::string edit = " --insert 1:480:64:90:120 --insert 2:1.2.0:40:80:60";
    ASSERT_EQ(RunTool(midi + edit + " --save " + edited).second, 0);
    EXPECT_NE(ReadWholeFile(edited), ReadWholeFile(dir.File("plain.sqp")));
    ASSERT_EQ(RunTool(midi + edit + " --undo 2 --redo 2 --save " + stepped).second, 0);
    EXPECT_EQ(ReadWholeFile(stepped), ReadWholeFile(edited));
    ASSERT_EQ(RunTool(midi + edit + " --undo 2 --save " + stepped).second, 0);
    EXPECT_EQ(ReadWholeFile(stepped), ReadWholeFile(dir.File("plain.sqp")));
}

TEST_F(SongCmdTest, ReopenStartsAgainFromTheFile)
{
    const std::string up = " --select all --do EditTranspose40:5,0";
    const std::string upFile = dir.File("up.mid"), a = dir.File("a.mid"), b = dir.File("b.mid"), c = dir.File("c.mid");
    ASSERT_EQ(RunTool(midi + up + " --save " + upFile).second, 0);
    ASSERT_NE(ReadWholeFile(upFile), ReadWholeFile(dir.File("plain.mid")));
    // The song, its history and the event filters start again; what was saved before stays. With
    // every kind left out of the filter kept, the last part would select nothing to transpose.
    ASSERT_EQ(RunTool(midi + up + " --filter ResetFilter:0,0 --save " + a + " --reopen --save " + b +
                      " --reopen --select all --filter-select on --do EditTranspose40:5,0 --save " + c)
                  .second,
              0);
    EXPECT_EQ(ReadWholeFile(a), ReadWholeFile(upFile));
    EXPECT_EQ(ReadWholeFile(b), ReadWholeFile(dir.File("plain.mid")));
    EXPECT_EQ(ReadWholeFile(c), ReadWholeFile(upFile));
    // The clipboard is emptied, and the new history has nothing to undo.
    EXPECT_EQ(RunTool(midi + " --select 1-2 --do EditCopy40:1,1,1,1 --reopen --render-clipboard 'Standard MIDI File:" +
                      dir.File("clip.mid") + "'")
                  .second,
              1);
    EXPECT_EQ(RunTool(midi + up + " --reopen --undo 1").second, 1);
    // A failure ends the whole run, the parts after a --reopen too.
    const std::string after = dir.File("after.mid");
    EXPECT_EQ(RunTool(midi + " --select 99 --reopen --save " + after).second, 1);
    EXPECT_FALSE(std::filesystem::exists(after));
    // With --keep-going it ends its part only; the status still tells of it.
    const std::string skipped = dir.File("skipped.mid");
    EXPECT_EQ(RunTool(midi + " --keep-going --select 99 --save " + skipped + " --reopen --save " + after).second, 1);
    EXPECT_FALSE(std::filesystem::exists(skipped));
    EXPECT_EQ(ReadWholeFile(after), ReadWholeFile(dir.File("plain.mid")));
}

TEST_F(SongCmdTest, BadInputIsRefusedWithAStatus)
{
    struct {
        std::string args;
        int status;
    } cases[] = {
        {"", 2},
        {" --select 99", 1},
        {" --select 1:5-2", 1},
        {" --select all --do NoSuchCommand40", 1},
        {" --do 99999", 1},
        {" --undo 1", 1},
        {" --redo 1", 1},
        {" --insert 1:0:200:1:1", 1},
        {" --save " + dir.File("x.txt"), 1},
        {" --frobnicate 1", 2},
        {" --select", 2},
    };
    for (auto& c : cases)
        EXPECT_EQ(RunTool(c.args.empty() ? "" : midi + c.args).second, c.status) << c.args;
    EXPECT_EQ(RunTool("/nonexistent.mid --save " + dir.File("y.mid")).second, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("y.mid")));
}

TEST_F(SongCmdTest, QuantizeAndGrooveQuantizeUndoToTheSameBytes)
{
    // A groove of uneven sixteenths, one measure long, for groove quantize from the groove folder.
    std::string groove = dir.File("grooves");
    std::filesystem::create_directory(groove);
    GroovePatternPtr pattern = NewGroovePattern(480, 16, 16, 17, "push", nullptr);
    for (size_t i = 0; i < pattern->steps.size(); ++i)
        pattern->steps[i].delta = i == 0 ? 7 : i == 16 ? 113 : 120;
    ASSERT_TRUE(WriteGroovePattern(groove + "/mine.grv", *pattern, true));
    const std::string commands[] = {
        " --do EditQuantize40:37,100,1,1",
        " --do EditQuantize40:7,50,1,0,60,100,3,0",
        " --groove-folder " + groove + " --do EditGrooveQuantize40:120,100,100,100,100,2,mine,push,1",
        " --filter SetFilterRange:2,10,1,3,3 --filter SetFilterRange:2,1,1,64,127 --do EditInterpolate",
        // The groove made from the clipboard: copy a stretch of one track, then groove quantize with
        // no names (the copy changes nothing and is no undo step).
        " --select 1:0-1919 --do EditCopy40:1,0,0,0 --select all"
        " --do EditGrooveQuantize40:240,100,100,100,100,2,,,1",
    };
    for (const std::string& command : commands) {
        for (const char* ext : {".mid", ".sqp"}) {
            std::string out = dir.File(std::string("q") + ext);
            ASSERT_EQ(RunTool(midi + " --select all" + command + " --save " + out).second, 0) << command;
            EXPECT_NE(ReadWholeFile(out), ReadWholeFile(dir.File(std::string("plain") + ext))) << command;
            ASSERT_EQ(RunTool(midi + " --select all" + command + " --undo 1 --save " + out).second, 0) << command;
            EXPECT_EQ(ReadWholeFile(out), ReadWholeFile(dir.File(std::string("plain") + ext))) << command << ext;
        }
    }
    // Refused: a resolution below 1, a missing pattern, a groove file outside the folder.
    for (const std::string& bad : {std::string(" --do EditQuantize40:0,100,1,1"),
                                   " --groove-folder " + groove + " --do EditGrooveQuantize40:120,100,100,100,100,2,mine,x,1",
                                   " --groove-folder " + groove + " --do EditGrooveQuantize40:120,100,100,100,100,2,../mine,push,1",
                                   std::string(" --filter SetFilterRange:5,1,1,0,0"), std::string(" --search maybe")})
        EXPECT_EQ(RunTool(midi + " --select all" + bad).second, 1) << bad;
}

// Select > By Time takes every track's events in the range, as a selection of all tracks with that
// range does; a range it cannot read is refused.
TEST_F(SongCmdTest, SelectByTimeTakesTheRangeOfEveryTrack)
{
    const std::string copy = " --do EditCopy40:1,1,1,1 --render-clipboard 'Standard MIDI File:";
    ASSERT_EQ(RunTool(midi + " --select-by-time 480-959" + copy + dir.File("by-time.mid") + "'").second, 0);
    ASSERT_EQ(RunTool(midi + " --select all:480-959" + copy + dir.File("ranged.mid") + "'").second, 0);
    ASSERT_EQ(RunTool(midi + " --select all" + copy + dir.File("whole.mid") + "'").second, 0);
    EXPECT_EQ(ReadWholeFile(dir.File("by-time.mid")), ReadWholeFile(dir.File("ranged.mid")));
    EXPECT_NE(ReadWholeFile(dir.File("by-time.mid")), ReadWholeFile(dir.File("whole.mid")));
    for (const char* bad : {"480", "-5", "959-480", "a-9", "5-", "1-2,3", "1-16777216"})
        EXPECT_EQ(RunTool(midi + " --select-by-time " + bad).second, 1) << bad;
}

TEST_F(SongCmdTest, SearchMovesNowToPassingEvents)
{
    auto [out, status] = RunTool(midi + " --search first --search next --filter SetFilterKind:1,144,0"
                                        " --filter SetFilterKind:1,176,0 --filter SetFilterKind:1,192,0"
                                        " --filter SetFilterKind:1,224,0 --filter SetFilterKind:1,1,0"
                                        " --filter SetFilterKind:1,2,0 --search next");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(out.substr(0, 4), "now ");
    EXPECT_NE(out.find("\nnow "), std::string::npos);
    EXPECT_NE(out.find("not found"), std::string::npos) << out;
}
