// What the clips pane asks of the audio engine to draw a waveform: the minimum and maximum of
// each pixel column of an audio event, whether a picture still being computed is ready, and the
// event's reference count. Until the engine installs its own, none is installed and audio clips
// show their placeholder.
#pragma once

#include <cstdint>

#include "QRVUtil/Installed.h"

class CAudEvent;

// No default: GetInstalled() is null until the engine's is installed.
class IWavePictureSource : public CInstalled<IWavePictureSource, void> {
public:
    virtual ~IWavePictureSource() = default;
    // Samples first..last of the event as width pixel columns, each a (minimum, maximum) pair of
    // fractions of full scale in units of 2^-32, into buffer (2 x width values). False when it
    // cannot; notReady set when the engine is still computing it.
    virtual bool GetWavePicture(const CAudEvent* event, int64_t first, int64_t last, int32_t* buffer, int width,
                                bool* notReady) = 0;
    virtual bool IsPictureReady(const CAudEvent* event) = 0;
    virtual int GetRefCount(const CAudEvent* event) = 0;
};
