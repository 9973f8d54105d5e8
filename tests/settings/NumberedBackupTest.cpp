// Numbered backup copies: numbering, case, folders with dots, never overwriting.
#include "SettingsFixture.h"

#include "QRVUtil/NumberedBackup.h"

#include <sys/stat.h>

using NumberedBackupTest = SettingsTest;

// Each case gets a folder of its own, so numbers left by one case can't raise the next case's
// result. Every file placed there holds its own name as text, which lets the content check tell
// which file was copied.
TEST_F(NumberedBackupTest, NextNumberAfterTheHighestNumericExtension)
{
    struct Case { std::vector<std::string> present; std::string file; std::string expected; };
    // The next number is one above the highest all-digit extension, padded to three digits: 009
    // gives 010, while "7z" and "old" don't count. The padding is a minimum, so 999 gives 1000.
    const std::vector<Case> cases = {
        {{"SETUP.INI"}, "SETUP.INI", "SETUP.001"},
        {{"SETUP.INI", "SETUP.001"}, "SETUP.INI", "SETUP.002"},
        {{"SETUP.INI", "SETUP.009", "SETUP.7z", "SETUP.old"}, "SETUP.INI", "SETUP.010"},
        {{"SETUP.INI", "setup.005"}, "SETUP.INI", "SETUP.001"},  // other case, other file
        {{"SETUP.INI", "SETUPX.004"}, "SETUP.INI", "SETUP.001"},
        {{"NOEXT", "NOEXT.002"}, "NOEXT", "NOEXT.003"},
        {{"a.b.c", "a.b.999"}, "a.b.c", "a.b.1000"},
        {{".hidden"}, ".hidden", ".hidden.001"},
    };
    for (const Case& c : cases) {
        // The index comes from the address of c, which works only while c is a reference into
        // cases; a copy would break it.
        std::string sub = Path("case" + std::to_string(&c - cases.data()));
        std::filesystem::create_directory(sub);
        for (const std::string& f : c.present)
            std::ofstream(sub + "/" + f) << f;
        std::string made;
        EXPECT_TRUE(MakeNumberedBackup(sub + "/" + c.file, &made)) << c.file;
        EXPECT_EQ(made, sub + "/" + c.expected);
        std::ifstream in(made);
        std::string content;
        in >> content;
        EXPECT_EQ(content, c.file);
    }
}

TEST_F(NumberedBackupTest, DotInFolderNameIsNotTheExtension)
{
    // The only dot in this path is in the folder name. README has no extension to replace, so the
    // number is appended: 001 is there, 002 follows.
    std::filesystem::create_directory(Path("v1.5"));
    WriteFile("v1.5/README", "r");
    WriteFile("v1.5/README.001", "old");
    std::string made;
    ASSERT_TRUE(MakeNumberedBackup(Path("v1.5/README"), &made));
    EXPECT_EQ(made, Path("v1.5/README.002"));
}

TEST_F(NumberedBackupTest, RefusesMissingFilesAndNeverOverwrites)
{
    EXPECT_FALSE(MakeNumberedBackup(Path("MISSING.INI")));
    EXPECT_FALSE(MakeNumberedBackup(m_dir));  // a folder is not a file
    WriteFile("S.INI", "new");
    WriteFile("S.001", "first backup");
    ASSERT_TRUE(MakeNumberedBackup(Path("S.INI")));
    EXPECT_EQ(ReadFile("S.001"), "first backup");
    EXPECT_EQ(ReadFile("S.002"), "new");
    // A read-only folder: the copy fails and leaves nothing behind.
    if (geteuid() != 0) {
        // Root may write despite these mode bits, hence the check above. The mode is put back
        // before the last check so the folder can be changed again.
        chmod(m_dir.c_str(), 0555);
        EXPECT_FALSE(MakeNumberedBackup(Path("S.INI")));
        chmod(m_dir.c_str(), 0755);
        EXPECT_FALSE(std::filesystem::exists(Path("S.003")));
    }
}
