// Whether a file's bytes are on the disk: the kernel's count of its cached pages still dirty or
// being written (cachestat, Linux 6.5 and later).
#pragma once

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#ifndef __NR_cachestat
#define __NR_cachestat 451
#endif

// The file's pages not yet on the disk; -1 when the kernel has no cachestat, -2 when the file
// cannot be asked about.
inline int64_t PagesNotOnDisk(const std::string& path)
{
    struct Range {
        uint64_t off, len;
    } range{0, 0};
    struct Stat {
        uint64_t cache, dirty, writeback, evicted, recentlyEvicted;
    } stat{};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -2;
    const long got = syscall(__NR_cachestat, fd, &range, &stat, 0);
    const int error = errno;
    close(fd);
    if (got != 0)
        return error == ENOSYS ? -1 : -2;
    return int64_t(stat.dirty + stat.writeback);
}

// Whether the kernel can say (the tests that ask skip without).
inline bool CanCountPagesNotOnDisk()
{
    return PagesNotOnDisk("/proc/self/exe") != -1;
}
