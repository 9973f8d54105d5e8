// The main window's menus as lists of command ids (0 a separator, SubMenuItem(n) the menu's n-th
// sub-menu): the song windows' menu bar and the one shown while no song is open. Menus are built
// from these, so a command's place is fixed here and its text comes from the command table.
#pragma once

struct SMenuDef {
    const char* title;
    const int* ids;
    int count;
    const SMenuDef* subMenus = nullptr;
    int subMenuCount = 0;
};

constexpr int SubMenuItem(int n)
{
    return -1 - n;
}
// The sub-menu an item stands for; -1 for a command or a separator.
constexpr int SubMenuIndex(int item)
{
    return item < 0 ? -1 - item : -1;
}

// Places in the song windows' menu bar that get items only when they open: the plug-in
// sub-menus replace their placeholders in the second, the outside programs join the eighth.
inline constexpr int kPlugInMenuPlace = 1;
inline constexpr int kToolsMenuPlace = 7;

// A command's text in the main menus: the command table's, unless the main menus name the
// command otherwise than the views' menus do (Insert > Marker is the ruler's "Insert Marker").
const char* MainMenuText(int id);

const SMenuDef* GetSongMenus(int* count);
const SMenuDef* GetNoDocumentMenus(int* count);
// The toolbar context menu.
const SMenuDef& GetToolbarContextMenu();
