// songcmd from outside: edits through the document, undo and redo, and the bytes they leave.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kTool = std::string(HD_BUILD_DIR) + "/tools/songcmd/songcmd";
const std::string kMido = std::string(HD_TEST_DATA_DIR) + "/smf/mido_reference.py";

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

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::pair<std::string, int> RunTool(const std::string& args)
{
    std::string command = kTool + " " + args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    int status = pclose(pipe);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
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
        EXPECT_EQ(Slurp(out), Slurp(dir.File(std::string("plain") + ext))) << ext;
        // The no-op swap itself changes nothing either.
        ASSERT_EQ(RunTool(midi + " --touch 1 --save " + out).second, 0);
        EXPECT_EQ(Slurp(out), Slurp(dir.File(std::string("plain") + ext))) << ext;
    }
}

TEST_F(SongCmdTest, EditUndoRedoSavesTheEditsBytes)
{
    std::string edited = dir.File("edited.sqp"), stepped = dir.File("stepped.sqp");
    const std::string edit = " --insert 1:480:64:90:120 --insert 2:1.2.0:40:80:60";
    ASSERT_EQ(RunTool(midi + edit + " --save " + edited).second, 0);
    EXPECT_NE(Slurp(edited), Slurp(dir.File("plain.sqp")));
    ASSERT_EQ(RunTool(midi + edit + " --undo 2 --redo 2 --save " + stepped).second, 0);
    EXPECT_EQ(Slurp(stepped), Slurp(edited));
    ASSERT_EQ(RunTool(midi + edit + " --undo 2 --save " + stepped).second, 0);
    EXPECT_EQ(Slurp(stepped), Slurp(dir.File("plain.sqp")));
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
