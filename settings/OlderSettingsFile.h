// The older settings-file layout: values that older versions kept in "TUNEMILL.INI" move into
// the settings store once, at the first start (flag "Migrated Existing Preferences"), after a
// numbered backup of the file when it holds any of them; each moved key leaves the file.
#pragma once

#include <functional>
#include <string>

class CUserPath;

// The user folder of a value name under "UserPaths" ("SqpFolder", ...); null when unknown.
using UserFolderLookup = std::function<CUserPath*(const char* valueName)>;

// Runs once: false when the flag says it ran before. Sets the flag whatever happened.
bool MigrateOlderSettingsAtFirstStart(const std::string& iniPath, const UserFolderLookup& folders);
// The moves themselves (without the flag); true when the file held a key to move.
bool MoveOlderSettings(const std::string& iniPath, const UserFolderLookup& folders);
