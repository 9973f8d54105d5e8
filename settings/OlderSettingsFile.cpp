/*
 * Moves values from an older INI file into the registry-style settings store and the user folders.
 * The first-start entry checks a flag, runs the move and sets the flag. The move scans for
 * anything worth taking, backs the file up, then works through tables of sections and keys,
 * deleting each key once its value is handed on. The order matters: the backup precedes the first
 * deletion, and the songs folder precedes the folders that may follow it.
 */
#include "settings/OlderSettingsFile.h"

#include "QRVUtil/NumberedBackup.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/registry/Registry.h"
#include "settings/RegKey.h"
#include "settings/UserPath.h"

#include <cstdlib>
#include <vector>

namespace {

// Chooses how MoveValue stores the text: as a 32-bit number or as a string.
enum EKind { kNumber, kText };
// The key is a borrowed pointer, so its text must outlive the entry. Literals do; the colour names
// need the static list in LaterMoves.
struct SMove {
    const char* key;
    EKind kind;
};
struct SSection {
    const char* section;
    std::vector<SMove> moves;
};

const char* const kMain = "Wintune";

// Keys of the main section, which are moved before the folders.
std::vector<SSection> Moves()
{
    std::vector<SSection> s = {
        {kMain, {{"RememberWindows", kNumber}, {"WinAutoActivate", kNumber}, {"WinEat1stClick", kNumber},
                 {"DosViewKeys", kNumber}, {"RemoteControl", kNumber}, {"AutoSaveMinutes", kNumber},
                 {"AutoSaveChanges", kNumber}, {"Wallpaper", kText}, {"AskSysxAutoSend", kNumber},
                 {"MaxUndoSteps", kNumber}, {"BaseOctave", kNumber}}},
    };
    return s;
}

// Keys of the other sections, moved after the folders. The colour keys are not literals but names
// from the string resources.
std::vector<SSection> LaterMoves()
{
    // Static because the entries built below point into these strings after the function returns.
    // The list is filled completely before the first c_str() is taken, as growing it could move
    // the strings.
    static std::vector<std::string> colorNames;
    if (colorNames.empty()) {
        auto add = [](int id) {
            const char* name = GetResString(GetResourceModule(), id);
            // A missing resource string is kept as an empty name, which the loop below passes
            // over.
            colorNames.push_back(name ? name : "");
        };
        for (int id = 16653; id <= 16667; ++id)
            add(id);
        for (int id : {16834, 16875, 16876, 16877, 16878})
            add(id);
    }
    std::vector<SMove> colors;
    for (const std::string& name : colorNames)
        if (!name.empty())
            colors.push_back({name.c_str(), kNumber});
    return {
        {"Open Views", {{"Tempo", kNumber}, {"Meter", kNumber}, {"Marker", kNumber}, {"BigTime", kNumber},
                        {"Faders", kNumber}, {"Sysx", kNumber}, {"PlayList", kNumber}, {"KSP", kNumber},
                        {"AudioMeters", kNumber}}},
        {"Recent Files List", {{"File0", kText}, {"File1", kText}, {"File2", kText}, {"File3", kText}}},
        {"Staff View", {{"BeamRests", kNumber}, {"ShowPedalEvents", kNumber}, {"ShowChordGrids", kNumber},
                        {"PointSizeDisplay", kNumber}, {"RastralSizePrint", kNumber}, {"SnapTo", kNumber},
                        {"Resolution", kNumber}, {"Fill", kNumber}, {"Trim", kNumber}}},
        {"Control Bar", {{"State", kNumber}, {"X", kNumber}, {"Y", kNumber}}},
        {"Play List view", {{"ShowFullPath", kNumber}}},
        {"Color Assignments", colors},
        {"Big Time", {{"FontName", kText}, {"FontSize", kNumber}, {"FontColor", kText}, {"SMPTE", kNumber}}},
        {"Controllers View", {{"Xres", kNumber}, {"Control", kNumber}}},
        {"Lyrics view", {{"Font1Name", kText}, {"Font1Size", kNumber}, {"Font1Weight", kNumber},
                         {"Font1Italic", kNumber}, {"Font2Name", kText}, {"Font2Size", kNumber},
                         {"Font2Weight", kNumber}, {"Font2Italic", kNumber}}},
        {"Piano-roll View", {{"SnapAmount", kNumber}, {"SnapPPQ", kNumber}, {"Xres", kNumber}, {"Yres", kNumber},
                             {"VelCY", kNumber}, {"ScanBack", kNumber}}},
        {"Track View", {{"ParamCX", kNumber}, {"VerticalRules", kNumber}, {"DrawClipNames", kNumber},
                        {"DrawClipContents", kNumber}, {"SetNowOnRightClick", kNumber}, {"ZoomX", kNumber},
                        {"ZoomY", kNumber}, {"SelectMode", kNumber}}},
        {"Tempo View", {{"Xres", kNumber}, {"Yres", kNumber}}},
        {"Audio View", {{"HUnits", kNumber}, {"HZoomNumer", kNumber}, {"HZoomDenom", kNumber}, {"VZoomNumer", kNumber},
                        {"VZoomDenom", kNumber}, {"SnapNumer", kNumber}, {"SnapDenom", kNumber}}},
    };
}

// The folder keys of the main section: (key, user folder value name).
const std::pair<const char*, const char*> kFolderMoves[] = {
    {"GrooveFileDir", "GrooveFolder"}, {"SetFileDir", "PlayListFolder"}, {"PanelcraftFileDir", "PanelFolder"},
    {"LayoutFileDir", "LayoutFolder"}, {"WaveFileDir", "WavFileFolder"},  {"KSPFileDir", "KspFolder"},
    {"SysxFileDir", "SysxFileFolder"},
};
// The folders that follow the songs folder when "WorkFileDir" is there.
const char* const kFollowSongs[] = {"TplFolder", "KspFolder", "LayoutFolder", "SysxFileFolder",
                                    "PlayListFolder", "GrooveFolder", "PanelFolder"};

// A missing key and a key with an empty value both come back as "", so the callers treat them
// alike.
std::string Read(const char* section, const char* key, const std::string& ini)
{
    return GetPrivateProfileString(section, key, "", ini.c_str());
}

void Delete(const char* section, const char* key, const std::string& ini)
{
    // A null value removes the key itself rather than leaving it empty.
    WritePrivateProfileString(section, key, nullptr, ini.c_str());
}

// Moves one value and then deletes its key. An absent or empty one is left alone, so nothing in
// the store is overwritten with a blank.
void MoveValue(const SSection& s, const SMove& m, const std::string& ini)
{
    const std::string text = Read(s.section, m.key, ini);
    if (text.empty())
        return;
    // The main section's values live in the product key itself, the others in a key of their name.
    const bool main = std::string(s.section) == kMain;
    CRegKey key(main ? nullptr : s.section, CRegKeyBase::modeCreate);
    // A text that does not start with a number is stored as 0, and a negative one wraps: "-1"
    // becomes 0xFFFFFFFF. At most 32 characters are looked at here, and at most 260 are kept of a
    // text.
    if (m.kind == kNumber)
        key.SetDword(m.key, static_cast<uint32_t>(std::atoi(text.substr(0, 32).c_str())));
    else
        key.SetString(m.key, text.substr(0, 260).c_str());
    Delete(s.section, m.key, ini);
}

void MoveFolder(const char* iniKey, const char* folderName, const std::string& ini, const UserFolderLookup& folders,
                bool* present = nullptr)
{
    const std::string text = Read(kMain, iniKey, ini);
    // Set before the early return, so the caller gets an answer in both cases. It tells that the
    // file had the key, not that a folder was found.
    if (present)
        *present = !text.empty();
    if (text.empty())
        return;
    // The lookup may be an empty function, and it may return null for a name it does not know;
    // neither is called through.
    if (CUserPath* folder = folders ? folders(folderName) : nullptr)
        folder->SetDefault(text.substr(0, 260), true);
    Delete(kMain, iniKey, ini);
}

// Only reads. It must cover whatever MoveOlderSettings would move or delete, so a new key table
// there needs a test here too, or a file holding just those keys would be passed over.
bool HoldsAnyKey(const std::string& ini)
{
    auto has = [&](const char* section, const char* key) { return !Read(section, key, ini).empty(); };
    for (const auto& list : {Moves(), LaterMoves()})
        for (const SSection& s : list)
            for (const SMove& m : s.moves)
                if (has(s.section, m.key))
                    return true;
    if (has(kMain, "WorkFileDir"))
        return true;
    for (const auto& f : kFolderMoves)
        if (has(kMain, f.first))
            return true;
    // These two sections are deleted whole, so any entry in them counts, even one that no table
    // lists.
    return !GetPrivateProfileSection("Window Placements", ini.c_str()).empty() ||
           !GetPrivateProfileSection("Track View", ini.c_str()).empty();
}

}  // namespace

