// Whether two paths name one file: a symbolic link, "./", ".." or a second hard link reaches the
// same file as its plain path, so a file is never taken for two.
#pragma once

#include <string>

// Two existing files are one when they are the same file on the same device; a path that names
// nothing (a file deleted since) compares by its folders resolved and its name. An empty path is
// no file.
bool IsSameFile(const std::string& a, const std::string& b);
