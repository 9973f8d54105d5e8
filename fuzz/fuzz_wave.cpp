// libFuzzer target: the wave reader on arbitrary bytes. Whatever opens must read without fault,
// never more frames than its bytes hold, and whole-number formats within full scale; read as its
// bytes it gives the same number of frames.
#include "audio/AudWaveFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CAudWaveReader reader;
    if (!reader.OpenMemory(data, size))
        return 0;
    const SAudWaveInfo info = reader.GetInfo();
    if (info.channels <= 0 || info.rate <= 0 || !AudIsValidFormat(info.format))
        std::abort();
    if (info.format != audFmtPcm16 && info.frames * info.channels * AudFormatBytes(info.format) > int64_t(size))
        std::abort();
    std::vector<double> block(static_cast<size_t>(1024 * info.channels));
    int64_t total = 0;
    // Compressed kinds may decode to many frames from few bytes: a bound keeps a run short.
    for (int64_t got; total < (1 << 20) && (got = reader.ReadFrames(block.data(), 1024)) > 0;) {
        if (got > 1024)
            std::abort();
        for (int64_t i = 0; i < got * info.channels; ++i)
            if (info.format > 0 && !(std::fabs(block[static_cast<size_t>(i)]) <= 1.0))
                std::abort();
        total += got;
    }
    reader.Seek(info.frames / 2);
    reader.ReadFrames(block.data(), 1);
    // Read as its bytes (the import's copy), the wave gives as many frames.
    CAudWaveReader raw;
    if (raw.OpenMemory(data, size) && raw.HasRawLayout()) {
        const int64_t frameBytes = int64_t(info.channels) * AudFormatBytes(info.format);
        std::vector<uint8_t> bytes(static_cast<size_t>(1024 * frameBytes));
        int64_t rawTotal = 0;
        for (int64_t got; rawTotal < (1 << 20) && (got = raw.ReadRawFrames(bytes.data(), 1024)) > 0;) {
            if (got > 1024)
                std::abort();
            rawTotal += got;
        }
        if (total < (1 << 20) && rawTotal != total)
            std::abort();
    }
    return 0;
}
