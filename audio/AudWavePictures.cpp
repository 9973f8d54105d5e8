#include "audio/AudWavePictures.h"

#include "audio/AudEvent.h"

#include <algorithm>
#include <climits>
#include <vector>

bool CAudWavePictures::GetWavePicture(const CAudEvent* event, int64_t first, int64_t last, int32_t* buffer, int width,
                                      bool* notReady)
{
    if (notReady)
        *notReady = false;
    if (!event || !buffer || width <= 0 || first < 0 || last < first)
        return false;
    last = std::min(last, event->GetDuration() - 1);
    if (last < first)
        return false;
    const int64_t count = last - first + 1;
    // Samples are read a block at a time, so a long clip needs no buffer of its length.
    constexpr int64_t kBlock = 65536;
    std::vector<int32_t> samples;
    for (int column = 0; column < width; ++column) {
        const int64_t from = first + count * column / width;
        const int64_t to = std::max(from, first + count * (column + 1) / width - 1);
        int32_t low = INT32_MAX, high = INT32_MIN;
        for (int64_t a = from; a <= to && a <= last; a += kBlock) {
            const int64_t b = std::min({to, last, a + kBlock - 1});
            samples.resize(static_cast<size_t>(b - a + 1));
            if (!event->GetWaveDataLong(a, b, samples.data()))
                return false;
            const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
            low = std::min(low, *lo);
            high = std::max(high, *hi);
        }
        buffer[2 * column] = low;
        buffer[2 * column + 1] = high;
    }
    return true;
}
