/*
 * Converts the track view's settings to and from a fixed-size byte record. Both directions use the
 * same offsets, so a change to one has to be made in the other; the placement passes through as
 * raw bytes.
 */
#include "views/track/TrackViewState.h"

#include <cstring>

namespace {

// Writes the lowest byte first on any machine: 300 becomes 2C 01 00 00.
void Put32(uint8_t* p, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = (u >> (8 * i)) & 0xFF;
}

int32_t Get32(const uint8_t* p)
{
    // The top byte is widened as unsigned, so a value of 0x80 or more is not shifted into a signed
    // int's sign bit.
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

} // namespace

int32_t TrackViewState::ShowCmd() const
{
    return Get32(placement.data() + kShowCmdOffset);
}

void TrackViewState::SetShowCmd(int32_t cmd)
{
    Put32(placement.data() + kShowCmdOffset, cmd);
}

std::vector<uint8_t> EncodeTrackViewState(const TrackViewState& state)
{
    std::vector<uint8_t> bytes(TrackViewState::kSize);
    std::memcpy(bytes.data(), state.placement.data(), TrackViewState::kPlacementSize);
    Put32(bytes.data() + 44, state.gridChars);
    Put32(bytes.data() + 48, state.horzZoom);
    Put32(bytes.data() + 52, state.verticalZoom);
    Put32(bytes.data() + 56, state.snapEnabled);
    Put32(bytes.data() + 60, state.snapMoveMode);
    Put32(bytes.data() + 64, state.gridLength);
    return bytes;
}

bool DecodeTrackViewState(const uint8_t* data, size_t size, bool old, int timebase, TrackViewState& out)
{
    const size_t expected = old ? TrackViewState::kOldSize : TrackViewState::kSize;
    // A record of the wrong length leaves out untouched.
    if (!data || size != expected)
        return false;
    TrackViewState s;
    std::memcpy(s.placement.data(), data, TrackViewState::kPlacementSize);
    s.gridChars = Get32(data + 44);
    s.horzZoom = Get32(data + 48);
    s.verticalZoom = Get32(data + 52);
    s.snapEnabled = Get32(data + 56);
    if (old) {
        s.snapMoveMode = 1;
        // With a timebase of 120 this is 480 ticks.
        s.gridLength = 4 * timebase;
    } else {
        s.snapMoveMode = Get32(data + 60);
        s.gridLength = Get32(data + 64);
    }
    out = s;
    return true;
}
