/*
 * Stores named groove patterns in a file and checks what reading, listing, replacing and deleting
 * make of them, in the current format and in legacy fixed-size records. Most tests build a pattern
 * in memory, write it, then compare either the pattern read back or the file's raw bytes; the
 * bytes show that a refused operation changed nothing. Damaged and legacy files are put together
 * byte by byte. The groove error code is shared state that outlives a call, so it is reset before
 * each test and before each damaged file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "editing/GrooveFile.h"
#include "platform/sys/File.h"
#include "support/FileSizeLimit.h"
#include "support/TestHome.h"

namespace {

namespace fs = std::filesystem;

// Gives the pattern one step per delta. A delta is the distance in ticks from the step before, and
// ppq is the timebase those ticks are counted in.
GroovePatternPtr Pattern(const std::string& name, std::vector<uint32_t> deltas, uint32_t ppq = 480,
                         uint32_t length = 4, uint32_t divisions = 4)
{
    GroovePatternPtr p = NewGroovePattern(ppq, length, divisions, static_cast<uint32_t>(deltas.size()), name.c_str(),
                                          nullptr);
    for (size_t i = 0; i < deltas.size(); ++i)
        p->steps[i].delta = deltas[i];
    return p;
}

std::vector<uint8_t> Bytes(const std::string& path)
{
    std::vector<uint8_t> data;
    ReadWholeFile(path, data);
    return data;
}

// Replaces the whole file. The stream is a temporary, so it is flushed and closed at the end of
// the statement, before anything reads the file again.
void Put(const std::string& path, const std::vector<uint8_t>& data)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                static_cast<std::streamsize>(data.size()));
}

// A legacy record: length, divisions, name, step bytes.
std::vector<uint8_t> Legacy(uint8_t length, uint8_t divisions, const char* name, std::vector<uint8_t> steps)
{
    // Zero-filled, so step bytes that are not given stay 0.
    std::vector<uint8_t> r(kLegacyGrooveRecord, 0);
    r[0] = length;
    r[1] = divisions;
    // The name takes exactly eight bytes: shorter ones are padded with spaces, longer ones cut,
    // and there is no terminator.
    std::memset(&r[2], ' ', 8);
    std::memcpy(&r[2], name, std::min<size_t>(std::strlen(name), 8));
    // Steps start at byte 10, after length, divisions and name. They are copied without a bounds
    // check, so callers must not pass more than the rest of the record holds.
    std::copy(steps.begin(), steps.end(), r.begin() + 10);
    return r;
}

// Leaves out the flags on purpose: they tell how a record is stored, such as 16-bit or
// grid-relative deltas, and may differ between equal patterns. hasDescription is not compared
// either, only the text.
bool SamePattern(const GroovePattern& a, const GroovePattern& b)
{
    if (a.ppq != b.ppq || a.length != b.length || a.divisions != b.divisions || a.steps.size() != b.steps.size()
        || a.name != b.name || a.description != b.description || a.resolution != b.resolution
        || a.window != b.window || a.choice != b.choice || a.timeStrength != b.timeStrength
        || a.durationStrength != b.durationStrength || a.velocityStrength != b.velocityStrength)
        return false;
    for (size_t i = 0; i < a.steps.size(); ++i)
        if (a.steps[i].delta != b.steps[i].delta || a.steps[i].duration != b.steps[i].duration
            || a.steps[i].velocity != b.steps[i].velocity)
            return false;
    return true;
}

class GrooveFileTest : public ::testing::Test {
protected:
    void SetUp() override { SetGrooveError(grooveErrNone); }
    TestHome home;
    // Must stay declared after home, since members are initialized in order of declaration and
    // this one uses home.
    std::string file = home.File("test.grv");
};

TEST_F(GrooveFileTest, CurrentFormatRoundTrips)
{
    // Widths chosen by the values: 8- and 16-bit deltas and durations, velocities, settings, a long
    // name (a 128-character one included) and a description.
    struct Case {
        // 300 and 65535 do not fit a byte and call for 16-bit durations, as 60000 does for deltas.
        // The lists may be shorter than the deltas; the remaining steps keep the values they were
        // created with.
        std::vector<uint32_t> deltas, durations;
        std::vector<uint8_t> velocities;
        size_t nameLength;
    } cases[] = {
        {{0, 120, 120, 120, 120}, {}, {}, 4},
        {{10, 130, 110, 125, 85}, {100, 0, 300, 0, 0}, {0, 90, 246, 127, 64}, 128},
        {{0, 60000, 1000}, {65535, 1, 0}, {1, 2, 3}, 500},
        {{}, {}, {}, 1},
    };
    for (const Case& c : cases) {
        // Starts each case without a file, so that the listing at the end holds one name only.
        // Removing a file that is not there is no error.
        fs::remove(file);
        GroovePatternPtr p = Pattern(std::string(c.nameLength, 'n'), c.deltas);
        for (size_t i = 0; i < c.durations.size(); ++i)
            p->steps[i].duration = c.durations[i];
        for (size_t i = 0; i < c.velocities.size(); ++i)
            p->steps[i].velocity = c.velocities[i];
        p->hasDescription = true;
        p->description = "swing of the house";
        p->resolution = 240;
        p->window = 40;
        p->choice = 2;
        p->timeStrength = 70;
        p->durationStrength = 0;
        p->velocityStrength = 55;
        ASSERT_TRUE(WriteGroovePattern(file, *p, true));
        std::vector<uint8_t> data = Bytes(file);
        // Stops here if the file is shorter than its 20-byte header, before the identifying text
        // is taken from it.
        ASSERT_GE(data.size(), 20u);
        EXPECT_EQ(std::string(data.begin(), data.begin() + 15), "Tunemill Groove");
        // A timebase of 0 asks for the pattern in its own ppq, without conversion.
        GroovePatternPtr back = ReadGroovePattern(file, p->name, 0);
        ASSERT_TRUE(back) << c.nameLength;
        EXPECT_TRUE(SamePattern(*p, *back)) << c.nameLength;
        EXPECT_TRUE(back->flags & grvSettings);
        EXPECT_EQ(ListGroovePatterns(file), std::vector<std::string>{p->name});
    }
}

TEST_F(GrooveFileTest, ReplaceKeepsOrderAndDeletingTheLastRemovesTheFile)
{
    ASSERT_TRUE(WriteGroovePattern(file, *Pattern("a", {0, 480}), true));
    ASSERT_TRUE(WriteGroovePattern(file, *Pattern("b", {0, 240, 240}), true));
    ASSERT_TRUE(WriteGroovePattern(file, *Pattern("c", {0, 960}), true));
    // Same name, other steps: the new record takes the old one's place in the middle instead of
    // going to the end. The first delta of 10 tells the two apart.
    ASSERT_TRUE(WriteGroovePattern(file, *Pattern("b", {10, 470}), true));
    EXPECT_EQ(ListGroovePatterns(file), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ReadGroovePattern(file, "b", 0)->steps[0].delta, 10u);
    EXPECT_FALSE(ReadGroovePattern(file, "B", 0)); // names are case-sensitive

    EXPECT_FALSE(DeleteGroovePattern(file, "x")); // nothing of that name: nothing changes
    ASSERT_TRUE(DeleteGroovePattern(file, "b"));
    EXPECT_EQ(ListGroovePatterns(file), (std::vector<std::string>{"a", "c"}));
    ASSERT_TRUE(DeleteGroovePattern(file, "a"));
    ASSERT_TRUE(DeleteGroovePattern(file, "c"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(DeleteGroovePattern(file, "c"));
    // The error comes from deleting in a file that no longer exists.
    EXPECT_EQ(TakeGrooveErrorMessageId(), 16420);
}

TEST_F(GrooveFileTest, FailedWriteKeepsTheOldFile)
{
    ASSERT_TRUE(WriteGroovePattern(file, *Pattern("a", {0, 480}), true));
    std::vector<uint8_t> before = Bytes(file);
    {
        // 200 more steps need at least 200 bytes at one byte per delta, so the write must fail
        // partway. The inner block keeps the limit away from the checks that follow.
        FileSizeLimit full(before.size() + 8); // the rewrite needs more room than that
        ASSERT_TRUE(full.IsSet());
        EXPECT_FALSE(WriteGroovePattern(file, *Pattern("b", std::vector<uint32_t>(200, 120)), true));
    }
    EXPECT_EQ(Bytes(file), before);
    EXPECT_EQ(TakeGrooveErrorMessageId(), 16420);
    EXPECT_EQ(std::distance(fs::directory_iterator(home.Path()), fs::directory_iterator()), 1); // no temporary left
}

TEST_F(GrooveFileTest, NewerVersionAsksBeforeRewrite)
{
    ASSERT_TRUE(WriteGroovePattern(file, *Pattern("a", {0, 480}), true));
    std::vector<uint8_t> data = Bytes(file);
    // The version follows the 15-character text and one more byte, low byte first.
    data[16] = 2; // version 2
    Put(file, data);
    int asked = 0;
    // The callback is asked once, and its false leaves the file as it was.
    EXPECT_FALSE(WriteGroovePattern(file, *Pattern("b", {0, 480}), true, [&](const std::string&) {
        ++asked;
        return false;
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Bytes(file), data);
    // Deleting rewrites the file too, but there is no callback here to agree to it, so it is
    // refused.
    EXPECT_FALSE(DeleteGroovePattern(file, "a"));
    EXPECT_EQ(Bytes(file), data);
    ASSERT_TRUE(WriteGroovePattern(file, *Pattern("b", {0, 480}), true, [](const std::string&) { return true; }));
    // With consent the file goes back to version 1, and the record already in it is kept.
    EXPECT_EQ(Bytes(file)[16], 1);
    EXPECT_EQ(ListGroovePatterns(file), (std::vector<std::string>{"a", "b"}));
}

TEST_F(GrooveFileTest, TimebaseConversionAndGridRelativeWriting)
{
    GroovePatternPtr p = Pattern("q", {48, 48, 48, 48}, 192, 1, 4);
    p->resolution = 48;
    ASSERT_TRUE(WriteGroovePattern(file, *p, true));
    GroovePatternPtr at480 = ReadGroovePattern(file, "q", 480);
    ASSERT_TRUE(at480);
    EXPECT_EQ(at480->ppq, 480u);
    // The resolution is scaled along with the deltas: 48 * 480 / 192 = 120. Divisions are not
    // ticks and stay at 4.
    EXPECT_EQ(at480->resolution, 120);
    EXPECT_EQ(at480->divisions, 4u);
    for (const GrooveStep& s : at480->steps)
        EXPECT_EQ(s.delta, 120u);
    // Running sums keep the total: three thirds of a quarter at 192 stay a quarter at 480.
    ASSERT_TRUE(WriteGroovePattern(file, *Pattern("t", {64, 64, 64}, 192), true));
    GroovePatternPtr thirds = ReadGroovePattern(file, "t", 480);
    EXPECT_EQ(thirds->steps[0].delta + thirds->steps[1].delta + thirds->steps[2].delta, 480u);

    // Steps on their grid: grid-relative values of later steps are negative, so plain deltas.
    GroovePattern onGrid = *Pattern("g", {0, 120, 120, 120});
    ASSERT_TRUE(ComputeGrooveFlags(onGrid));
    // Asking for grid-relative storage makes the check fail for this pattern; the writer below
    // must then fall back to plain deltas.
    onGrid.flags |= grvGridRelative;
    EXPECT_FALSE(ComputeGrooveFlags(onGrid));
    std::vector<uint8_t> rec;
    ASSERT_TRUE(WriteGrooveRecord(rec, onGrid));
    // Skips the 2-byte name length, the one-letter name and three 16-bit fields; the flags follow,
    // low byte first.
    uint16_t flags = static_cast<uint16_t>(rec[2 + 1 + 6] | rec[2 + 1 + 7] << 8);
    EXPECT_EQ(flags & grvGridRelative, 0);
    // Steps just after their grid points are stored relative to it, in 8 bits.
    GroovePattern late = *Pattern("l", {5, 125, 245, 365}, 480, 16, 16);
    // Emptied so that the reader starts at this record and not at the previous one.
    rec.clear();
    ASSERT_TRUE(WriteGrooveRecord(rec, late));
    CGrooveReader in(rec.data(), rec.size());
    GroovePatternPtr back = ReadGrooveRecord(in, 0);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->flags & grvGridRelative);
    // On a grid of 120 ticks, 5, 125, 245 and 365 each lie 5 past their point. Stored plainly, 365
    // would need 16 bits.
    EXPECT_FALSE(back->flags & grvDelta16);
    EXPECT_TRUE(SamePattern(late, *back));
}

TEST_F(GrooveFileTest, LegacyRecordsReadWriteAndStop)
{
    // Legacy ticks are 192 to the quarter. The steps must add up to 768 * length / divisions, here
    // 4 * 192 = 768.
    std::vector<uint8_t> data = Legacy(1, 1, "straight", {192, 192, 192, 192});
    std::vector<uint8_t> bad = Legacy(1, 1, "short", {192, 192, 192, 191}); // 767, not 768
    // Valid by itself (768 * 1 / 4 = 192), but the listing stops at the bad record before it and
    // does not reach it.
    std::vector<uint8_t> after = Legacy(1, 4, "after", {192});
    data.insert(data.end(), bad.begin(), bad.end());
    data.insert(data.end(), after.begin(), after.end());
    Put(file, data);
    EXPECT_EQ(ListGroovePatterns(file), std::vector<std::string>{"straight"});
    GroovePatternPtr p = ReadGroovePattern(file, "straight", 480);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetCount(), 4u);
    // 192 legacy ticks are one quarter, which is 480 at the requested timebase.
    EXPECT_EQ(p->steps[3].delta, 480u);
    // A file holding records nobody can read is not rewritten.
    EXPECT_FALSE(WriteGroovePattern(file, *Pattern("x", {0, 480}), false));
    EXPECT_EQ(Bytes(file), data);

    // A 128-byte header before the first record.
    std::vector<uint8_t> headed(128, 'h');
    // The sum is 768 * 2 / 4 = 384, or 4 * 96. The zero bytes after it are not counted as steps.
    std::vector<uint8_t> rec = Legacy(2, 4, "two", {96, 96, 96, 96, 0, 0});
    headed.insert(headed.end(), rec.begin(), rec.end());
    Put(file, headed);
    EXPECT_EQ(ListGroovePatterns(file), std::vector<std::string>{"two"});
    EXPECT_EQ(ReadGroovePattern(file, "two", 0)->GetCount(), 4u);

    // Legacy writing: fits, or refused when too large; existing legacy files stay legacy.
    fs::remove(file);
    ASSERT_TRUE(WriteGroovePattern(file, *Pattern("old", {240, 240}, 480, 1, 4), false));
    EXPECT_EQ(Bytes(file).size(), kLegacyGrooveRecord);
    // Written as 240 * 192 / 480 = 96, and read back at 192 without further change.
    EXPECT_EQ(ReadGroovePattern(file, "old", 192)->steps[1].delta, 96u);
    EXPECT_EQ(CheckLegacyFit(*Pattern("big", std::vector<uint32_t>(57, 1))), legacyTooLarge);
    // 960 ticks at 480 are 384 legacy ticks, more than the 255 a step byte can hold.
    EXPECT_EQ(CheckLegacyFit(*Pattern("wide", {480 * 2})), legacyTooLarge);
    GroovePatternPtr vel = Pattern("vel", {120});
    vel->steps[0].velocity = 9;
    // A legacy record has one byte per step for the delta and no place for a velocity.
    EXPECT_EQ(CheckLegacyFit(*vel), legacyLosesData);
    EXPECT_EQ(CheckLegacyFit(*Pattern("ok", {120})), legacyFits);
    // Asking for the current format does not convert an existing legacy file, so the legacy limits
    // still apply and the pattern is refused.
    EXPECT_FALSE(WriteGroovePattern(file, *Pattern("big", std::vector<uint32_t>(57, 1)), true));
    EXPECT_EQ(ListGroovePatterns(file), std::vector<std::string>{"old"});
}

TEST_F(GrooveFileTest, DamagedFilesNeverReadOutOfBounds)
{
    ASSERT_TRUE(WriteGroovePattern(file, *Pattern("a", {0, 300, 300}), true));
    std::vector<uint8_t> good = Bytes(file);
    // Borrows a real 20-byte file header, so each tail below is reached as the first record of an
    // otherwise valid file.
    auto header = std::vector<uint8_t>(good.begin(), good.begin() + 20);
    auto with = [&](std::vector<uint8_t> tail) {
        std::vector<uint8_t> d = header;
        d.insert(d.end(), tail.begin(), tail.end());
        return d;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        // A missing pattern does not imply an error: some broken records are just not found and
        // leave the code at none.
        int error;
        bool rewritable = false; // a record readable at its own timebase is kept by a rewrite
    } cases[] = {
        {"one byte of name length", with({1}), grooveErrRead},
        {"negative name length", with({0xFF, 0xFF}), grooveErrRead},
        {"name past the end", with({0x10, 0, 'a'}), grooveErrRead},
        {"header cut", with({1, 0, 'a', 0xC0, 0}), grooveErrRead},
        {"count beyond the bytes", with({1, 0, 'a', 0xE0, 1, 4, 0, 4, 0, 0x01, 0, 0xFF, 0xFF, 1, 2}), grooveErrNone},
        {"description length negative", with({1, 0, 'a', 0xE0, 1, 4, 0, 4, 0, 0, 0, 0, 0, 0, 0x80}), grooveErrRead},
        {"extra header past the end", {good.begin(), good.begin() + 18}, grooveErrRead},
        {"everything cut one byte short", {good.begin(), good.end() - 1}, grooveErrNone},
        {"zero ppq converted", with({1, 0, 'a', 0, 0, 4, 0, 4, 0, 0, 0, 1, 0, 5, 0, 0}), grooveErrRead, true},
        {"legacy with zero divisions", Legacy(1, 0, "zero", {}), grooveErrNone},
    };
    for (const Case& c : cases) {
        Put(file, c.data);
        // Needed for the cases that expect no error, which would otherwise see the code left by
        // the one before.
        SetGrooveError(grooveErrNone);
        EXPECT_FALSE(ReadGroovePattern(file, "a", 480)) << c.what;
        EXPECT_EQ(GetGrooveError(), c.error) << c.what;
        // With a ppq of 0 only the conversion to 480 fails. The record itself can be read, so a
        // write would succeed and change the bytes.
        if (c.rewritable)
            continue;
        // A rewrite has to carry over the records already there. If one cannot be read, the write
        // is refused so that nothing is lost.
        EXPECT_FALSE(WriteGroovePattern(file, *Pattern("b", {0, 480}), true)) << c.what;
        EXPECT_EQ(Bytes(file), c.data) << c.what;
    }
}

TEST_F(GrooveFileTest, FolderScanAndPaths)
{
    fs::create_directories(home.File("g/sub"));
    // Empty files will do, since the scan goes by name. The .txt file must be left out, and the
    // one in the subfolder found.
    for (const char* f : {"g/a.grv", "g/sub/b.grv", "g/sub/c.txt"})
        Put(home.File(f), {});
    std::vector<std::string> found;
    int n = ScanGrooveFolder(home.File("g"), "", "*.grv",
                             [&](const std::string& path, const std::string& relative) {
                                 EXPECT_TRUE(fs::exists(path));
                                 found.push_back(relative);
                             },
                             true);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(found, (std::vector<std::string>{"a.grv", "sub/b.grv"}));

    // The extension becomes .grv whether it was missing or different, a dot in a folder name is
    // not taken for one, and backslashes turn into slashes. Names that are empty, absolute or lead
    // out of the folder give an empty path.
    struct Case {
        const char* folder;
        const char* file;
        const char* path;
    } cases[] = {
        {"/g", "swing", "/g/swing.grv"},
        {"/g/", "swing.txt", "/g/swing.grv"},
        {"/g", "my.folder/swing", "/g/my.folder/swing.grv"},
        {"/g", "sub\\b.grv", "/g/sub/b.grv"},
        {"/g", "../escape", ""},
        {"/g", "/etc/passwd", ""},
        {"/g", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeGrooveFilePath(c.folder, c.file), c.path) << c.file;

    // All start as true, so the false results below must have been written by the call.
    bool exists = true, current = true, named = true;
    GroovePatternExists(home.File("none.grv"), "a", &exists, &current, &named);
    EXPECT_FALSE(exists);
    EXPECT_FALSE(named);
    ASSERT_TRUE(WriteGroovePattern(file, *Pattern("a", {0, 480}), true));
    GroovePatternExists(file, "a", &exists, &current, &named);
    EXPECT_TRUE(exists && current && named);
    // An empty name still comes back as named when the file holds a pattern.
    GroovePatternExists(file, "", &exists, &current, &named);
    EXPECT_TRUE(named);
}

} // namespace
