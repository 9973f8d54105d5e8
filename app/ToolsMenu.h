// The outside programs of the Tools menu. They are read once per run from the maker's shared
// settings key "Tools Menu" below the local machine root (one subkey per program, values "Type",
// "MenuText", "ExePath", "CurrentDirectory", "HelpFilePath", "HelpFileTopic", "StatusBarText",
// "Args"); only "Generic" programs and "WaveEditor" programs (with the numbers "ShortNames" and
// "Region") with a menu text and a program path are taken. Each gets a command id from
// kFirstToolCommand on, in the order of the subkeys.
#pragma once

#include "app/GenericTool.h"

#include <vector>

class QAction;
class QMenu;

class CToolsMenu {
public:
    static constexpr int kFirstToolCommand = 56577;
    static constexpr int kLastToolCommand = 56831;

    // Reads the programs unless already read; while the settings key is missing it tries again
    // on the next call. Then appends to menu, after a separator, every program's entry that the
    // menu lacks (the menu bar is made anew when the songs open or close); answers the new items.
    static std::vector<QAction*> AddToMenu(QMenu* menu);
    // The program of a command id; null for none.
    static const CGenericTool* Find(int id);
    // Forgets the programs read (tests, and settings read again from another folder).
    static void Reset();

private:
    static void Read();
    static std::vector<CGenericTool>& Tools();
    static bool& Built();
};
