// Undo names of commands: the menu text of a command id, cleaned of "&", "..." and key text.
#pragma once

#include <cstddef>

// Cuts at the first "...", else the first tab, else the first backspace, then drops every "&".
void CleanMenuText(char* text);
// The cleaned menu text of a command id in one shared 128-byte buffer (a longer text is cut at a
// character boundary); empty for an id without a menu text.
const char* GetCommandMenuText(int id);
// Copies text into a buffer of size bytes, cutting a longer text before a UTF-8 sequence.
void CopyTextCut(char* buffer, size_t size, const char* text);