bool MoveOlderSettings(const std::string& iniPath, const UserFolderLookup& folders)
{
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);  // read the file as it is on disk
    // Leaves before the backup, so a file with nothing to move does not gain a numbered copy.
    if (!HoldsAnyKey(iniPath))
        return false;
    // The file as it was, before any key leaves it.
    BackupFileNumbered(ResolveProfilePath(iniPath.c_str()));
    CRegBatch batch;
    for (const SSection& s : Moves())
        for (const SMove& m : s.moves)
            MoveValue(s, m, iniPath);
    bool songs = false;
    // The songs folder comes first because the folders in kFollowSongs take their default from it.
    // That happens only if the file had "WorkFileDir".
    MoveFolder("WorkFileDir", "SqpFolder", iniPath, folders, &songs);
    if (songs && folders)
        if (CUserPath* sqp = folders("SqpFolder"))
            for (const char* name : kFollowSongs)
                if (CUserPath* folder = folders(name))
                    folder->SetDefault(sqp->GetDefault(), false);
    // Runs after the step above so that a folder with a key of its own gets that value last. With
    // both "WorkFileDir" and "KSPFileDir" present, "KspFolder" is first given the songs folder and
    // then its own path.
    for (const auto& f : kFolderMoves)
        MoveFolder(f.first, f.second, iniPath, folders);
    // A null key name deletes the whole section. Its entries are dropped, not moved.
    WritePrivateProfileString("Window Placements", nullptr, nullptr, iniPath.c_str());
    for (const SSection& s : LaterMoves()) {
        for (const SMove& m : s.moves)
            MoveValue(s, m, iniPath);
        // The rest of this section goes only once its listed values have been moved; deleting it
        // earlier would lose them.
        if (std::string(s.section) == "Track View")
            WritePrivateProfileString("Track View", nullptr, nullptr, iniPath.c_str());
    }
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    return true;
}

bool MigrateOlderSettingsAtFirstStart(const std::string& iniPath, const UserFolderLookup& folders)
{
    // The flag is kept under the local-machine root, while MoveValue opens its keys under the
    // default one.
    CRegKey flagKey(nullptr, CRegKeyBase::modeCreate, REG_ROOT_LOCAL_MACHINE);
    if (flagKey.GetDword("Migrated Existing Preferences", 0) != 0)
        return false;
    // The result is not needed: a file without older keys counts as done too, and later starts do
    // not look at it again.
    MoveOlderSettings(iniPath, folders);
    flagKey.SetDword("Migrated Existing Preferences", 1);
    return true;
}
