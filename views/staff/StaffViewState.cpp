/*
 * Turns the staff view's state into a byte record and back. Numbers pass through Put and Get byte
 * by byte, so their order does not depend on the machine, while the window placement is copied as
 * it lies in memory. Encoding writes only the newer layout; decoding reads both. Decoding fills a
 * local state and moves it to the caller at the end, so a refused record leaves the caller's state
 * as it was.
 */
#include "views/staff/StaffViewState.h"

#include <cstring>

namespace {

// The buffer must already reach at + 4, as nothing grows here. The value 76 is stored as 4C 00 00
// 00.
void Put(std::vector<uint8_t>& out, size_t at, int32_t v)
{
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t Get(const uint8_t* data, size_t at)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(data[at + i]) << (8 * i);
    return static_cast<int32_t>(u);
}

} // namespace

std::vector<uint8_t> EncodeStaffViewState(const SStaffViewState& s)
{
    // Three tracks give 76 + 12 = 88 bytes.
    std::vector<uint8_t> out(SStaffViewState::kHeader + 4 * s.tracks.size(), 0);
    SWindowPlacement wp = s.placement;
    wp.length = sizeof wp;
    std::memcpy(out.data(), &wp, sizeof wp);
    Put(out, 44, s.snapOn);
    Put(out, 48, s.fill);
    Put(out, 52, s.trim);
    Put(out, 56, s.resolution);
    Put(out, 60, s.firstVisibleStaff);
    Put(out, 64, s.pointSize);
    Put(out, 68, static_cast<int32_t>(s.tracks.size()));
    Put(out, 72, s.tool);
    for (size_t i = 0; i < s.tracks.size(); ++i)
        Put(out, SStaffViewState::kHeader + 4 * i, s.tracks[i]);
    return out;
}

int64_t StaffViewStateTrackCount(const uint8_t* data, size_t size, bool legacy)
{
    const uint32_t header = legacy ? SStaffViewState::kLegacyHeader : SStaffViewState::kHeader;
    if (!data || size < header)
        return -1;
    // Going through uint32_t keeps a stored FFFFFFFF at 4294967295, so -1 stays reserved for a
    // record that is too short.
    return static_cast<uint32_t>(Get(data, legacy ? 60 : 68));
}

bool DecodeStaffViewState(const uint8_t* data, size_t size, bool legacy, SStaffViewState& s)
{
    const uint32_t header = legacy ? SStaffViewState::kLegacyHeader : SStaffViewState::kHeader;
    const int64_t n = StaffViewStateTrackCount(data, size, legacy);
    if (n < 0 || static_cast<uint64_t>(header) + 4 * static_cast<uint64_t>(n) != size)
        return false;
    SStaffViewState out;
    std::memcpy(&out.placement, data, sizeof out.placement);
    out.snapOn = Get(data, 44);
    // What the older record lacks keeps the struct's defaults, such as resolution 2 and point size
    // 26.
    if (legacy) {
        out.tool = Get(data, 64);
    } else {
        out.fill = Get(data, 48);
        out.trim = Get(data, 52);
        out.resolution = Get(data, 56);
        out.firstVisibleStaff = Get(data, 60);
        out.pointSize = Get(data, 64);
        out.tool = Get(data, 72);
    }
    out.tracks.resize(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
        out.tracks[static_cast<size_t>(i)] = Get(data, header + 4 * static_cast<size_t>(i));
    s = std::move(out);
    return true;
}
