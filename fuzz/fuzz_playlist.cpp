// libFuzzer target: a play list's ".SET" text on arbitrary bytes. Whatever is read writes back to
// text that reads as the same songs, and that text writes back byte for byte.
#include "document/PlayListDoc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool SameSongs(const CPlayListDoc& a, const CPlayListDoc& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (int i = 0; i < a.GetCount(); ++i)
        if (!(*a.GetSong(i) == *b.GetSong(i)))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CPlayListDoc first;
    if (!first.ReadFrom(std::vector<uint8_t>(data, data + size)))
        return 0;
    const std::string text = first.WriteText();
    CPlayListDoc second;
    if (!second.ReadFrom(std::vector<uint8_t>(text.begin(), text.end())))
        std::abort();
    if (!SameSongs(first, second) || second.WriteText() != text)
        std::abort();
    return 0;
}
