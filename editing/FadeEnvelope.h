// The envelope of Fade/Envelope and Crossfade: points over the selection (x 0..10000) with their
// level (y 0..10000, 10000 unchanged), made from the engine's stock shapes and turned into the
// engine's fade records.
#pragma once

#include "audio/AudFx.h"

#include <cstdint>
#include <vector>

struct SEnvPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const SEnvPoint&) const = default;
};

constexpr int32_t kEnvelopeMax = 10000;

// The stock shape as points: one at the start of each record, then the last record's end; empty
// for a kind the engine does not have.
std::vector<SEnvPoint> EnvelopeOfStockFade(int type);
// n points to n - 1 records (none for two points at one x) and the terminating one; mirrored, each level is 10000 - y (the
// crossfade's fade in).
std::vector<AudFadeParams> FadeRecordsOfEnvelope(const std::vector<SEnvPoint>& points, bool mirrored = false);

// The stock shape each mode starts with: the last one chosen in this run (fade 2, crossfade 3).
int& RememberedFadeType(bool crossfade);
