/*
 * Asks statvfs about the store's folder and multiplies its block counts into bytes, leaving both
 * outputs untouched on failure.
 */
#include "audio/AudFileSys.h"

#include "audio/AudStore.h"

#include <sys/statvfs.h>

bool CAudFileSys::GetDiskFree(uint64_t& total, uint64_t& free)
{
    const std::string folder = CAudStore::GetFolder();
    struct statvfs info {};
    if (folder.empty() || statvfs(folder.c_str(), &info) != 0)
        return false;
    total = uint64_t(info.f_blocks) * info.f_frsize;
    free = uint64_t(info.f_bavail) * info.f_frsize;
    return true;
}
