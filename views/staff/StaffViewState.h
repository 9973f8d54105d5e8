// The staff view's state record, little-endian: the frame's 44-byte placement, then snap, fill,
// trim, resolution, first visible staff, point size, the track count N and the tool (76 bytes),
// then N track numbers. The older record (68 bytes) has snap at 44, three values that are skipped,
// N at 60 and the tool at 64. Either size must equal its header plus 4 x N.
#pragma once

#include "document/WindowPlacement.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SStaffViewState {
    static constexpr uint32_t kHeader = 76;
    static constexpr uint32_t kLegacyHeader = 68;

    SWindowPlacement placement;
    int32_t snapOn = 1;
    int32_t fill = 0;
    int32_t trim = 0;
    int32_t resolution = 2;
    int32_t firstVisibleStaff = 0;
    int32_t pointSize = 26;
    int32_t tool = 1;
    std::vector<int32_t> tracks;
};

std::vector<uint8_t> EncodeStaffViewState(const SStaffViewState& state);
// The header's N, or -1 when the bytes are shorter than the header.
int64_t StaffViewStateTrackCount(const uint8_t* data, size_t size, bool legacy);
// False when the size is not the header plus 4 x N (counted in 64 bits, so that no N wraps it).
bool DecodeStaffViewState(const uint8_t* data, size_t size, bool legacy, SStaffViewState& state);
