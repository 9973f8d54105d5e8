// libFuzzer target: the audio archive's bytes. The input is split at its first byte's count into
// an archive chunk and one clip record part; whatever reads must write back the same bytes, and
// the written chunk must read again with the same files.
#include "audio/AudArchive.h"
#include "audio/AudEvent.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t split = std::min<size_t>(size - 1, size_t(data[0]) * 4);
    const uint8_t* chunk = data + 1;
    const uint8_t* record = data + 1 + split;
    const size_t recordSize = size - 1 - split;

    std::vector<std::string> paths;
    const bool refs = CAudArchive::GetFileRefs(chunk, split, paths);
    CAudArchive archive;
    if (archive.ReadChunk(chunk, split) != refs)
        std::abort();
    if (!refs)
        return 0;
    CAudEvent* event = CAudEvent::Create();
    if (archive.Read(record, recordSize, event)) {
        // Written through a fresh archive of the files the clip uses, the record reads back alike.
        CAudArchive out;
        out.AddToChunk(event);
        const std::vector<uint8_t> savedChunk = out.SaveChunk();
        const std::vector<uint8_t> savedRecord = out.Write(event);
        CAudArchive again;
        CAudEvent* copy = CAudEvent::Create();
        if (!again.ReadChunk(savedChunk.data(), savedChunk.size()) ||
            !again.Read(savedRecord.data(), savedRecord.size(), copy) || again.Write(copy) != savedRecord ||
            copy->GetDuration() != event->GetDuration())
            std::abort();
        CAudEvent::Destroy(copy);
    }
    CAudEvent::Destroy(event);
    return 0;
}
