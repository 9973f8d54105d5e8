// The settings store: persistence through its text file, damaged files, names and deletion rules.
#include "SettingsFixture.h"

#include "platform/registry/Registry.h"

#include <cstring>

namespace {
// A failure is reported with its path and the test goes on with a null key. The caller owns the
// returned handle and closes it.
HREGKEY Create(HREGKEY parent, const std::string& path)
{
    HREGKEY key = nullptr;
    EXPECT_EQ(RegCreateKey(parent, path, &key), REG_OK) << path;
    return key;
}

std::string QueryText(HREGKEY key, const std::string& name)
{
    char buf[256] = {};
    uint32_t type = 0, size = sizeof buf;
    if (RegQueryValue(key, name, &type, buf, &size) != REG_OK || type != REG_SZ)
        return "<none>";
    return std::string(buf);
}
} // namespace

using RegistryTest = SettingsTest;

TEST_F(RegistryTest, ValuesOfEveryTypeSurviveASaveAndReload)
{
    HREGKEY cu = RegRootKey(REG_ROOT_CURRENT_USER);
    // Key path, value names and text contain characters that the file uses for its own layout:
    // brackets, "=", "%" and line breaks. They come back unchanged only if the store escapes them.
    HREGKEY key = Create(cu, "Software\\Maker\\Prod=uct [x]\\8.0");
    const std::string awkward = " lead%, tab\tnew\nline=eq \\ trail ";
    const uint8_t blob[] = {0, 1, 0xFF, '\n', '%'};
    // Above INT_MAX, so reading it back as a signed number would not do.
    const uint32_t number = 0xFFFFFFFEu;
    const char noTerminator[] = {'a', 'b'};
    // The size counts the terminator here, while "Raw" is stored without one. The store must keep
    // the exact byte count and add nothing, as the size 2 checked below shows.
    EXPECT_EQ(RegSetValue(key, "Text", REG_SZ, awkward.c_str(), uint32_t(awkward.size() + 1)), REG_OK);
    EXPECT_EQ(RegSetValue(key, "odd=name]\\", REG_BINARY, blob, sizeof blob), REG_OK);
    EXPECT_EQ(RegSetValue(key, "Num", REG_DWORD, &number, 4), REG_OK);
    EXPECT_EQ(RegSetValue(key, "Empty", REG_BINARY, nullptr, 0), REG_OK);
    EXPECT_EQ(RegSetValue(key, "Raw", REG_SZ, noTerminator, 2), REG_OK);
    EXPECT_EQ(RegSetValue(key, "Other", 7, blob, 3), REG_OK);
    HREGKEY empty = Create(key, "Empty Key");
    RegCloseKey(empty);
    RegCloseKey(key);

    // Everything after this comes from the file. The root handle cu stays usable across the
    // unload, but key was closed before and is opened anew.
    RegUnloadAll();
    EXPECT_FALSE(RegRootWasDamaged(REG_ROOT_CURRENT_USER));
    ASSERT_EQ(RegOpenKey(cu, "SOFTWARE\\maker\\prod=uct [X]\\8.0", &key), REG_OK);
    EXPECT_EQ(QueryText(key, "text"), awkward);
    uint8_t got[8] = {};
    uint32_t type = 0, size = sizeof got;
    ASSERT_EQ(RegQueryValue(key, "ODD=NAME]\\", &type, got, &size), REG_OK);
    EXPECT_EQ(type, REG_BINARY);
    ASSERT_EQ(size, sizeof blob);
    EXPECT_EQ(std::memcmp(got, blob, sizeof blob), 0);
    uint32_t n = 0;
    // size is both input and output: the last call left 5 in it, so it is set again to the room in
    // n.
    size = 4;
    ASSERT_EQ(RegQueryValue(key, "Num", &type, &n, &size), REG_OK);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(n, number);
    struct Expect { const char* name; uint32_t type; uint32_t size; };
    for (const Expect& e : {Expect{"Empty", REG_BINARY, 0}, Expect{"Raw", REG_SZ, 2}, Expect{"Other", 7, 3}}) {
        // With a null buffer the call only reports type and size, so an old value in size does no
        // harm.
        ASSERT_EQ(RegQueryValue(key, e.name, &type, nullptr, &size), REG_OK) << e.name;
        EXPECT_EQ(type, e.type) << e.name;
        EXPECT_EQ(size, e.size) << e.name;
    }
    // Values enumerate in the order they were made; the empty key was kept.
    std::string name;
    ASSERT_EQ(RegEnumValue(key, 0, &name), REG_OK);
    EXPECT_EQ(name, "Text");
    // Six values were set, at indexes 0 to 5, so 6 is the first one past the end.
    EXPECT_EQ(RegEnumValue(key, 6, &name), REG_ERR_NO_MORE_ITEMS);
    HREGKEY sub = nullptr;
    EXPECT_EQ(RegOpenKey(key, "empty key", &sub), REG_OK);
    RegCloseKey(sub);
    RegCloseKey(key);
}

