// libFuzzer target: the peak file reader on arbitrary bytes, against the store file its own header
// names (so that the size checks behind the header are reached) and against a fixed one. Whatever
// decodes holds exactly one (lowest, highest) pair per block and view, each in order.
#include "audio/AudPeaks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

uint64_t Get(const uint8_t* p, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

void Check(const uint8_t* data, size_t size, const SAudWaveInfo& info, const SAudPeakStamp& stamp)
{
    SAudPeakLevels levels;
    if (!CAudPeaks::Decode(data, size, info, stamp, levels))
        return;
    if (levels.frames != info.frames || levels.views != (info.channels > 1 ? info.channels + 1 : 1) ||
        levels.levels.size() != static_cast<size_t>(levels.GetBlocks() * levels.views * 2))
        std::abort();
    for (int64_t b = 0; b < levels.GetBlocks(); ++b)
        for (int v = 0; v < levels.views; ++v)
            if (levels.At(b, v)[0] > levels.At(b, v)[1])
                std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 52) {
        SAudWaveInfo info;
        info.channels = static_cast<int>(Get(data + 16, 4));
        info.rate = static_cast<int>(Get(data + 20, 4));
        info.format = static_cast<int>(Get(data + 24, 4));
        info.frames = static_cast<int64_t>(Get(data + 28, 8));
        const SAudPeakStamp stamp{Get(data + 36, 8), static_cast<int64_t>(Get(data + 44, 8))};
        Check(data, size, info, stamp);
    }
    Check(data, size, {2, 48000, 16, 600}, {2444, 1700000000123456789});
    return 0;
}
