// The tools that load songs say what the program says of a file it refuses: each damaged file is
// opened as the program opens one (its warning is the text of its message box) and handed to each
// tool, whose error line must be the same text. A file the program opens, the tools open too.
#include "document/DocFile.h"
#include "document/DocReports.h"
#include "document/TunemillDoc.h"
#include "support/CommandLine.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

using Bytes = std::string;

Bytes BigEndian(uint32_t n, int width)
{
    Bytes b;
    for (int i = width - 1; i >= 0; --i)
        b.push_back(static_cast<char>(n >> (8 * i)));
    return b;
}

Bytes LittleEndian(uint32_t n)
{
    Bytes b;
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<char>(n >> (8 * i)));
    return b;
}

// A Standard MIDI File of one track holding the events (delta times included).
Bytes MidiFile(int format, const Bytes& events)
{
    return "MThd" + BigEndian(6, 4) + BigEndian(format, 2) + BigEndian(1, 2) + BigEndian(96, 2) + "MTrk" +
           BigEndian(static_cast<uint32_t>(events.size()), 4) + events;
}

// The same file in a RIFF "RMID" wrapper.
Bytes RiffMidi(const Bytes& smf)
{
    Bytes body = "RMID" + Bytes("data") + LittleEndian(static_cast<uint32_t>(smf.size())) + smf;
    if (smf.size() % 2)
        body.push_back(0);
    return "RIFF" + LittleEndian(static_cast<uint32_t>(body.size())) + body;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The error output of a tool's run, and its exit status.
std::pair<std::string, int> ToolErrors(const std::string& tool, const std::string& args)
{
    return RunCommandLine(hd::test::BuildPath(tool) + " " + args + " 2>&1 >/dev/null");
}

// What the program says when it opens the file: its warning, or empty when it opens it.
std::string ProgramWords(const std::string& path, bool& opened)
{
    std::vector<std::string> warnings;
    SetDocWarningHandler([&](const std::string& text) { warnings.push_back(text); });
    CTunemillDoc doc(16);
    opened = OnOpenDocument(doc, path);
    SetDocWarningHandler(nullptr);
    EXPECT_EQ(warnings.size(), opened ? 0u : 1u) << path;
    return opened || warnings.empty() ? std::string() : warnings.back();
}

struct WordsCase {
    std::string name;  // the file's name, which decides what a reader's detail is worth
    Bytes bytes;
    std::string words; // what the program must say; empty for a file it opens
    enum { file, none, folder } kind = file;
};

// The tools say the program's words of a refused file: with their own names in front, on one
// line, and fail. Every tool that loads songs hears the cases of the table; songcmd and songdump
// (a tool's start costs more than a load under the sanitizers) every kept file.
void ExpectToolsSay(const std::string& path, const std::string& words, bool everyTool)
{
    struct Tool {
        const char* path;
        std::string args;
        bool always;
    } tools[] = {
        {"tools/songcmd/songcmd", Quoted(path), true},
        {"tools/songdump/songdump", Quoted(path), true},
        {"tools/songdump/songdump", "--save sqp " + Quoted(path) + " /dev/null", false},
        {"tools/staffdump/staffdump", Quoted(path), false},
        {"tools/paneldump/paneldump", Quoted(path), false},
        {"tools/songplay/songplay", Quoted(path), false},
    };
    for (const Tool& tool : tools) {
        if (!tool.always && !everyTool)
            continue;
        const std::string name = std::filesystem::path(tool.path).filename().string();
        auto [errors, status] = ToolErrors(tool.path, tool.args);
        EXPECT_EQ(errors, name + ": " + words + "\n") << tool.path << " " << tool.args;
        EXPECT_EQ(status, 1) << tool.path << " " << tool.args;
    }
}

// A file the program opens opens in the tools as well (an empty file that is no project excepted:
// the program makes a new song of it, the tools have no song to work on and say so).
void ExpectToolsOpen(const std::string& path)
{
    if (std::filesystem::file_size(path) == 0) {
        ExpectToolsSay(path, "Cannot read file '" + path + "': the file is empty", true);
        return;
    }
    for (const char* tool : {"tools/songcmd/songcmd", "tools/songdump/songdump"}) {
        auto [errors, status] = ToolErrors(tool, Quoted(path));
        EXPECT_EQ(status, 0) << tool << " " << path << ": " << errors;
    }
}

} // namespace

