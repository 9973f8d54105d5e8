// Frees the slots of JACK's server registry held by servers that died without unregistering.
// JACK keeps eight slots in shared memory and reclaims a dead server's slot only when a server of
// the same name starts; the private test servers have names of their own, so a killed one would
// keep its slot until the machine restarts, and the ninth would not start ("Too many servers").
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jackregistry {

// The registry's layout and lock as libjack (jack2) lays them out in /dev/shm.
constexpr const char* kPath = "/dev/shm/jack-shm-registry";
constexpr uint32_t kMagic = 0x4A41434B; // "JACK"
constexpr key_t kSemKey = 0x282929;
constexpr int kServers = 8;
constexpr size_t kHeaderLen = 24, kNameLen = 260; // pid plus a 257-byte name, padded to 264

struct Header {
    uint32_t magic;
    uint16_t protocol;
    uint16_t pad;
    int32_t type, size, hdrLen, entryLen;
};

// Clears every registered server whose process is gone; returns how many.
inline int ReclaimStaleServers()
{
    int fd = open(kPath, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat st {};
    const size_t need = kHeaderLen + kServers * (4 + kNameLen);
    if (fstat(fd, &st) != 0 || static_cast<size_t>(st.st_size) < need) {
        close(fd);
        return 0;
    }
    void* map = mmap(nullptr, need, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED)
        return 0;
    auto* bytes = static_cast<unsigned char*>(map);
    Header h;
    std::memcpy(&h, bytes, sizeof h);
    int freed = 0;
    // Another layout (another JACK) is left alone.
    if (h.magic == kMagic && h.hdrLen == static_cast<int32_t>(kHeaderLen + kServers * (4 + kNameLen))) {
        // Hold JACK's own registry lock while editing, as libjack does.
        int sem = semget(kSemKey, 1, 0);
        sembuf lock{0, -1, SEM_UNDO}, unlock{0, 1, SEM_UNDO};
        bool locked = sem >= 0 && semop(sem, &lock, 1) == 0;
        for (int i = 0; i < kServers; ++i) {
            unsigned char* entry = bytes + kHeaderLen + i * (4 + kNameLen);
            int32_t pid;
            std::memcpy(&pid, entry, 4);
            if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) {
                std::memset(entry, 0, 4 + kNameLen);
                ++freed;
            }
        }
        if (locked)
            semop(sem, &unlock, 1);
    }
    munmap(map, need);
    return freed;
}

} // namespace jackregistry
