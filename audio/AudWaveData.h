// The samples behind an audio clip, as the audio engine reads them for drawing and snapping.
#pragma once

#include <cstdint>

class IAudWaveData {
public:
    virtual ~IAudWaveData() = default;
    // Samples first..last (both included) as signed 32-bit values; false when it cannot read them.
    virtual bool Read(int64_t first, int64_t last, int32_t* out) const = 0;
};
