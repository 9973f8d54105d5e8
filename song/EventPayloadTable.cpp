// Chunked handle table: lock-free look-up, a mutex only around taking and returning handles.
#include "song/EventPayloadTable.h"

#include "platform/sys/CritSec.h"

#include <atomic>
#include <cstdlib>

namespace {

constexpr uint32_t kChunkBits = 16;
constexpr uint32_t kChunkSize = 1u << kChunkBits;
constexpr uint32_t kMaxChunks = 1u << 16;

// Chunks are published once and never move, so a reader needs no lock to find a slot.
std::atomic<void**> g_chunks[kMaxChunks];
// Any thread takes and returns handles (the recorder on the input thread among them).
CMutex g_mutex;
uint32_t g_next GUARDED_BY(g_mutex) = 1;     // handle 0 is "no payload"
uint32_t g_freeHead GUARDED_BY(g_mutex) = 0; // free slots are chained through the slots themselves
uint32_t g_used GUARDED_BY(g_mutex) = 0;

void** SlotOf(uint32_t handle)
{
    void** chunk = g_chunks[handle >> kChunkBits].load(std::memory_order_acquire);
    return chunk ? &chunk[handle & (kChunkSize - 1)] : nullptr;
}

} // namespace

uint32_t CEventPayloadTable::Alloc(void* payload)
{
    CMutexLock lock(g_mutex);
    uint32_t handle;
    if (g_freeHead) {
        handle = g_freeHead;
        g_freeHead = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(*SlotOf(handle)));
    } else {
        if (g_next == 0) // all 2^32 - 1 handles are out
            return 0;
        handle = g_next;
        uint32_t chunkIndex = handle >> kChunkBits;
        if (!g_chunks[chunkIndex].load(std::memory_order_relaxed)) {
            void** chunk = static_cast<void**>(std::calloc(kChunkSize, sizeof(void*)));
            if (!chunk)
                return 0;
            g_chunks[chunkIndex].store(chunk, std::memory_order_release);
        }
        ++g_next;
    }
    *SlotOf(handle) = payload;
    ++g_used;
    return handle;
}

void* CEventPayloadTable::Get(uint32_t handle)
{
    if (!handle)
        return nullptr;
    void** slot = SlotOf(handle);
    return slot ? *slot : nullptr;
}

void CEventPayloadTable::Set(uint32_t handle, void* payload)
{
    if (void** slot = handle ? SlotOf(handle) : nullptr)
        *slot = payload;
}

void* CEventPayloadTable::Free(uint32_t handle)
{
    if (!handle)
        return nullptr;
    CMutexLock lock(g_mutex);
    void** slot = SlotOf(handle);
    if (!slot)
        return nullptr;
    void* payload = *slot;
    *slot = reinterpret_cast<void*>(static_cast<uintptr_t>(g_freeHead));
    g_freeHead = handle;
    --g_used;
    return payload;
}

uint32_t CEventPayloadTable::GetUsedCount()
{
    CMutexLock lock(g_mutex);
    return g_used;
}
