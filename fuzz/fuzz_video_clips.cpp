// libFuzzer target: the project file's video bytes (the video track's clips) on arbitrary input,
// files not opened. Whatever loads saves to bytes that load to the same clips and save the same.
#include "video/VideoTrack.h"
#include "video/VideoResult.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CVideoTrack track;
    if (VideoFailed(track.LoadClips(data, size, false)))
        return 0;
    std::vector<uint8_t> saved;
    track.SaveClips(saved);
    CVideoTrack again;
    if (again.LoadClips(saved.data(), saved.size(), false) != vidOk)
        std::abort();
    std::vector<uint8_t> resaved;
    again.SaveClips(resaved);
    if (resaved != saved || again.GetClipCount(0) != track.GetClipCount(0) ||
        again.GetActiveClip() != track.GetActiveClip())
        std::abort();
    return 0;
}
