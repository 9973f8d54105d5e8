// Warnings of the edit commands (out of memory, a clipboard that does not fit the song). The
// application installs a hook that shows a message box; without one the text goes to standard
// error, which is what the command-line tools want.
#pragma once

#include <string>

using EditWarningHook = void (*)(const char* text);

// Shows the string-table text of id.
void ShowEditWarning(int stringId);
// Shows a text of its own (a text with a value in it).
void ShowEditWarningText(const std::string& text);
// Answers the previous hook; null puts back the default.
EditWarningHook SetEditWarningHook(EditWarningHook hook);
