// Typed settings keys: defaults on every kind of miss, exact-size binary reads, tree copy/delete.
#include "SettingsFixture.h"

#include "QRVUtil/RegKeyBase.h"

#include <cstring>

using RegKeyBaseTest = SettingsTest;

namespace {
// Shared by the writing helper and the tests that open the key again, so both must use the same
// path.
const char* const kPath = "Software\\Test";

// One value of each type, written through the key class.
void WriteSamples()
{
    CRegKeyBase key(kPath, nullptr, CRegKeyBase::modeCreate, REG_ROOT_CURRENT_USER);
    // In a helper a failed ASSERT leaves only the helper; the calling test goes on and would then
    // fail on its own reads.
    ASSERT_TRUE(key.IsOpen());
    EXPECT_EQ(key.SetString("Text", "stored"), 0);
    EXPECT_EQ(key.SetDword("Number", 42), 0);
    EXPECT_EQ(key.SetBinary("Block", "\x01\x02\x03\x04", 4), 0);
}
} // namespace

// Runs every kind of read against every kind of value, so a type mismatch, a missing value and a
// closed key must all end in the caller's default.
TEST_F(RegKeyBaseTest, ReadsAnswerTheDefaultUnlessTypeMatches)
{
    WriteSamples();
    CRegKeyBase open(kPath, "", CRegKeyBase::modeOpen, REG_ROOT_CURRENT_USER);  // "" adds no "\"
    CRegKeyBase closed("Software\\Missing", nullptr, CRegKeyBase::modeOpen, REG_ROOT_CURRENT_USER);
    ASSERT_TRUE(open.IsOpen());
    // modeOpen does not create a missing key. The object still exists and can be called, which the
    // last case and the writes at the end rely on.
    EXPECT_FALSE(closed.IsOpen());

    // Each row holds the expected answer of all the read calls for one name. "dflt" and 7 are the
    // defaults passed below, and a size of 0 stands for no block.
    struct Case { const CRegKeyBase* key; const char* name; const char* text; uint32_t number; uint32_t binSize; };
    const Case cases[] = {
        {&open, "Text", "stored", 7, 0},    // text: numbers and blocks fall back
        {&open, "Number", "dflt", 42, 0},   // number: text falls back
        {&open, "Block", "dflt", 7, 4},     // block: both fall back
        {&open, "Missing", "dflt", 7, 0},
        {&closed, "Text", "dflt", 7, 0},    // key not open
    };
    for (const Case& c : cases) {
        char buf[32];
        // The comma runs GetString first and then hands buf to the comparison, so the text is
        // checked and the returned count ignored.
        EXPECT_STREQ((c.key->GetString(c.name, "dflt", buf, sizeof buf), buf), c.text) << c.name;
        EXPECT_EQ(c.key->GetStringEx(c.name, "dflt"), c.text) << c.name;
        EXPECT_EQ(c.key->GetDword(c.name, 7), c.number) << c.name;
        EXPECT_EQ(c.key->GetBinarySize(c.name), c.binSize) << c.name;
    }
    char buf[8];
    // The count leaves out the terminator: "stored" has 6 characters.
    EXPECT_EQ(open.GetString("Text", "d", buf, sizeof buf), 6);
    // A text that does not fit gives the default, and a long default is cut, never overrun.
    char small[4];
    // "stored" needs 7 bytes and only 4 are there. The stored text is not cut to fit; the default
    // "xy" takes its place.
    EXPECT_EQ(open.GetString("Text", "xy", small, sizeof small), 2);
    EXPECT_STREQ(small, "xy");
    // A default is cut instead: three characters and the terminator fill the 4 bytes.
    EXPECT_EQ(open.GetString("Missing", "toolong", small, sizeof small), 3);
    EXPECT_STREQ(small, "too");
    // Writes through a key that is not open report failure.
    EXPECT_NE(closed.SetDword("x", 1), 0);
    EXPECT_NE(closed.SetString("x", "y"), 0);
    EXPECT_NE(closed.SetBinary("x", "y", 1), 0);
}

