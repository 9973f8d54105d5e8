// Peak levels of the store's files, which the waveform pictures of long clips are drawn from:
// per block of frames, the lowest and highest sample of the channels' mean and, for a file of
// several channels, of each channel, as the pictures' 32-bit values. They are built on a thread
// of their own and kept in a file beside a store file of the audio folder ("hd-0000002a.peak"),
// which later runs read instead while it still names the same file (format, length, bytes and
// modification time).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudStoreFile.h"

struct SAudPeakLevels {
    enum { BlockFrames = 256 };
    int views = 1;        // the mean, then each channel when there are several
    int64_t frames = 0;
    // Per block, per view: lowest, highest. Empty for a file that could not be read (silence).
    std::vector<int32_t> levels;

    int64_t GetBlocks() const { return (frames + BlockFrames - 1) / BlockFrames; }
    const int32_t* At(int64_t block, int view) const
    {
        return levels.data() + 2 * (block * views + view);
    }
};
using AudPeakLevelsPtr = std::shared_ptr<const SAudPeakLevels>;

// What a peak file must agree with besides the wave's format: the store file's size and time.
struct SAudPeakStamp {
    uint64_t bytes = 0;
    int64_t mtimeNsec = 0;
    bool operator==(const SAudPeakStamp&) const = default;
};

class CAudPeaks {
public:
    // The file's levels; null while they are being built (a build is queued then).
    static AudPeakLevelsPtr Get(const AudStoreFilePtr& file);
    // Whether the file's levels are in memory, without queueing anything.
    static bool IsReady(const CAudStoreFile& file);
    // Waits until no build is queued or running (tests and benchmarks); false after the timeout.
    static bool WaitIdle(int timeoutMsec);
    // Forgets the levels in memory (the files stay), so that the next Get reads or builds again.
    static void Forget();

    // The peak file of a store file: the same name with ".peak".
    static std::string PeakPath(const std::string& storePath);
    // The stamp of a file on disk; false when it cannot be asked.
    static bool GetStamp(const std::string& path, SAudPeakStamp& out);
    // The size a peak file of these levels has (a file of another size is not read at all).
    static uint64_t FileSize(const SAudWaveInfo& info);
    // Levels as a peak file holds them; false for any other bytes (the file is built again).
    static bool Decode(const uint8_t* data, size_t size, const SAudWaveInfo& info, const SAudPeakStamp& stamp,
                       SAudPeakLevels& out);
    static std::vector<uint8_t> Encode(const SAudPeakLevels& levels, const SAudWaveInfo& info,
                                       const SAudPeakStamp& stamp);
    // Builds the levels by reading the whole file; false (no levels) when it cannot be read.
    static bool Build(const CAudStoreFile& file, SAudPeakLevels& out);

    // A sample as the pictures hold it: full scale 1.0 as 2^31, rounded, clamped.
    static int32_t ToPicture(double value);
};
