/*
 * Converts between the engine's fade records, which give durations and levels in their own scale,
 * and envelope points on a 0 to 10000 grid. Both directions depend on a record of duration 0
 * ending a list.
 */
#include "editing/FadeEnvelope.h"

#include <cstddef>

std::vector<SEnvPoint> EnvelopeOfStockFade(int type)
{
    std::vector<SEnvPoint> points;
    const AudFadeParams* list = AudGetStockFade(type);
    if (!list)
        return points;
    int64_t sum = 0;
    for (const AudFadeParams* r = list; r->duration != 0; ++r)
        sum += r->duration;
    if (sum <= 0)
        return points;
    int64_t before = 0;
    const AudFadeParams* last = nullptr;
    for (const AudFadeParams* r = list; r->duration != 0; ++r) {
        // Each point sits at the share of the total duration that precedes it: durations 1, 1 and
        // 2 give x 0, 2500 and 5000, and the closing point is at 10000. The 64-bit products keep
        // long durations from overflowing.
        points.push_back({int32_t(kEnvelopeMax * before / sum), int32_t(int64_t(kEnvelopeMax) * r->start / r->full)});
        before += r->duration;
        last = r;
    }
    points.push_back({kEnvelopeMax, int32_t(int64_t(kEnvelopeMax) * last->end / last->full)});
    return points;
}

std::vector<AudFadeParams> FadeRecordsOfEnvelope(const std::vector<SEnvPoint>& points, bool mirrored)
{
    std::vector<AudFadeParams> records;
    auto level = [&](int32_t y) { return mirrored ? kEnvelopeMax - y : y; };
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        // Two points at one x are a step, not a segment: a record of duration 0 would end the list there.
        if (points[i + 1].x > points[i].x)
            records.push_back({points[i + 1].x - points[i].x, level(points[i].y), level(points[i + 1].y), kEnvelopeMax});
    records.push_back({});
    return records;
}

// Returns a reference so that the caller can store the new choice through it.
int& RememberedFadeType(bool crossfade)
{
    static int fade = 2, crossfadeType = 3;
    return crossfade ? crossfadeType : fade;
}