TEST_F(RegKeyBaseTest, BinaryIsReadOnlyAtItsStoredSize)
{
    WriteSamples();
    CRegKeyBase key(kPath, nullptr, CRegKeyBase::modeOpen, REG_ROOT_CURRENT_USER);
    // One byte less and one more than the stored four. The filler proves that a refused read
    // leaves the buffer as it was, without a partial copy.
    for (uint32_t size : {3u, 5u}) {
        uint8_t buf[8];
        std::memset(buf, 0xEE, sizeof buf);
        EXPECT_EQ(key.GetBinary("Block", buf, size), 0u) << size;
        for (uint8_t b : buf)
            EXPECT_EQ(b, 0xEE) << size;
    }
    uint8_t buf[4] = {};
    EXPECT_EQ(key.GetBinary("Block", buf, 4), 4u);
    EXPECT_EQ(std::memcmp(buf, "\x01\x02\x03\x04", 4), 0);
    // A number is four bytes as well, so the size would fit; it is the type that makes this read
    // fail.
    EXPECT_EQ(key.GetBinary("Number", buf, 4), 0u);  // a number is not a block
}

TEST_F(RegKeyBaseTest, OpenModesRootsAndTheAccessSwitch)
{
    // This must come before the create below: it shows that the key is absent at first, so the
    // later open proves that modeCreate made it. The create joins "A" and "B" into the same path
    // that the open passes as one string.
    EXPECT_FALSE(CRegKeyBase("A\\B", nullptr, CRegKeyBase::modeOpen, REG_ROOT_CURRENT_USER).IsOpen());
    EXPECT_TRUE(CRegKeyBase("A", "B", CRegKeyBase::modeCreate, REG_ROOT_CURRENT_USER).IsOpen());
    EXPECT_TRUE(CRegKeyBase("A\\B", nullptr, CRegKeyBase::modeOpen, REG_ROOT_CURRENT_USER).IsOpen());
    EXPECT_FALSE(CRegKeyBase("A", nullptr, CRegKeyBase::modeCreate, 0).IsOpen());
    // "A" was made under the current user only, so the same name under another root does not open.
    EXPECT_FALSE(CRegKeyBase("A", nullptr, CRegKeyBase::modeOpen, REG_ROOT_CLASSES).IsOpen());

    SetRegistryDisabled(true);
    EXPECT_FALSE(CRegKeyBase("A", nullptr, CRegKeyBase::modeOpen, REG_ROOT_CURRENT_USER).IsOpen());
    // The last argument opens the key although access is switched off.
    EXPECT_TRUE(CRegKeyBase("A", nullptr, CRegKeyBase::modeOpen, REG_ROOT_CURRENT_USER, true).IsOpen());
    // The switch belongs to no key object, so it must be turned back on or later opens in this
    // process would fail.
    SetRegistryDisabled(false);
}

