// Where the program keeps and finds its data files.
// The program-data folder is $HEARTHDESK_HOME, else $XDG_CONFIG_HOME/hearthdesk, else
// ~/.config/hearthdesk. Files the program ships are looked up there first, then in the installed
// share folder, then in the source tree's resources/share; writes go only to the program-data folder.
#pragma once

#include <string>
#include <vector>

// The program-data folder without a trailing "/"; created on first use.
std::string GetProgramDataDir();

// The folders searched after the program-data folder for shipped files.
std::vector<std::string> GetShareDirs();

// An installed document of the program (share/doc/hearthdesk/name beside the running program's
// prefix, else under the prefix it was built for); empty when none is installed. The source tree
// does not count: a program run from its build folder has no documents installed.
std::string FindInstalledDocFile(const std::string& name);

// True when name is a plain file name: not empty, no "/", not "." or "..", no NUL.
bool IsPlainFileName(const std::string& name);

// Full path of a shipped or user file: the first folder holding it, or the program-data path
// (where a write would go) when none does. Empty when name is not a plain file name.
std::string FindDataFile(const std::string& name);

// Path of name inside the program-data folder, for writing. Empty when name is not plain.
std::string GetUserDataPath(const std::string& name);
