// The recent-file list: what opening and saving files does to it, how it survives a restart
// through the settings store, and what the user sees of each place.
#include "SettingsFixture.h"

#include "settings/RecentFileList.h"
#include "settings/RegKey.h"

#include <filesystem>
#include <vector>

using RecentFileListTest = SettingsTest;

namespace {

// Unused places are included as empty strings, so a comparison checks the position of each entry
// and the fixed length as well as the names.
std::vector<std::string> Places(const CRecentFileList& list)
{
    std::vector<std::string> out;
    for (int n = 0; n < list.GetSize(); ++n)
        out.push_back(list[n]);
    return out;
}

// The list a new start of the program reads.
std::vector<std::string> AfterRestart()
{
    // Drops the store held in memory, so the new list can only get its entries from the file.
    RegUnloadAll();
    CRecentFileList list(8);
    list.ReadList();
    return Places(list);
}

} // namespace

// The files named here are not created: adding, reordering and removing work on paths alone.
TEST_F(RecentFileListTest, OpeningAndSavingOrderTheListAndARestartKeepsIt)
{
    const std::string a = Path("a.mid"), b = Path("b.sqp");
    std::vector<std::string> nine;
    for (int n = 1; n <= 9; ++n)
        nine.push_back(Path("song" + std::to_string(n) + ".sqp"));
    const std::string e;  // an unused place
    struct Case {
        const char* what;
        std::vector<std::string> adds;
        int remove;  // the place taken out afterwards, -1 none
        std::vector<std::string> want;
    } cases[] = {
        {"first file", {a}, -1, {a, e, e, e, e, e, e, e}},
        {"newest first", {a, b}, -1, {b, a, e, e, e, e, e, e}},
        {"a file already there moves up", {a, b, a}, -1, {a, b, e, e, e, e, e, e}},
        {"the first again stays alone", {a, a}, -1, {a, e, e, e, e, e, e, e}},
        {"another spelling of the same file", {a, b, m_dir + "/./x/../a.mid"}, -1, {a, b, e, e, e, e, e, e}},
        {"an empty name changes nothing", {a, ""}, -1, {a, e, e, e, e, e, e, e}},
        {"eight at most, the oldest falls off", nine, -1,
         {nine[8], nine[7], nine[6], nine[5], nine[4], nine[3], nine[2], nine[1]}},
        {"a full list's last moves up without loss", {nine[0], nine[1], nine[2], nine[3], nine[4], nine[5], nine[6], nine[7], nine[0]}, -1,
         {nine[0], nine[7], nine[6], nine[5], nine[4], nine[3], nine[2], nine[1]}},
        {"removing closes the gap", {a, b, nine[0]}, 1, {nine[0], a, e, e, e, e, e, e}},
        {"removing the last one empties it", {a}, 0, {e, e, e, e, e, e, e, e}},
    };
    for (const Case& c : cases) {
        // The order matters: the store is unloaded and the saved section deleted before ReadList,
        // or the list would start with the previous case's files. modeCreate gives an open parent
        // key even when the store is still empty, and having nothing to delete is fine.
        RegUnloadAll();
        CRegKey(nullptr, CRegKeyBase::modeCreate).DeleteSubKeyTree(CRecentFileList::kSection);
        CRecentFileList list(8);
        list.ReadList();
        // The last path added ends up first. For {a, b, a} the list goes from a to b, a and then
        // to a, b, with no second entry for a.
        for (const std::string& path : c.adds)
            list.Add(path);
        // The place is counted after all adds: a, b, song1 stand as song1, b, a, so removing place
        // 1 takes out b and a moves up.
        if (c.remove >= 0)
            list.Remove(c.remove);
        EXPECT_EQ(Places(list), c.want) << c.what;
        // The list is still alive here and no save was called, so Add and Remove themselves must
        // have put the change into the store.
        EXPECT_EQ(AfterRestart(), c.want) << c.what << " (after a restart)";
    }
}

TEST_F(RecentFileListTest, ALinkToAListedFileIsThatFile)
{
    // Unlike the other tests, this one needs a real file, since a link can be followed only on
    // disk.
    WriteFile("real.mid", "MThd");
    std::filesystem::create_symlink(Path("real.mid"), Path("link.mid"));
    CRecentFileList list(8);
    list.Add(Path("real.mid"));
    list.Add(Path("other.mid"));
    list.Add(Path("link.mid"));
    // The entry takes the name used last: link.mid replaces real.mid and moves to the front
    // instead of standing beside it.
    EXPECT_EQ(Places(list), (std::vector<std::string>{Path("link.mid"), Path("other.mid"), "", "", "", "", "", ""}));
}

TEST_F(RecentFileListTest, TheStoreIsReadAsItStandsAndARelativeNameIsMadeWhole)
{
    {
        // The store counts from 1 and the list from 0, so File1 is place 0 and File3 is place 2.
        // The missing File2 stays a gap, and File9 has no place in a list of eight.
        CRegKey stored(CRecentFileList::kSection, CRegKeyBase::modeCreate);
        stored.SetString("File1", "/one.sqp");
        stored.SetString("File3", "/three.sqp");
        stored.SetString("File9", "/nine.sqp");  // beyond the list's size
    }
    CRecentFileList list(8);
    list.ReadList();
    EXPECT_EQ(Places(list), (std::vector<std::string>{"/one.sqp", "", "/three.sqp", "", "", "", "", ""}));

    list.Add("relative.mid");
    // A relative name is completed with the current folder at the time of adding, so the entry
    // still means the same file if the program later runs from elsewhere.
    EXPECT_EQ(list[0], (std::filesystem::current_path() / "relative.mid").string());
    EXPECT_EQ(list[1], "/one.sqp");
}

TEST_F(RecentFileListTest, DisplayNamesAreRelativeToTheFolderOrShortened)
{
    // A path inside the folder is shown relative to it, with or without a closing "/" on the
    // folder. The match must end at a folder border, so songsX is not inside songs. Other long
    // paths lose middle folders first, then all folders but "...", and at last even the dots. The
    // file name itself is not cut, even at 38 characters.
    struct Case {
        const char* path;
        const char* folder;
        const char* want;
    } cases[] = {
        {"/home/u/songs/a.mid", "/home/u/songs", "a.mid"},
        {"/home/u/songs/a.mid", "/home/u/songs/", "a.mid"},
        {"/home/u/songs/sub/a.mid", "/home/u/songs", "sub/a.mid"},
        {"/home/u/songsX/a.mid", "/home/u/songs", "/home/u/songsX/a.mid"},  // a longer name, not inside
        {"/home/u/a.mid", "/home/u/songs", "/home/u/a.mid"},
        {"/home/user/Music/projects/2026/december/song.mid", "/tmp", "/home/.../december/song.mid"},
        {"/home/user/Music/projects/a-rather-long-name.mid", "/tmp", ".../a-rather-long-name.mid"},
        {"/x/y/an-extremely-long-file-name-indeed.mid", "/tmp", "an-extremely-long-file-name-indeed.mid"},
        {"/home/u/songs/a.mid", "", "/home/u/songs/a.mid"},
    };
    for (const Case& c : cases) {
        CRecentFileList list(8);
        list.Add(c.path);
        EXPECT_EQ(list.GetDisplayName(0, c.folder), c.want) << c.path << " in " << c.folder;
    }
    CRecentFileList list(8);
    EXPECT_EQ(list.GetDisplayName(0, "/"), "");
    // Places run from 0 to 7, so 8 is just past the end and gives an empty text like an unused
    // place.
    EXPECT_EQ(list.GetDisplayName(8, "/"), "");
}
