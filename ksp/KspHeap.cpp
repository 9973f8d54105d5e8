// The run's arena with its size-class free lists.
#include "ksp/KspHeap.h"

#include <cstring>
#include <new>

namespace {

// Each block starts with a header that names its size class; the header keeps the payload aligned.
constexpr size_t kHeader = 16;
// The smallest block leaves 16 bytes after the header, enough for the FreeBlock link that Free
// writes into the payload.
constexpr size_t kSmallest = 32;

int ClassOf(size_t total)
{
    // Total includes the header: a request of 20 bytes needs 36, which gives class 1, a block of
    // 64.
    int cls = 0;
    size_t size = kSmallest;
    while (size < total) {
        size <<= 1;
        ++cls;
    }
    return cls;
}

}  // namespace

CKspHeap::CKspHeap(size_t initSize, size_t limit) : m_nextChunk(initSize < 256 ? 256 : initSize), m_limit(limit) {}

void* CKspHeap::Alloc(size_t size)
{
    // Tested before the header is added, so an absurd size neither wraps the sum nor keeps the
    // doubling in ClassOf running.
    if (size > m_limit)
        return nullptr;
    int cls = ClassOf(size + kHeader);
    if (cls >= kClasses)
        return nullptr;
    size_t total = kSmallest << cls;
    char* block;
    // A freed block of the same class is taken first. The list points at payloads, so the block
    // starts kHeader bytes earlier.
    if (FreeBlock* f = m_free[cls]) {
        m_free[cls] = f->next;
        block = reinterpret_cast<char*>(f) - kHeader;
    } else {
        if (m_left < total) {
            size_t chunk = m_nextChunk;
            // Doubling goes on until the block fits: with a next chunk of 256 and a block of 1024
            // the chunk becomes 1024 and the one after it 2048.
            while (chunk < total)
                chunk <<= 1;
            if (m_reserved + chunk > m_limit)
                return nullptr;
            m_chunks.emplace_back(new (std::nothrow) char[chunk]);
            if (!m_chunks.back()) {
                m_chunks.pop_back();
                return nullptr;
            }
            m_reserved += chunk;
            m_nextChunk = chunk * 2;
            // The rest of the old chunk is left unused: blocks never span chunks.
            m_cursor = m_chunks.back().get();
            m_left = chunk;
        }
        block = m_cursor;
        m_cursor += total;
        m_left -= total;
    }
    std::memcpy(block, &cls, sizeof cls);
    return block + kHeader;
}

void CKspHeap::Free(void* payload)
{
    if (!payload)
        return;
    char* block = static_cast<char*>(payload) - kHeader;
    int cls;
    std::memcpy(&cls, block, sizeof cls);
    // The link overlies the payload and not the header, so the class number stays readable.
    auto* f = static_cast<FreeBlock*>(payload);
    f->next = m_free[cls];
    m_free[cls] = f;
}

char* CKspHeap::CopyText(const char* text, size_t length)
{
    auto* copy = static_cast<char*>(Alloc(length + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}
