// Keeps the previous contents of a file as name.001, name.002 ... before it is overwritten.
#pragma once

#include <string>

// Copies the file to its base name (the file name up to its last ".", the folder left alone)
// followed by "." and the next three-digit number above every numeric extension of that base
// name in the folder (names compared case-sensitively). Never overwrites: false when the file is
// missing, the copy cannot be made, or the name is taken. *backupPath receives the copy's path.
bool MakeNumberedBackup(const std::string& path, std::string* backupPath = nullptr);

// The name other settings code uses for the same service.
inline bool BackupFileNumbered(const std::string& path) { return MakeNumberedBackup(path); }
