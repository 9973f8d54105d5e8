// The audio view's record in window layouts, free of Qt: 84 bytes of little-endian 32-bit fields
// (the frame's placement, time format, both zooms, snap step with the timebase it refers to, snap
// flags, track count N, tool, label unit, snap-by-anchor) and N track numbers; and the older
// record of the same size whose zooms were fractions. Decoding checks every size before it takes
// anything, and never divides by a stored zero.
#pragma once

#include "document/WindowPlacement.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SAudioViewLayout {
    static constexpr size_t kFixedSize = 84;
    enum { kFlagSnap = 1, kFlagZeroCrossing = 2 };

    SWindowPlacement placement;
    int32_t timeFormat = 0;
    // Units per pixel; 0 when an older record's fraction had no denominator (the view keeps its own).
    float verticalZoom = 1000.0f;
    float horizontalZoom = 1000.0f;
    int32_t snapStep = 0;
    int32_t snapTimebase = 0;
    int32_t flags = 0;
    int32_t tool = 9;
    int32_t labelUnit = 0;
    int32_t snapByAnchor = 1;
    std::vector<int32_t> tracks;
};

std::vector<uint8_t> EncodeAudioViewLayout(const SAudioViewLayout& layout);
// False unless size is exactly 84 + 4 x N with N as stored.
bool DecodeAudioViewLayout(const uint8_t* data, size_t size, SAudioViewLayout& layout);
bool DecodeOldAudioViewLayout(const uint8_t* data, size_t size, SAudioViewLayout& layout);
// The stored step in the song's timebase (rounded); the step -1 (clip boundaries) and steps of no
// length stay as stored, and a record without a timebase keeps current.
int32_t RescaleSnapStep(const SAudioViewLayout& layout, int songTimebase, int32_t current);
