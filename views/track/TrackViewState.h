// The track view's private state as stored under "View Data" and in window layouts: the frame's
// 44-byte placement, then the grid width in characters, the horizontal zoom, the vertical zoom,
// the snap switch, the snap move mode and the snap grid length, little-endian, 68 bytes. Records
// of the older kind are 60 bytes and end after the snap switch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct TrackViewState {
    static constexpr size_t kSize = 68;
    static constexpr size_t kOldSize = 60;
    static constexpr size_t kPlacementSize = 44;
    // Offset of the placement's show command.
    static constexpr size_t kShowCmdOffset = 8;
    enum { SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3 };

    std::array<uint8_t, kPlacementSize> placement{};
    int32_t gridChars = 40;
    int32_t horzZoom = 10;
    int32_t verticalZoom = 2;
    int32_t snapEnabled = 0;
    int32_t snapMoveMode = 1;  // 1 "Move to", 0 "Move by"
    int32_t gridLength = 1;    // ticks when snapping is on, else 1

    int32_t ShowCmd() const;
    void SetShowCmd(int32_t cmd);
};

std::vector<uint8_t> EncodeTrackViewState(const TrackViewState& state);
// size 68: a whole record. size 60 with old true: an older record, which gets the move mode
// "Move to" and a grid of one whole note (4 x timebase). False for any other size.
bool DecodeTrackViewState(const uint8_t* data, size_t size, bool old, int timebase, TrackViewState& out);
