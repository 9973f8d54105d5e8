// The data folder of the program, path joining and their buffer-size rules.
#include "QRVUtil/ModulePath.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <string>

// Checks how a file path is built from a folder, a name and an extension, and when a buffer counts
// as too small. Table rows drive ModuleDirPathOf and MakePath with fixed strings, while
// GetModuleDirPath is compared with the folder a TestHome object reports. The two table-driven
// functions size their buffers by different rules, so each table has rows on both sides of its own
// limit.
TEST(ModulePath, FolderOfModuleFile)
{
    // The limit comes from the inputs, not from the result: "/prog/app" (9) + "MASTER.INS" (10) +
    // the zero = 20, although "/prog/MASTER.INS" needs just 17.
    const struct {
        const char* file;
        const char* name; // null: the folder alone
        size_t size;
        bool ok;
        const char* result;
    } cases[] = {
        {"/prog/app", nullptr, 260, true, "/prog"},
        {"/prog/app", "MASTER.INS", 260, true, "/prog/MASTER.INS"},
        {"/prog/app", "", 260, true, "/prog/"},
        {"/app", nullptr, 260, true, "/"},
        {"/app", "x.ini", 260, true, "/x.ini"},
        {"app", nullptr, 260, true, ""},
        {"app", "x.ini", 260, true, "x.ini"},
        // The buffer must hold the module file name plus the name and the zero.
        {"/prog/app", "MASTER.INS", 20, true, "/prog/MASTER.INS"},
        {"/prog/app", "MASTER.INS", 19, false, ""},
        {"/prog/app", nullptr, 10, true, "/prog"},
        {"/prog/app", nullptr, 9, false, ""},
    };
    for (const auto& c : cases) {
        char buf[260] = "";
        EXPECT_EQ(ModuleDirPathOf(c.file, buf, c.size, c.name), c.ok) << c.file << " " << c.size;
        // The text is compared for accepted rows alone, so the "" in the refused rows is not a
        // checked promise.
        if (c.ok) {
            EXPECT_STREQ(buf, c.result) << c.file;
        }
    }
}

TEST(ModulePath, AnswersTheProgramDataFolder)
{
    TestHome testHome("Prog");
    const std::string& home = testHome.Path();
    char buf[260];
    ASSERT_TRUE(GetModuleDirPath(nullptr, buf, sizeof buf, nullptr));
    EXPECT_EQ(std::string(buf), home);
    ASSERT_TRUE(GetModuleDirPath(nullptr, buf, sizeof buf, "RODOVI.INI"));
    EXPECT_EQ(std::string(buf), home + "/RODOVI.INI");
    // A buffer of home.size() bytes has no room for the terminating zero.
    EXPECT_FALSE(GetModuleDirPath(nullptr, buf, home.size(), nullptr));
}

TEST(ModulePath, MakePathCases)
{
    // Here the limit is the finished path: "/songs/demo.SQP" has 15 characters, so 16 bytes
    // suffice and 15 do not.
    const struct {
        const char* folder;
        const char* name;
        const char* ext;
        size_t size;
        bool ok;
        const char* result;
    } cases[] = {
        {"/songs/", "demo", "SQP", 260, true, "/songs/demo.SQP"},
        {"/songs/", "demo", ".SQP", 260, true, "/songs/demo.SQP"},
        {"/songs", "demo", "SQP", 260, true, "/songs/demo.SQP"},
        {"/songs", "demo", nullptr, 260, true, "/songs/demo"},
        {"/songs", "demo", "", 260, true, "/songs/demo"},
        {"", "demo", "SQP", 260, true, "demo.SQP"}, // no folder: stays relative, not at the root
        {"/", "demo", nullptr, 260, true, "/demo"},
        {"/songs", "demo", "SQP", 16, true, "/songs/demo.SQP"},
        {"/songs", "demo", "SQP", 15, false, "untouched"},
    };
    for (const auto& c : cases) {
        // The prefilled text shows that a refused call leaves the buffer unwritten.
        char buf[260] = "untouched";
        EXPECT_EQ(MakePath(buf, c.size, c.folder, c.name, c.ext), c.ok) << c.folder << c.name;
        EXPECT_STREQ(buf, c.result) << c.folder << c.name;
    }
}
