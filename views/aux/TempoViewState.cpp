/*
 * Turns the tempo view's state into its 60-byte record and back. The placement is copied as raw
 * bytes, the numbers after it one byte at a time. Encoding writes both zooms as given; decoding
 * does the range checks.
 */
#include "views/aux/TempoViewState.h"

#include "views/aux/TempoGraph.h"

#include <algorithm>
#include <cstring>

namespace {

// Low byte first on any host: 300 at offset 44 becomes 2C 01 00 00. The unsigned copy lets
// negative values shift as plain bits.
void Put(std::vector<uint8_t>& out, size_t at, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
}

int32_t Get(const uint8_t* in, size_t at)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(in[at + i]) << (8 * i);
    return static_cast<int32_t>(u);
}

} // namespace

std::vector<uint8_t> EncodeTempoViewState(const STempoViewState& state)
{
    // The offsets from 44 on hold only while the placement has this size.
    static_assert(sizeof(SWindowPlacement) == 44);
    std::vector<uint8_t> out(STempoViewState::kSize, 0);
    SWindowPlacement wp = state.placement;
    wp.length = sizeof wp;
    std::memcpy(out.data(), &wp, sizeof wp);
    Put(out, 44, state.horzZoom);
    Put(out, 48, state.verticalZoom);
    Put(out, 52, state.stretchAudio);
    Put(out, 56, 0);
    return out;
}

bool DecodeTempoViewState(const uint8_t* data, size_t size, int maxHorzZoom, STempoViewState& state)
{
    if (!data || size != STempoViewState::kSize)
        return false;
    // Filled apart from the caller's state, which a wrong size leaves untouched.
    STempoViewState s;
    std::memcpy(&s.placement, data, sizeof s.placement);
    s.placement.length = sizeof s.placement;
    // A damaged record never reaches the panes as a zoom out of range.
    s.horzZoom = std::clamp(Get(data, 44), 1, std::max(1, maxHorzZoom));
    s.verticalZoom = std::clamp(Get(data, 48), CTempoGraph::kMinZoom, CTempoGraph::kMaxZoom);
    // Audio does not follow tempo edits: whatever was stored, stretching stays off.
    s.stretchAudio = 0;
    state = s;
    return true;
}
