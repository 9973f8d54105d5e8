// The plug-in sub-menus of the Edit menu: the menu holds a placeholder item ("AUDIO PLUGIN ROOT",
// "MIDI PLUGIN ROOT") that is replaced, when the menu first opens, by a sub-menu of the effects
// that can be applied ("A&udio Effects", "&MIDI Effects").
#pragma once

#include <QString>

#include <vector>

class QMenu;

struct SPlugInCommand {
    int id;
    QString text;
};

// Replaces the item reading placeholder by a sub-menu named subMenuText holding commands (each
// item's data is its id); a sub-menu without commands is disabled. Nothing changes when the menu
// already holds the sub-menu or has no placeholder. Answers the new sub-menu, else null.
QMenu* AddPlugInMenu(QMenu* menu, const QString& placeholder, const QString& subMenuText,
                     const std::vector<SPlugInCommand>& commands);
