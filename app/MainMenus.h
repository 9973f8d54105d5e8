// The main window's menus as lists of command ids (0 a separator): the song windows' menu bar
// and the one shown while no song is open. Menus are built from these, so a command's place is
// fixed here and its text comes from the command table.
#pragma once

struct SMenuDef {
    const char* title;
    const int* ids;
    int count;
};

const SMenuDef* GetSongMenus(int* count);
const SMenuDef* GetNoDocumentMenus(int* count);
// The toolbar context menu.
const SMenuDef& GetToolbarContextMenu();