// Each level gets values made from its own path, so a value copied to the wrong level would show.
TEST_F(RegKeyBaseTest, CopyKeyTreeKeepsTypesAndClassesThreeLevelsDeep)
{
    HREGKEY cu = RegRootKey(REG_ROOT_CURRENT_USER);
    HREGKEY k = nullptr;
    const char* const levels[] = {"Src\\L1", "Src\\L1\\L2", "Src\\L1\\L2\\L3"};
    for (const char* level : levels) {
        ASSERT_EQ(RegCreateKey(cu, level, &k, std::string("class of ") + level), REG_OK);
        // An empty name with a parent handle stands for the parent itself, so the values land in
        // the level just created.
        CRegKeyBase key("", CRegKeyBase::modeOpen, k);
        key.SetString("s", level);
        // The path lengths are 6, 9 and 12, which gives every level a different number.
        key.SetDword("d", static_cast<uint32_t>(std::strlen(level)));
        key.SetBinary("b", level, 3);
        RegCloseKey(k);
    }
    {
        CRegKeyBase dst("Dst", nullptr, CRegKeyBase::modeCreate, REG_ROOT_CURRENT_USER);
        dst.SetString("s", "kept unless overwritten");
        dst.SetDword("only", 1);
        CRegKeyBase src("Src", nullptr, CRegKeyBase::modeOpen, REG_ROOT_CURRENT_USER);
        // The contents of Src go into Dst, so L1 becomes Dst\L1 and not Dst\Src\L1. Values of Dst
        // that the source lacks stay, which "only" checks below.
        EXPECT_EQ(CopyKeyTree(src, dst), REG_OK);
        // Copying a key into its own subtree would never end.
        CRegKeyBase inside("Src\\L1\\L2", nullptr, CRegKeyBase::modeOpen, REG_ROOT_CURRENT_USER);
        EXPECT_EQ(CopyKeyTree(src, inside), REG_ERR_INVALID_PARAMETER);
    }
    RegUnloadAll();  // and through the file
    for (const char* level : levels) {
        // Skipping the three letters of "Src" leaves "\L1", so the copied key is "Dst\L1". The
        // stored text still names the source path.
        std::string copied = std::string("Dst") + (level + 3);
        CRegKeyBase key(copied.c_str(), nullptr, CRegKeyBase::modeOpen, REG_ROOT_CURRENT_USER);
        ASSERT_TRUE(key.IsOpen()) << copied;
        EXPECT_EQ(key.GetStringEx("s"), level);
        EXPECT_EQ(key.GetDword("d", 0), std::strlen(level));
        char b[3];
        EXPECT_EQ(key.GetBinary("b", b, 3), 3u);
        EXPECT_EQ(std::memcmp(b, level, 3), 0);
    }
    CRegKeyBase dst("Dst", nullptr, CRegKeyBase::modeOpen, REG_ROOT_CURRENT_USER);
    EXPECT_EQ(dst.GetDword("only", 0), 1u);
    std::string name, cls;
    HREGKEY l1 = nullptr;
    ASSERT_EQ(RegOpenKey(dst, "L1", &l1), REG_OK);
    // The class is read by enumerating the parent, so L2's class comes from listing the subkeys of
    // L1.
    ASSERT_EQ(RegEnumKey(l1, 0, &name, &cls), REG_OK);
    EXPECT_EQ(name, "L2");
    EXPECT_EQ(cls, "class of Src\\L1\\L2");
    RegCloseKey(l1);
}

TEST_F(RegKeyBaseTest, DeleteKeyTreeRemovesEveryLevelAndRefusesEmptyNames)
{
    // Creating a deep path also makes the missing levels above it, so Victim has two branches, one
    // of them two levels deep.
    CRegKeyBase("Top\\Victim\\A\\A1", nullptr, CRegKeyBase::modeCreate, REG_ROOT_CURRENT_USER).SetDword("x", 1);
    CRegKeyBase("Top\\Victim\\B", nullptr, CRegKeyBase::modeCreate, REG_ROOT_CURRENT_USER).SetDword("x", 1);
    CRegKeyBase("Top\\Sibling", nullptr, CRegKeyBase::modeCreate, REG_ROOT_CURRENT_USER).SetDword("x", 1);
    CRegKeyBase top("Top", nullptr, CRegKeyBase::modeOpen, REG_ROOT_CURRENT_USER);
    // An empty or null name must not be taken as Top itself, which would delete the whole tree.
    // The open of Victim below shows that nothing was removed.
    EXPECT_EQ(DeleteKeyTree(top, ""), REG_ERR_BADKEY);
    EXPECT_EQ(DeleteKeyTree(top, nullptr), REG_ERR_BADKEY);
    EXPECT_EQ(top.DeleteSubKeyTree(""), REG_ERR_BADKEY);
    EXPECT_TRUE(CRegKeyBase("Victim", CRegKeyBase::modeOpen, top).IsOpen());
    // The name matches in any case and the key goes with all its levels. Sibling must survive, and
    // a second delete finds nothing.
    EXPECT_EQ(top.DeleteSubKeyTree("victim"), 0);
    EXPECT_FALSE(CRegKeyBase("Victim", CRegKeyBase::modeOpen, top).IsOpen());
    EXPECT_TRUE(CRegKeyBase("Sibling", CRegKeyBase::modeOpen, top).IsOpen());
    EXPECT_EQ(top.DeleteSubKeyTree("Victim"), REG_ERR_NOT_FOUND);
}
