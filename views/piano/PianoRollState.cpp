/*
 * Converts the piano roll's view state to and from its fixed byte record and brings stored values
 * into range. One table of member pointers drives both directions, so writer and reader share a
 * single field order that starts right after the placement. Decoding fills a local copy, clamps it
 * and only then assigns it, so a wrong size leaves the caller's state untouched.
 */
#include "views/piano/PianoRollState.h"

#include "views/piano/PianoRollZoom.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxControllerRow = 4096;

// Shifting the unsigned value fixes the byte order whatever the machine's own: 300 is stored as 2C
// 01 00 00.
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

// The fields after the placement in their stored order.
int32_t SPianoRollState::* const kFields[] = {
    &SPianoRollState::track,           &SPianoRollState::controllerRowHeight, &SPianoRollState::topKey,
    &SPianoRollState::horzZoom,        &SPianoRollState::verticalZoom,        &SPianoRollState::controllerScale,
    &SPianoRollState::snapOn,          &SPianoRollState::gridLength,          &SPianoRollState::ticksPerQuarter,
    &SPianoRollState::controllerKind,  &SPianoRollState::controllerNumber,    &SPianoRollState::controllerChannel,
    &SPianoRollState::tool,            &SPianoRollState::snapMoveMode,
};

} // namespace

std::vector<uint8_t> EncodePianoRollState(const SPianoRollState& state)
{
    std::vector<uint8_t> out(SPianoRollState::kSize, 0);
    SWindowPlacement wp = state.placement;
    wp.length = sizeof wp;
    std::memcpy(out.data(), &wp, sizeof wp);
    size_t at = sizeof wp;
    for (auto field : kFields) {
        Put(out, at, state.*field);
        at += 4;
    }
    return out;
}

bool DecodePianoRollState(const uint8_t* data, size_t size, bool old, SPianoRollState& state)
{
    if (!data || size != (old ? SPianoRollState::kOldSize : SPianoRollState::kSize))
        return false;
    SPianoRollState s;
    std::memcpy(&s.placement, data, sizeof s.placement);
    s.placement.length = sizeof s.placement;
    size_t at = sizeof s.placement;
    for (auto field : kFields) {
        // An old record ends after 44 + 13 * 4 = 96 bytes, so the loop stops before the fourteenth
        // field, which is then set below.
        if (at + 4 > size)
            break;
        s.*field = Get(data, at);
        at += 4;
    }
    if (old)
        s.snapMoveMode = 1;
    ClampPianoRollState(s, 100);
    state = s;
    return true;
}

void ClampPianoRollState(SPianoRollState& s, int maxHorzZoom)
{
    // The inner max keeps the upper bound at 1 or more, because std::clamp needs a lower bound no
    // greater than the upper one.
    s.horzZoom = std::clamp(s.horzZoom, 1, std::max(1, maxHorzZoom));
    s.verticalZoom = PianoRollZoom::Quantize(s.verticalZoom);
    s.topKey = std::clamp(s.topKey, 0, 127);
    if (s.tool < 5 || s.tool > 9)
        s.tool = 5;
    s.controllerKind = std::clamp(s.controllerKind, 0, 5);
    s.controllerNumber = std::clamp(s.controllerNumber, 0, 16383);
    s.controllerChannel = std::clamp(s.controllerChannel, 0, 15);
    s.controllerScale = s.controllerScale == 128 ? 128 : 1;
    s.controllerRowHeight = std::clamp(s.controllerRowHeight, 0, kMaxControllerRow);
    s.track = std::clamp(s.track, 0, 255);
    s.snapOn = s.snapOn ? 1 : 0;
    s.snapMoveMode = s.snapMoveMode ? 1 : 0;
}
