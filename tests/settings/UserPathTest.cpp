// User folders: defaults, fallback to the program's folder, reduction of file paths.
#include "SettingsFixture.h"

#include "settings/RegKey.h"
#include "settings/UserPath.h"

using UserPathTest = SettingsTest;

TEST_F(UserPathTest, FolderRules)
{
    std::filesystem::create_directories(Path("songs/old"));
    WriteFile("songs/demo.sqp", "x");
    struct Case { std::string in; bool fallback; bool valid; std::string out; };
    const Case cases[] = {
        {"  " + Path("songs") + "/ ", false, true, Path("songs")},
        {Path("songs/demo.sqp"), false, true, Path("songs")},       // a file gives its folder
        {Path("songs/new.sqp"), false, true, Path("songs")},        // so does a file to be made
        {Path("gone/deeper"), false, false, ""},
        {Path("gone/deeper"), true, true, m_dir},                   // the program's folder
        {"", true, true, m_dir},
        {"relative/folder", false, false, ""},
        {"/", false, true, "/"},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        EXPECT_EQ(NormalizeFolder(s, c.fallback), c.valid) << c.in;
        if (c.valid) {
            EXPECT_EQ(s, c.out) << c.in;
        }
    }
}

TEST_F(UserPathTest, DefaultsLoadSaveAndParents)
{
    std::filesystem::create_directories(Path("songs"));
    {
        CUserPath sqp(0, "SqpFolder");
        EXPECT_EQ(sqp.GetDefault(), m_dir);  // never the installed program's folder
        sqp.SetDefault(Path("songs/"), true);
        EXPECT_EQ(sqp.GetPath(), Path("songs"));
    }
    RegUnloadAll();
    CUserPath sqp(0, "SqpFolder");
    CUserPath tpl(0, "TplFolder", &sqp);
    EXPECT_EQ(sqp.GetDefault(), Path("songs"));
    EXPECT_EQ(tpl.GetDefault(), Path("songs"));
    EXPECT_EQ(CRegKey("UserPaths").GetStringEx("SqpFolder"), Path("songs"));

    // The current folder follows the user; an unusable path leaves it as it was.
    EXPECT_TRUE(tpl.SetPath(m_dir + "/"));
    EXPECT_EQ(tpl.GetPath(), m_dir);
    EXPECT_FALSE(tpl.SetPath(Path("nope/nope")));
    EXPECT_EQ(tpl.GetPath(), m_dir);
    EXPECT_EQ(tpl.GetDefault(), Path("songs"));
    EXPECT_EQ(tpl.MakePath("NORMAL", "TPL"), m_dir + "/NORMAL.TPL");
    EXPECT_EQ(tpl.MakePath("x", ".tpl"), m_dir + "/x.tpl");
    EXPECT_EQ(tpl.MakePath("x"), m_dir + "/x");
}

TEST_F(UserPathTest, StoredFolderThatVanishedFallsBack)
{
    CRegKey("UserPaths", CRegKeyBase::modeCreate).SetString("WavFileFolder", Path("removed/audio").c_str());
    CRegKey("UserPaths", CRegKeyBase::modeCreate).SetString("GrooveFolder", Path("grooves.txt").c_str());
    WriteFile("grooves.txt", "");
    EXPECT_EQ(CUserPath(0, "WavFileFolder").GetPath(), m_dir);
    EXPECT_EQ(CUserPath(0, "GrooveFolder").GetPath(), m_dir);  // a stored file gives its folder
}
