#include "audio/AudFileSys.h"

#include <mutex>

#include <sys/statvfs.h>

namespace {

std::mutex g_fileSysLock;
std::string g_folder;

} // namespace

void CAudFileSys::SetFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> hold(g_fileSysLock);
    g_folder = folder;
}

std::string CAudFileSys::GetFolder()
{
    std::lock_guard<std::mutex> hold(g_fileSysLock);
    return g_folder;
}

bool CAudFileSys::GetDiskFree(uint64_t& total, uint64_t& free)
{
    const std::string folder = GetFolder();
    struct statvfs info {};
    if (folder.empty() || statvfs(folder.c_str(), &info) != 0)
        return false;
    total = uint64_t(info.f_blocks) * info.f_frsize;
    free = uint64_t(info.f_bavail) * info.f_frsize;
    return true;
}