TEST_F(RegistryTest, DamagedFileIsReadAsFarAsSoundAndKept)
{
    const std::string text =
        "HEARTHDESK-SETTINGS 1\n"
        "[Software\\Good]\n"
        "sz A=1\n"
        "dword Bad=12x\n"          // unreadable number: this line only is lost
        "[Software\\Bro%ZZken]\n"  // unreadable key: its values must not land elsewhere
        "sz Lost=x\n"
        "[Software\\Good\\Sub]\n"
        "hex Bin=01 0\n"            // odd hex digit count
        "sz B=2\n"
        "sz Trunc=half";            // cut off without a newline: still a sound line
    WriteFile("settings-user.reg", text);
    // No key has been opened yet in this test, so asking about damage is what makes the store read
    // the file. The original text must then stand unchanged in the ".damaged" copy.
    EXPECT_TRUE(RegRootWasDamaged(REG_ROOT_CURRENT_USER));
    EXPECT_EQ(ReadFile("settings-user.reg.damaged"), text);

    HREGKEY cu = RegRootKey(REG_ROOT_CURRENT_USER), good = nullptr, sub = nullptr;
    ASSERT_EQ(RegOpenKey(cu, "Software\\Good", &good), REG_OK);
    EXPECT_EQ(QueryText(good, "A"), "1");
    // Good is the last sound key before the unreadable header, so a reader that just skipped the
    // header would put "Lost" here.
    EXPECT_EQ(QueryText(good, "Lost"), "<none>");
    // Only the line with the bad number is dropped; A from the same section was read.
    EXPECT_EQ(RegQueryValue(good, "Bad", nullptr, nullptr, nullptr), REG_ERR_NOT_FOUND);
    ASSERT_EQ(RegOpenKey(good, "Sub", &sub), REG_OK);
    EXPECT_EQ(QueryText(sub, "B"), "2");
    EXPECT_EQ(QueryText(sub, "Trunc"), "half");
    std::string name;
    EXPECT_EQ(RegEnumKey(cu, 0, &name), REG_OK);
    EXPECT_EQ(name, "Software");
    RegCloseKey(sub);
    RegCloseKey(good);
}

TEST_F(RegistryTest, GarbageFileGivesAnEmptyStore)
{
    static const char garbage[] = "\x00\xff[[[\n=\n\x01 x=y\n[]\n";
    // The text starts with a zero byte, so the length must be passed or the string would come out
    // empty. The -1 leaves out the literal's own terminator.
    WriteFile("settings-user.reg", std::string(garbage, sizeof garbage - 1));
    HREGKEY cu = RegRootKey(REG_ROOT_CURRENT_USER), key = nullptr;
    EXPECT_TRUE(RegRootWasDamaged(REG_ROOT_CURRENT_USER));
    // Asking for the first subkey shows that no line of the garbage became a key.
    EXPECT_EQ(RegEnumKey(cu, 0, nullptr), REG_ERR_NO_MORE_ITEMS);
    // The store still works and its next save replaces the garbage.
    key = Create(cu, "Software\\X");
    RegSetValue(key, "v", REG_SZ, "ok", 3);
    RegCloseKey(key);
    RegUnloadAll();
    // The unload forces a new read, and the file written meanwhile is sound, so the damage mark is
    // gone.
    EXPECT_FALSE(RegRootWasDamaged(REG_ROOT_CURRENT_USER));
}

TEST_F(RegistryTest, SaveIsAtomicAndLeavesNoTemporaryFiles)
{
    HREGKEY key = Create(RegRootKey(REG_ROOT_LOCAL_MACHINE), "Software\\M");
    RegSetValue(key, "v", REG_SZ, "1", 2);
    RegCloseKey(key);  // the last change of a closed handle reaches the file
    EXPECT_NE(ReadFile("settings-machine.reg").find("sz v=1"), std::string::npos);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_dir)) {
        ++files;
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos);
    }
    // One file only: the machine store was changed, and the user store, not touched here, made no
    // file of its own.
    EXPECT_EQ(files, 1);
}

