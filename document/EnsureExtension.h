// Gives a file name the extension a save or a merge needs.
#pragma once

#include <string>

// With a known song-file extension (".sqp", ".tpl", ".bun", ".mid", ".rmi", any case) at its end,
// the path keeps it (replace false) or has it replaced (replace true); any other path gets the
// extension appended.
std::string EnsureExtension(const std::string& path, const std::string& extension, bool replace);
// Whether the path ends in the extension (with its "."), in any case.
bool HasExtension(const std::string& path, const char* extension);
