// The audio engine's waveform pictures: each pixel column's lowest and highest sample, read from
// the clip's material as it is asked for (the clips pane keeps the pictures it was given).
#pragma once

#include "audio/WavePictureSource.h"

class CAudWavePictures final : public IWavePictureSource {
public:
    bool GetWavePicture(const CAudEvent* event, int64_t first, int64_t last, int32_t* buffer, int width,
                        bool* notReady) override;
    // Pictures are computed when asked, so one is always ready.
    bool IsPictureReady(const CAudEvent* /*event*/) override { return true; }
    // Clips do not count who shares their material; every picture weighs the same.
    int GetRefCount(const CAudEvent* /*event*/) override { return 1; }
};
