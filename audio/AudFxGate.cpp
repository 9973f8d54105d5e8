#include "audio/AudFxGate.h"

#include "audio/AudEngine.h"
#include "audio/AudEvent.h"

#include <algorithm>
#include <cmath>

namespace {

// A level of the record as a linear amplitude of full scale.
double Threshold(int32_t level)
{
    return level > 0 ? level * 0.01 : std::pow(10.0, level / 20.0);
}

} // namespace

bool AudGetStockGate(int kind, AudGateParams& out)
{
    if (kind != 0)
        return false;
    out = AudGateParams{-40, -45, 5, 50, 20, 10, 0};
    return true;
}

int64_t CAudFxGate::Samples(int32_t msec) const
{
    return std::max<int64_t>(0, int64_t(msec) * m_rate / 1000);
}

bool CAudFxGate::Apply(int64_t start, const CAudEvent* event, int64_t from, int64_t thru)
{
    AudSetLastError(AUD_ERR_NONE);
    m_points.clear();
    if (!event || m_rate <= 0 || thru < from) {
        AudSetLastError(AUD_ERR_BAD_FILE, 0, static_cast<int32_t>(0x80070057u));
        return false;
    }
    const int64_t a = std::max(from, start), b = std::min(thru, start + event->GetDuration());
    if (a >= b)
        return true;
    const int channels = event->GetChannels();
    const int64_t granule = std::max<int64_t>(1, Samples(m_params.granularity));
    const int64_t attack = Samples(m_params.attack), hold = Samples(m_params.hold), release = Samples(m_params.release);
    const double openAt = Threshold(m_params.openLevel), closeUnder = Threshold(m_params.closeLevel);
    // Whole granules are read at a time, a block of them per read.
    const int64_t perRead = granule * std::max<int64_t>(1, 65536 / granule);
    std::vector<double> frames;
    bool open = true;
    int64_t quietSince = -1;
    for (int64_t block = a; block < b; block += perRead) {
        const int64_t n = std::min(perRead, b - block);
        frames.resize(static_cast<size_t>(n * channels));
        if (!event->GetWaveData(block - start, n, frames.data())) {
            AudSetLastError(AUD_ERR_BAD_FILE);
            return false;
        }
        for (int64_t g = 0; g < n; g += granule) {
            const int64_t count = std::min(granule, n - g);
            // The granule's level: the root of the mean square over its samples of every channel.
            double sum = 0;
            for (int64_t i = g * channels; i < (g + count) * channels; ++i)
                sum += frames[static_cast<size_t>(i)] * frames[static_cast<size_t>(i)];
            const double level = std::sqrt(sum / double(count * channels));
            const int64_t at = block + g;
            if (open) {
                if (level >= closeUnder) {
                    quietSince = -1;
                    continue;
                }
                if (quietSince < 0)
                    quietSince = at;
                if (at + count - quietSince < hold && at + count < b)
                    continue;
                // The range ends inside the hold or the release: the gate stays open to its end.
                const int64_t close = quietSince + hold + release;
                if (at + count - quietSince < hold || close >= b)
                    return true;
                m_points.push_back(close);
                open = false;
                quietSince = -1;
            } else if (level >= openAt) {
                const int64_t opened = at - attack;
                // Sound again before the gate had closed: it never closed.
                if (opened <= m_points.back())
                    m_points.pop_back();
                else
                    m_points.push_back(opened);
                open = true;
            }
        }
    }
    return true;
}
