// The folder of the files handed to outside programs: the settings file's "ToolTempFileDir" when
// set, else a folder of this run's own, readable by its user only, under $XDG_RUNTIME_DIR or the
// temporary folder (a shared folder would let another user plant a link under a name we pick).
#pragma once

#include <QString>

// Finds or makes the folder once per run; false when none can be made.
bool EnsureToolFileFolder();
// The folder; empty until EnsureToolFileFolder succeeded.
const QString& GetToolFileFolder();
// Forgets the folder and removes this run's own one when it is empty (at exit, and tests).
void ResetToolFileFolder();
