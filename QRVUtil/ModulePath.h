// Folder of the program's data files, and joining a folder, a file name and an extension.
#pragma once

#include <cstddef>

// The folder that holds the program's data files: on Linux the user's program-data folder
// (GetProgramDataDir), seen as the folder of a module file in it. With a name, the name is joined
// to the folder ("" gives the folder with a trailing "/"). The module handle is kept for callers
// and not used. False when buffer cannot hold the module file name (plus the name and its zero);
// nothing is allocated.
bool GetModuleDirPath(const void* module, char* buffer, size_t size, const char* name);

// The same rules applied to a given module file name; GetModuleDirPath uses it.
bool ModuleDirPathOf(const char* moduleFile, char* buffer, size_t size, const char* name);

// folder + "/" (unless folder already ends in one, or is empty) + name, then "." (unless ext starts
// with one) + ext when ext is given and not empty. False, with nothing written, when dest cannot
// hold the result and its terminating zero.
bool MakePath(char* dest, size_t size, const char* folder, const char* name, const char* ext);
