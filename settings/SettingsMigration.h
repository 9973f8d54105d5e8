// Taking over the settings of an older installed version into the product key.
#pragma once

// Copies the newest older version's settings found (versions "7.0", "6.0", "5.0", each under the
// maker's earlier product names) into the product key, drops the copied window and toolbar
// state that no longer fits, and keeps the recent-file list under its new name. True when an
// older version was found.
bool CopyOlderVersionSettings();

// Under the product key: moves subkey oldName with everything in it to newName, unless newName
// exists already (then nothing changes).
void RenameSettingsKey(const char* oldName, const char* newName);
