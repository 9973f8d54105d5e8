// The tempo view's state as stored in window layouts and under "View Data": the frame's 44-byte
// placement, the ruler's zoom, the graph's tempo units per pixel, the stretch-audio flag and a
// reserved field (60 bytes, little-endian). Reading takes exactly 60 bytes, clamps both zooms into
// their ranges and clears the stretch flag.
#pragma once

#include "document/WindowPlacement.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct STempoViewState {
    static constexpr size_t kSize = 60;

    SWindowPlacement placement;
    int32_t horzZoom = 10;
    int32_t verticalZoom = 1;
    int32_t stretchAudio = 0;
};

std::vector<uint8_t> EncodeTempoViewState(const STempoViewState& state);
bool DecodeTempoViewState(const uint8_t* data, size_t size, int maxHorzZoom, STempoViewState& state);
