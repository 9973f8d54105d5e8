#include "app/MainMenus.h"

#include <iterator>

namespace {

#define MENU(title, list) {title, list, int(std::size(list))}

const int kFile[] = {57600, 32947, 57601, 57602, 0, 57603, 57604, 0, 57607, 0, 57665};
const int kFileNoDoc[] = {57600, 32947, 57601, 0, 57665};
const int kEdit[] = {57643, 57644, 32836, 0, 57635, 57634, 57637, 32800, 0, 32835, 32865, 32866, 32867, 32868,
                     32869, 32870, 32871, 32872, 32873, 0, 32912, 32913, 0, 32844, 32845, 32846, 32847, 0, 32848, 32849,
                     32850, 32851, 0, 32792, 32852};
const int kToolbarToggles[] = {33218, 0, 32946, 33023, 32973, 33150, 33025, 32974, 33024, 33011, 32975, 32944,
                               32968, 32945};
const int kView[] = {32803, 32801, 32875, 32802, 32876, 32877, 0, 32809, 32904, 32886, 32826, 32882, 32883, 32885,
                     0, 33218, 32777};
const int kViewNoDoc[] = {33218};
const int kInsert[] = {33055, 32891, 32897, 32898};
const int kRealtime[] = {32797, 32799, 32798, 32796, 0, 32822, 32903};
const int kGo[] = {32905, 32906, 32907, 32908, 32909, 32910, 32911};
const int kTrack[] = {32915, 32916, 32917, 32918, 32919, 32920, 32921, 32922, 32923, 32924, 32925, 32926, 0,
                      32929, 32930, 32931, 32932, 0, 32993, 32927, 32994};
const int kTools[] = {32881, 32933, 32934, 32935, 32936, 32966, 32967, 32838, 33015, 0, 32972};
const int kWindow[] = {57650, 57651, 57652, 57649};
const int kHelp[] = {57667, 32983, 33016, 32939, 0, 57664};

const SMenuDef kSongMenus[] = {
    MENU("&File", kFile),   MENU("&Edit", kEdit),   MENU("&View", kView),     MENU("&Insert", kInsert),
    MENU("&Realtime", kRealtime), MENU("&Go", kGo), MENU("&Track", kTrack),   MENU("T&ools", kTools),
    MENU("&Window", kWindow), MENU("&Help", kHelp),
};

const SMenuDef kNoDocMenus[] = {
    MENU("&File", kFileNoDoc), MENU("&View", kViewNoDoc), MENU("T&ools", kTools), MENU("&Help", kHelp),
};

const SMenuDef kContext = MENU("Toolbars", kToolbarToggles);

} // namespace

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
