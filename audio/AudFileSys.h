// The size and free space of the disk the audio store's folder lives on.
#pragma once

#include <cstdint>

class CAudFileSys {
public:
    // The size and the free bytes (for an unprivileged user) of the file system of the store's
    // audio folder (CAudStore::GetFolder); false when the folder cannot be asked.
    static bool GetDiskFree(uint64_t& total, uint64_t& free);
};