TEST(DamagedFileWords, ToolsSayWhatTheProgramSays)
{
    TestHome home;
    const Bytes good = "\x00\x90\x3c\x40\x60\x80\x3c\x00\x00\xff\x2f\x00"s;
    const Bytes midi = MidiFile(0, good);
    const Bytes project = ReadWholeFile(hd::test::DataPath("sqp/full.sqp"));
    const Bytes oldProject = ReadWholeFile(hd::test::DataPath("sqp/full-old.sqp"));
    const Bytes riff = RiffMidi(midi);
    ASSERT_GT(project.size(), 200u);
    ASSERT_GT(oldProject.size(), 200u);
    const std::string end = "cannot read file (unexpected end of the file at byte ";
    auto at = [&](size_t n) { return end + std::to_string(n) + ")"; };

    const WordsCase cases[] = {
        {"cut.mid", midi.substr(0, midi.size() - 5), at(midi.size() - 5)},
        {"header cut.mid", midi.substr(0, 11), at(11)},
        {"cut.sqp", midi.substr(0, midi.size() - 5), at(midi.size() - 5)},
        {"format 3.mid", MidiFile(3, good), "not a Hearthdesk format file (unknown MIDI file format 3)"},
        {"long delta.mid", MidiFile(0, "\x8f\xff\xff\xff\x7f\x80\x3c\x00"s),
         "cannot read file (a number longer than four bytes at byte 22)"},
        {"long meta.mid", MidiFile(0, "\x00\xff\x01\x8f\xff\xff\x7f\x78"s), at(30)},
        {"text.mid", "this is no song", "not a Hearthdesk format file (no \"MThd\" header)"},
        {"text.KAR", "this is no song", "not a Hearthdesk format file (no \"MThd\" header)"},
        {"text.sqp", "this is no song", "not a Hearthdesk format file"},
        {"empty.sqp", "", "the file is empty"},
        {"empty.bun", "", "the file is empty"},
        {"empty.mid", "", ""},
        {"cut.rmi", riff.substr(0, riff.size() - 6), at(riff.size() - 6)},
        {"no data.rmi", "RIFF\x04\x00\x00\x00RMID"s, "not a Hearthdesk format file"},
        {"half.sqp", project.substr(0, project.size() / 2), "cannot read file"},
        {"head.sqp", project.substr(0, 40), "cannot read file"},
        {"half old.sqp", oldProject.substr(0, oldProject.size() / 2), "cannot read file"},
        {"nowhere.sqp", "", "no such file or directory", WordsCase::none},
        {"folder.mid", "", "cannot find or open file", WordsCase::folder},
    };
    std::vector<std::string> paths;
    for (const WordsCase& c : cases) {
        paths.push_back(home.File(c.name));
        if (c.kind == WordsCase::file)
            std::ofstream(paths.back(), std::ios::binary) << c.bytes;
        else if (c.kind == WordsCase::folder)
            std::filesystem::create_directory(paths.back());
    }
    // The damaged and odd files the readers' fuzzing ever kept, under the names their readers take.
    const std::pair<const char*, const char*> kept[] = {
        {"fuzz_sqp", ".sqp"},          {"fuzz_roundtrip_sqp", ".sqp"},  {"fuzz_roundtrip_sqp_old", ".sqp"},
        {"fuzz_roundtrip_smf0", ".mid"}, {"fuzz_roundtrip_smf1", ".mid"}, {"fuzz_roundtrip_smf_sqp", ".mid"},
    };
    for (const auto& [target, extension] : kept) {
        for (const auto& entry : std::filesystem::directory_iterator(hd::test::DataPath("regressions/") + target)) {
            paths.push_back(home.File(std::string(target) + "-" + entry.path().filename().string() + extension));
            std::filesystem::copy_file(entry.path(), paths.back());
        }
    }
    // The kept data files, as they are.
    for (const char* folder : {"smf", "sqp"})
        for (const auto& entry : std::filesystem::directory_iterator(hd::test::DataPath(folder)))
            if (entry.path().extension() != ".py")
                paths.push_back(entry.path().string());

    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        SCOPED_TRACE(path);
        bool opened = false;
        const std::string words = ProgramWords(path, opened);
        if (i < std::size(cases)) {
            EXPECT_EQ(opened, cases[i].words.empty());
            if (!cases[i].words.empty())
                EXPECT_EQ(words, "Cannot read file '" + path + "': " + cases[i].words);
        }
        if (opened) {
            ExpectToolsOpen(path);
        } else {
            ExpectToolsSay(path, words, i < std::size(cases));
        }
    }
}
