// Settings of an older version taken over into the product key.
#include "SettingsFixture.h"

#include "settings/RegKey.h"
#include "settings/SettingsMigration.h"

using SettingsMigrationTest = SettingsTest;

namespace {
// Builds the settings tree of one older version. The marker tells afterwards which version was
// copied, and the subkeys cover the different outcomes: one is renamed, two are dropped and one is
// kept as it is.
void MakeOlder(const char* product, const char* version, uint32_t marker)
{
    std::string path = std::string(kMakerKey) + "\\" + product + "\\" + version;
    CRegKey older(CRegKey::AbsolutePath{}, path.c_str(), CRegKeyBase::modeCreate);
    older.SetDword("Marker", marker);
    CRegKeyBase recent("Recent Files List", CRegKeyBase::modeCreate, older);
    recent.SetString("File1", ("/songs/" + std::string(version) + ".sqp").c_str());
    CRegKeyBase("Open Views", CRegKeyBase::modeCreate, older).SetDword("Tempo", 1);
    CRegKeyBase("ToolBars0.92-Bar15", CRegKeyBase::modeCreate, older).SetDword("x", 1);
    CRegKeyBase("Presets\\{GUID}", CRegKeyBase::modeCreate, older).SetBinary("Mine", "abc", 3);
}
} // namespace

TEST_F(SettingsMigrationTest, NewestOlderVersionIsCopiedAndTidied)
{
    // Two candidates under different product names: 7.0 has to win over 6.0, which the marker and
    // the recent file's name both show.
    MakeOlder("Tunemill Sequencer", "7.0", 7);
    MakeOlder("Tunemill Hearthdesk", "6.0", 6);
    // A value already in the product key must survive the copy.
    CRegKey("", CRegKeyBase::modeCreate).SetDword("Existing", 1);
    ASSERT_TRUE(CopyOlderVersionSettings());

    CRegKey product;
    EXPECT_EQ(product.GetDword("Marker", 0), 7u);
    EXPECT_EQ(product.GetDword("Existing", 0), 1u);
    EXPECT_EQ(CRegKey("Recent File List").GetStringEx("File1"), "/songs/7.0.sqp");
    EXPECT_FALSE(CRegKey("Recent Files List").IsOpen());
    EXPECT_FALSE(CRegKey("Open Views").IsOpen());
    EXPECT_FALSE(CRegKey("ToolBars0.92-Bar15").IsOpen());
    char preset[3];
    EXPECT_EQ(CRegKey("Presets\\{GUID}").GetBinary("Mine", preset, 3), 3u);
}

TEST_F(SettingsMigrationTest, NothingOlderMeansNothingCopied)
{
    EXPECT_FALSE(CopyOlderVersionSettings());
    // A search that finds nothing must not leave an empty product key behind.
    EXPECT_FALSE(CRegKey().IsOpen());
}

TEST_F(SettingsMigrationTest, RenameLeavesAnExistingTargetAlone)
{
    CRegKey("Old\\Deep", CRegKeyBase::modeCreate).SetString("v", "old");
    CRegKey("New", CRegKeyBase::modeCreate).SetString("v", "new");
    // "New" exists, so the call must change neither the source nor the target.
    RenameSettingsKey("Old", "New");
    EXPECT_EQ(CRegKey("New").GetStringEx("v"), "new");
    EXPECT_TRUE(CRegKey("Old\\Deep").IsOpen());

    // "Moved" does not exist yet, so the key goes over together with its subkeys.
    RenameSettingsKey("Old", "Moved");
    EXPECT_FALSE(CRegKey("Old").IsOpen());
    EXPECT_EQ(CRegKey("Moved\\Deep").GetStringEx("v"), "old");
}
