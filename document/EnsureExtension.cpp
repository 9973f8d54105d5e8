/*
 * Compares and completes file name extensions without regard to case.
 */
#include "document/EnsureExtension.h"

#include <strings.h>

#include <cstring>

std::string EnsureExtension(const std::string& path, const std::string& extension, bool replace)
{
    static const char* const kKnown[] = {".sqp", ".tpl", ".bun", ".mid", ".rmi"};
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "my.mid/song" has no extension and becomes
    // "my.mid/song.sqp".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        const std::string tail = path.substr(dot);
        for (const char* known : kKnown) {
            if (strcasecmp(tail.c_str(), known) == 0)
                return replace ? path.substr(0, dot) + extension : path;
        }
    }
    // An unknown ending stays part of the name: "take.2" becomes "take.2.sqp".
    return path + extension;
}

bool HasExtension(const std::string& path, const char* extension)
{
    const size_t n = std::strlen(extension);
    // The size test keeps the pointer inside a path shorter than the extension.
    return path.size() >= n && strcasecmp(path.c_str() + path.size() - n, extension) == 0;
}
