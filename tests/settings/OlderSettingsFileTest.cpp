// The older settings-file layout at the first start: a fixture "TUNEMILL.INI" ends as settings
// values and folders (the templates take the songs folder), its moved keys and sections gone as
// Python's configparser reads the file, the ".001" backup equal to the fixture, and a second
// start changing nothing.
#include "SettingsFixture.h"
#include "support/TestPaths.h"

#include "platform/profile/PrivateProfile.h"
#include "settings/OlderSettingsFile.h"
#include "settings/RegKey.h"
#include "settings/UserPath.h"
#include "support/ConfigParser.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

namespace {

class OlderSettingsFileTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        std::filesystem::create_directories(songs);
        std::filesystem::create_directories(waves);
        std::filesystem::create_directories(videos);
        std::ifstream in(hd::test::DataPath() + "/settings/older-TUNEMILL.INI", std::ios::binary);
        fixture.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_FALSE(fixture.empty());
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"@SONGS@", songs}, {"@WAVES@", waves}})
            fixture.replace(fixture.find(from), from.size(), to);
        WriteFile("TUNEMILL.INI", fixture);
        for (const char* name : {"SqpFolder", "TplFolder", "KspFolder", "LayoutFolder", "WavFileFolder",
                                 "VideoFileFolder", "SysxFileFolder", "PlayListFolder", "GrooveFolder", "PanelFolder"})
            folders[name] = std::make_unique<CUserPath>(0, name);
        folders["VideoFileFolder"]->SetDefault(videos, true);
    }
    void TearDown() override
    {
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        SettingsTest::TearDown();
    }
    UserFolderLookup Lookup()
    {
        return [this](const char* name) -> CUserPath* {
            auto it = folders.find(name);
            return it == folders.end() ? nullptr : it->second.get();
        };
    }
    // "section/key=value" lines as configparser reads the file.
    std::string ConfigParser() const { return ConfigParserDump(Path("TUNEMILL.INI")); }

    std::string songs = Path("older/songs"), waves = Path("older/waves"), videos = Path("videos");
    std::string fixture;
    std::map<std::string, std::unique_ptr<CUserPath>> folders;
};

TEST_F(OlderSettingsFileTest, MovesTheOlderLayoutOnceAndKeepsABackup)
{
    ASSERT_TRUE(MigrateOlderSettingsAtFirstStart(Path("TUNEMILL.INI"), Lookup()));
    CRegKey main;
    EXPECT_EQ(main.GetDword("AutoSaveMinutes", 0), 10u);
    EXPECT_EQ(main.GetDword("AutoSaveChanges", 0), 25u);
    EXPECT_EQ(static_cast<int32_t>(main.GetDword("BaseOctave", 0)), -1);
    EXPECT_EQ(main.GetStringEx("Wallpaper", "?"), "-none-");
    EXPECT_EQ(CRegKey("Recent Files List").GetStringEx("File0", ""), "/music/a.sqp");
    EXPECT_EQ(CRegKey("Color Assignments").GetDword("Drawing", 99), 12u);
    EXPECT_EQ(CRegKey("Color Assignments").GetDword("Window Background", 99), 16u);
    EXPECT_EQ(CRegKey("Track View").GetDword("ZoomX", 99), 4u);
    EXPECT_EQ(CRegKey("Big Time").GetStringEx("FontName", ""), "Sans Serif");
    EXPECT_EQ(CRegKey("Big Time").GetDword("FontSize", 0), 48u);
    // Folders: the songs folder, followed by the templates; the wave folder of its own key; the
    // video folder as it was.
    EXPECT_EQ(folders["SqpFolder"]->GetDefault(), songs);
    EXPECT_EQ(folders["TplFolder"]->GetDefault(), songs);
    EXPECT_EQ(folders["GrooveFolder"]->GetDefault(), songs);
    EXPECT_EQ(folders["WavFileFolder"]->GetDefault(), waves);
    EXPECT_EQ(folders["VideoFileFolder"]->GetDefault(), videos);
    EXPECT_EQ(CRegKey("UserPaths").GetStringEx("SqpFolder", ""), songs);

    // What is left of the file: the keys nobody moves, in file order.
    EXPECT_EQ(ConfigParser(), "Wintune/MultipleInstance=1\nWintune/AudExtDLL=ext.so\n");
    EXPECT_EQ(ReadFile("TUNEMILL.001"), fixture);

    // A second start changes nothing, even with keys back in the file.
    WriteFile("TUNEMILL.INI", fixture);
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(MigrateOlderSettingsAtFirstStart(Path("TUNEMILL.INI"), Lookup()));
    EXPECT_EQ(ReadFile("TUNEMILL.INI"), fixture);
    EXPECT_FALSE(std::filesystem::exists(Path("TUNEMILL.002")));
}

// A file of the present layout needs no backup and loses nothing.
TEST_F(OlderSettingsFileTest, PresentLayoutIsLeftAlone)
{
    const std::string present = "[WINTUNE]\nMultipleInstance=1\nAudExtDLL=ext.so\n";
    WriteFile("TUNEMILL.INI", present);
    EXPECT_TRUE(MigrateOlderSettingsAtFirstStart(Path("TUNEMILL.INI"), Lookup()));
    EXPECT_EQ(ReadFile("TUNEMILL.INI"), present);
    EXPECT_FALSE(std::filesystem::exists(Path("TUNEMILL.001")));
}

}  // namespace
