// The audio engine's view of the disk its audio files live on.
#pragma once

#include <cstdint>
#include <string>

class CAudFileSys {
public:
    // The folder the engine records into and reads audio files from.
    static void SetFolder(const std::string& folder);
    static std::string GetFolder();
    // The size and the free bytes (for an unprivileged user) of the audio folder's file system;
    // false when the folder cannot be asked.
    static bool GetDiskFree(uint64_t& total, uint64_t& free);
};