TEST_F(RegistryTest, DeletionRules)
{
    HREGKEY cu = RegRootKey(REG_ROOT_CURRENT_USER);
    HREGKEY a = Create(cu, "Software\\A\\B");
    HREGKEY parent = nullptr;
    ASSERT_EQ(RegOpenKey(cu, "Software", &parent), REG_OK);
    // An empty name never stands for the parent itself.
    EXPECT_EQ(RegDeleteKey(parent, ""), REG_ERR_BADKEY);
    // RegDeleteKey takes only keys without subkeys, so A can't go while B is in it. After B is
    // deleted by its path, the same call on A succeeds.
    EXPECT_EQ(RegDeleteKey(parent, "A"), REG_ERR_ACCESS_DENIED);  // has a subkey
    EXPECT_EQ(RegDeleteKey(parent, "Missing"), REG_ERR_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(parent, "A\\B"), REG_OK);
    // The open handle of the deleted key fails cleanly from now on.
    EXPECT_EQ(RegSetValue(a, "v", REG_DWORD, "\1\0\0\0", 4), REG_ERR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKey(parent, "a"), REG_OK);
    EXPECT_EQ(RegEnumKey(parent, 0, nullptr), REG_ERR_NO_MORE_ITEMS);
    RegCloseKey(a);
    RegCloseKey(parent);
    EXPECT_EQ(RegRootKey(0), nullptr);
    EXPECT_EQ(RegRootKey(-4), nullptr);
}

TEST_F(RegistryTest, QueryReportsNeededSizeWithoutTouchingTheBuffer)
{
    HREGKEY key = Create(RegRootKey(REG_ROOT_CURRENT_USER), "K");
    RegSetValue(key, "t", REG_SZ, "hello", 6);
    char buf[4] = {'x', 'x', 'x', 'x'};
    uint32_t size = sizeof buf, type = 0;
    // "hello" with its terminator needs 6 bytes and 4 are offered. The call puts the needed size
    // into size, so a caller can get a larger buffer and ask again; the x's show that no part of
    // the text was copied.
    EXPECT_EQ(RegQueryValue(key, "t", &type, buf, &size), REG_ERR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(std::string(buf, 4), "xxxx");
    RegCloseKey(key);
}

TEST_F(RegistryTest, FailedSaveKeepsChangesAndSaysSo)
{
    // A folder where the file belongs makes every save fail, even for root.
    std::filesystem::create_directory(Path("settings-user.reg"));
    HREGKEY key = Create(RegRootKey(REG_ROOT_CURRENT_USER), "K");
    // Setting a value succeeds because it changes the store in memory; the failure to write shows
    // only when the key is flushed.
    EXPECT_EQ(RegSetValue(key, "v", REG_SZ, "kept", 5), REG_OK);
    EXPECT_EQ(RegFlushKey(key), REG_ERR_CANTWRITE);
    EXPECT_EQ(QueryText(key, "v"), "kept");
    std::filesystem::remove(Path("settings-user.reg"));
    // No value is set again before this flush, so its success shows that the failed save left the
    // change pending.
    EXPECT_EQ(RegFlushKey(key), REG_OK);
    EXPECT_NE(ReadFile("settings-user.reg").find("sz v=kept"), std::string::npos);
    RegCloseKey(key);
}

// Batches nest, and the file is written when the outermost one ends.
TEST_F(RegistryTest, BatchSavesOnceAtItsEnd)
{
    HREGKEY cu = RegRootKey(REG_ROOT_CURRENT_USER);
    {
        CRegBatch outer;
        {
            CRegBatch inner;
            HREGKEY key = Create(cu, "Batched");
            RegSetValue(key, "v", REG_DWORD, "\1\0\0\0", 4);
            // Outside a batch, closing the handle brings the change to the file. Here neither this
            // nor the end of the inner batch may do so, which the missing file below confirms.
            RegCloseKey(key);
        }
        EXPECT_FALSE(std::filesystem::exists(Path("settings-user.reg")));
    }
    // The outer batch has just ended, so the value must be in the file now without a flush or an
    // unload.
    EXPECT_NE(ReadFile("settings-user.reg").find("dword v=1"), std::string::npos);
}
