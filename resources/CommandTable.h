// The program's commands: id, menu text (with "&" and a tab before the key text) and the
// string-table prompt "prompt\ntip". Plain data, so that libraries without windows can name a
// command (undo names come from the menu text) and the application can make its actions from it.
#pragma once

#include <cstddef>

struct SCommandInfo {
    unsigned short id;
    const char* menuText; // empty when the command has no menu item of its own
    const char* prompt;   // empty when none is known
};

// Every command, in ascending id order.
const SCommandInfo* GetCommandTable(size_t* count);
// The entry of a command id; null when the table does not list it.
const SCommandInfo* FindCommandInfo(int id);
