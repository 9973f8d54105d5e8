// The action list of key bindings and panel actions in a drop-down list: the standard buttons
// and the main window's current menu commands, each item carrying its binding code.
#pragma once

#include "document/KeyBindings.h"

#include <vector>

class QComboBox;
class QMenuBar;

// The menu bar as a tree of texts and command ids.
std::vector<SMenuNode> MenuTreeOf(const QMenuBar* bar);
// Fills the list and selects the entry of the code; the number of entries.
int FillBindingList(QComboBox* list, BindingCode current = kBindingEmpty);
// Appends entries (their codes' atoms belong to the list until ReadBindingList).
void AddBindingEntries(QComboBox* list, const std::vector<SBindingEntry>& entries);
// Stores the selected entry's code (a file code keeps a reference of its own), then gives up the
// atoms of every file entry of the list; the number of entries.
int ReadBindingList(QComboBox* list, BindingCode* code = nullptr);
