// Module folder paths on Linux: the program-data folder stands in for the executable's folder.
#include "QRVUtil/ModulePath.h"

#include "platform/sys/AppPaths.h"

#include <cstring>
#include <string>

namespace {
// The name under which the program appears as a module file in its data folder.
constexpr const char kModuleFileName[] = "hearthdesk";
} // namespace

bool ModuleDirPathOf(const char* moduleFile, char* buffer, size_t size, const char* name)
{
    if (!moduleFile || !buffer || size == 0)
        return false;
    const size_t fileLen = std::strlen(moduleFile);
    // The full module file name is fetched first, so the buffer must hold it; with a name,
    // it must also hold the name behind it.
    if (size < fileLen + 1)
        return false;
    if (name && size < fileLen + std::strlen(name) + 1)
        return false;
    std::memcpy(buffer, moduleFile, fileLen + 1);

    char* slash = std::strrchr(buffer, '/');
    if (!slash) {
        if (name)
            std::memcpy(buffer, name, std::strlen(name) + 1);
        else
            buffer[0] = 0;
        return true;
    }
    if (name) {
        std::memcpy(slash + 1, name, std::strlen(name) + 1);
    } else if (slash == buffer) {
        buffer[1] = 0; // a file in the root: the folder is the root itself
    } else {
        *slash = 0;
    }
    return true;
}

bool GetModuleDirPath(const void* /*module*/, char* buffer, size_t size, const char* name)
{
    const std::string file = GetProgramDataDir() + "/" + kModuleFileName;
    return ModuleDirPathOf(file.c_str(), buffer, size, name);
}

bool MakePath(char* dest, size_t size, const char* folder, const char* name, const char* ext)
{
    if (!dest || !folder || !name)
        return false;
    const size_t folderLen = std::strlen(folder);
    const size_t nameLen = std::strlen(name);
    // An empty folder must not turn a relative name into one at the root.
    const bool addSlash = folderLen > 0 && folder[folderLen - 1] != '/';
    const size_t extLen = ext ? std::strlen(ext) : 0;
    const bool addDot = extLen > 0 && ext[0] != '.';
    const size_t total = folderLen + (addSlash ? 1 : 0) + nameLen + (addDot ? 1 : 0) + extLen;
    if (size < total + 1)
        return false;
    char* p = dest;
    std::memcpy(p, folder, folderLen);
    p += folderLen;
    if (addSlash)
        *p++ = '/';
    std::memcpy(p, name, nameLen);
    p += nameLen;
    if (addDot)
        *p++ = '.';
    if (extLen)
        std::memcpy(p, ext, extLen);
    p += extLen;
    *p = 0;
    return true;
}
