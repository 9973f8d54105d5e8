#include "app/MainMenus.h"

#include "resources/CommandTable.h"

#include <iterator>

namespace {

#define MENU(title, list) {title, list, int(std::size(list))}
#define MENU_WITH_SUBS(title, list, subs) {title, list, int(std::size(list)), subs, int(std::size(subs))}

const int kFile[] = {57600, 32947, 57601, 57602, 0, 57603, 57604, 0, 32839, 33135, 0, 32842, 0,
                     57609, 57607, 57606, 0, 57665};
const int kFileNoDoc[] = {57600, 32947, 57601, 0, 57665};

const int kSelect[] = {32844, 32845, 0, 32846, 32847, 32792, 0, 32848, 32849, 32850, 32851};
const int kAudio[] = {32853, 32854, 32855, 32856, 0, 32857, 32858, 0, 32859, 32860, 32861, 0, 32862, 32863, 32864};
const SMenuDef kEditSubs[] = {MENU("Se&lect", kSelect), MENU("&Audio", kAudio)};
const int kEdit[] = {57643, 57644, 32836, 0, 57635, 57634, 57637, 32800, 0, SubMenuItem(0), 0,
                     32835, 32865, 32866, 32867, 32868, 32869, 32870, 32871, 32872, 32873, 0, 32852, 0,
                     SubMenuItem(1), 33122, 33123};

const int kToolbarToggles[] = {33218, 0, 32946, 33023, 32973, 33150, 33025, 32974, 33024, 33011, 32975, 32944,
                               32968, 32945};
const int kView[] = {32803, 32801, 32875, 32802, 32876, 32877, 0, 32809, 32904, 32886, 32826, 32882, 32883, 32885,
                     0, 33218, 32777};
const int kViewNoDoc[] = {33218};
const int kInsert[] = {32891, 32894, 32893, 33055, 32895, 0, 32892, 33134, 0, 32897, 32898};
const int kRealtime[] = {32797, 32799, 32796, 32798, 0, 32899, 32901, 32902, 32900, 0,
                         32774, 32775, 32776, 0, 32903, 32822};
const int kGo[] = {32905, 32906, 32907, 32908, 32909, 32910, 32911, 0, 32823, 32824, 0, 32912, 32913};
const int kTrack[] = {32915, 32918, 33028, 32919, 32920, 32921, 32922, 32923, 32924, 32925, 32926, 0,
                      32916, 32993, 32917, 32927, 32928, 32994, 0, 32929, 32930, 32931, 32932};
const int kTools[] = {32881, 32933, 32934, 32935, 32936, 32966, 32967, 0, 32837, 33245, 32838, 32938, 32843,
                      0, 32874, 0, 32914, 33015, 0, 32972};
const int kWindow[] = {57650, 57651, 57652, 57649};
const int kHelp[] = {57667, 32983, 33016, 32939, 0, 57664};

const SMenuDef kSongMenus[] = {
    MENU("&File", kFile),         MENU_WITH_SUBS("&Edit", kEdit, kEditSubs), MENU("&View", kView),
    MENU("&Insert", kInsert),     MENU("&Realtime", kRealtime),              MENU("&Go", kGo),
    MENU("&Track", kTrack),       MENU("T&ools", kTools),                    MENU("&Window", kWindow),
    MENU("&Help", kHelp),
};

const SMenuDef kNoDocMenus[] = {
    MENU("&File", kFileNoDoc), MENU("&View", kViewNoDoc), MENU("T&ools", kTools), MENU("&Help", kHelp),
};

const SMenuDef kContext = MENU("Toolbars", kToolbarToggles);

const SCommandInfo kMainMenuTexts[] = {
    {32895, "Ma&rker...\tF11", ""},
    {32900, "&Loop and Auto Shuttle...", ""},
    {32901, "Re&cord Options...", ""},
};

} // namespace

const char* MainMenuText(int id)
{
    for (const SCommandInfo& info : kMainMenuTexts)
        if (info.id == id)
            return info.menuText;
    const SCommandInfo* info = FindCommandInfo(id);
    return info ? info->menuText : nullptr;
}

const SMenuDef* GetSongMenus(int* count)
{
    *count = int(std::size(kSongMenus));
    return kSongMenus;
}

const SMenuDef* GetNoDocumentMenus(int* count)
{
    *count = int(std::size(kNoDocMenus));
    return kNoDocMenus;
}

const SMenuDef& GetToolbarContextMenu()
{
    return kContext;
}
