#include "video/VideoFacts.h"

#include "video/VideoFormat.h"
#include "video/VideoResult.h"

double VideoFacts::FrameRate() const
{
    // Frames over duration, as the file information shows it; a duration of 0 has no rate.
    if (duration <= 0)
        return 0.0;
    return static_cast<double>(frameCount) * kVideoUnitsPerSecond / static_cast<double>(duration);
}

int64_t VideoFacts::FrameAt(int64_t t) const
{
    if (fpsNum <= 0 || fpsDen <= 0 || t <= 0)
        return 0;
    // t x num / (den x 10^7), in 128 bits: t reaches days of 100 ns units.
    return static_cast<int64_t>(static_cast<__int128>(t) * fpsNum / (static_cast<__int128>(fpsDen) * kVideoUnitsPerSecond));
}

int64_t VideoFacts::FrameStart(int64_t frame) const
{
    if (fpsNum <= 0 || fpsDen <= 0 || frame <= 0)
        return 0;
    const __int128 num = static_cast<__int128>(frame) * fpsDen * kVideoUnitsPerSecond;
    return static_cast<int64_t>((num + fpsNum - 1) / fpsNum);
}

int32_t ProbeVideoFile(const std::string& path, VideoFacts& facts)
{
    facts = VideoFacts{};
    CVideoFormat file;
    int32_t result = file.Open(path);
    if (VideoFailed(result))
        return result;
    file.Describe(facts);
    if (!facts.hasVideo)
        return vidNoVideo;
    return vidOk;
}
