// Private heaps on the C heap; large event buffers are mapped pages, so that growing a buffer in
// steps of 256 events remaps pages instead of copying the whole buffer each time.
#include "song/SeqHeap.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Events blocks of 262144 bytes or more get their own page mapping; everything else comes from
// malloc. Nothing in a block records which, so resize and free work it out again from heap and
// size. The caller must therefore pass the same heap and the exact size last requested, or the
// block reaches the wrong release call and the byte counts drift.
constexpr size_t kMappedFrom = 256 * 1024;
std::atomic<size_t> g_inUse[5];

size_t PageRound(size_t size)
{
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 262145 becomes 266240.
    return (size + page - 1) / page * page;
}

bool Mapped(ESeqHeap heap, size_t size)
{
    return heap == ESeqHeap::Events && size >= kMappedFrom;
}

void* MapPages(size_t size)
{
    void* p = mmap(nullptr, PageRound(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

} // namespace

void* SeqHeapAlloc(ESeqHeap heap, size_t size)
{
    if (size == 0)
        return nullptr;
    void* block = Mapped(heap, size) ? MapPages(size) : std::malloc(size);
    if (block)
        g_inUse[static_cast<int>(heap)] += size;
    return block;
}

void* SeqHeapRealloc(ESeqHeap heap, void* block, size_t oldSize, size_t newSize)
{
    if (!block)
        return SeqHeapAlloc(heap, newSize);
    if (newSize == 0) {
        SeqHeapFree(heap, block, oldSize);
        return nullptr;
    }
    bool wasMapped = Mapped(heap, oldSize);
    bool willMap = Mapped(heap, newSize);
    void* result;
    if (wasMapped && willMap) {
        result = mremap(block, PageRound(oldSize), PageRound(newSize), MREMAP_MAYMOVE);
        // mremap signals failure with MAP_FAILED, not null; the old mapping is then still in
        // place.
        if (result == MAP_FAILED)
            return nullptr;
    } else if (!wasMapped && !willMap) {
        result = std::realloc(block, newSize);
        if (!result)
            return nullptr;
    } else {
        result = willMap ? MapPages(newSize) : std::malloc(newSize);
        if (!result)
            return nullptr;
        // The block crosses the threshold and changes allocator, so the smaller size bounds the
        // copy in both directions.
        std::memcpy(result, block, oldSize < newSize ? oldSize : newSize);
        if (wasMapped)
            munmap(block, PageRound(oldSize));
        else
            std::free(block);
    }
    // Reached only on success, so a failed resize leaves the count alone. Requested bytes are
    // counted, not page-rounded ones.
    g_inUse[static_cast<int>(heap)] += newSize;
    g_inUse[static_cast<int>(heap)] -= oldSize;
    return result;
}

void SeqHeapFree(ESeqHeap heap, void* block, size_t size)
{
    if (!block)
        return;
    if (Mapped(heap, size))
        munmap(block, PageRound(size));
    else
        std::free(block);
    g_inUse[static_cast<int>(heap)] -= size;
}

size_t SeqHeapBytesInUse(ESeqHeap heap)
{
    return g_inUse[static_cast<int>(heap)];
}
