// The piano roll's view state as stored in window layouts and under "View Data": the frame's
// 44-byte placement, then fourteen little-endian 32-bit fields (100 bytes; the older kind's record
// lacks the last field, 96 bytes). Reading clamps every field into what the frame can show, so a
// damaged record never reaches the panes as a zoom of 0 or a key past 127.
#pragma once

#include "document/WindowPlacement.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SPianoRollState {
    static constexpr size_t kSize = 100;
    static constexpr size_t kOldSize = 96;

    SWindowPlacement placement;
    int32_t track = 0;
    int32_t controllerRowHeight = 0;
    int32_t topKey = 72;
    int32_t horzZoom = 10;
    int32_t verticalZoom = 2;
    int32_t controllerScale = 1;
    int32_t snapOn = 0;
    int32_t gridLength = 1;
    int32_t ticksPerQuarter = 120;
    int32_t controllerKind = 0;
    int32_t controllerNumber = 0;
    int32_t controllerChannel = 0;
    int32_t tool = 6;
    int32_t snapMoveMode = 1;
};

std::vector<uint8_t> EncodePianoRollState(const SPianoRollState& state);
// old: a 96-byte record, read with the snap move mode "Move to". False when the size is not the
// kind's; otherwise the fields come back clamped (ClampPianoRollState).
bool DecodePianoRollState(const uint8_t* data, size_t size, bool old, SPianoRollState& state);
// Zooms into their ranges (the vertical one quantised to the allowed set), the top key to 0..127,
// the tool to 5..9 (else the select tool), the controller kind to 0..5, its number to 0..16383,
// its channel to 0..15, the scale to 1 or 128, the controller row's height to 0..4096, the flags to
// 0 or 1.
void ClampPianoRollState(SPianoRollState& state, int maxHorzZoom);
