// The audio engine's waveform pictures: each pixel column's lowest and highest sample. A short
// range is read from the clip's material when asked; a long one of store audio comes from the
// store files' peak levels (AudPeaks.h), which are built off the asking thread: until they are
// in, the picture is not ready and the clips pane polls IsPictureReady.
#pragma once

#include "audio/WavePictureSource.h"

#include <cstdint>

class CAudWavePictures final : public IWavePictureSource {
public:
    // Ranges of at most this many samples are read directly.
    static constexpr int64_t kDirectSamples = 1 << 18;

    bool GetWavePicture(const CAudEvent* event, int64_t first, int64_t last, int32_t* buffer, int width,
                        bool* notReady) override;
    // Whether the peak levels of every store file of the clip are in.
    bool IsPictureReady(const CAudEvent* event) override;
    // How many clips share the event's audio: pictures of shared audio are kept longest.
    int GetRefCount(const CAudEvent* event) override;
};
