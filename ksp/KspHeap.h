// The private heap of one run: an arena dropped whole when the run ends, so nothing of a run needs
// freeing for correctness, also after an error. Freed blocks go to a free list of their size
// class and are handed out again, so that a loop that makes and drops strings stays in its space.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class CKspHeap {
public:
    // initSize: the first chunk's size; limit: the most the heap ever takes from the system.
    CKspHeap(size_t initSize, size_t limit);
    CKspHeap(const CKspHeap&) = delete;
    CKspHeap& operator=(const CKspHeap&) = delete;

    // Null when the heap would grow beyond its limit.
    void* Alloc(size_t size);
    // Null is allowed; a block goes back to its size class.
    void Free(void* block);
    // A NUL-terminated copy of length bytes of text; null when refused.
    char* CopyText(const char* text, size_t length);
    // The bytes taken from the system so far.
    size_t GetReserved() const { return m_reserved; }

    static constexpr size_t kDefaultLimit = size_t(64) << 20;

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr int kClasses = 40;

    std::vector<std::unique_ptr<char[]>> m_chunks;
    char* m_cursor = nullptr;
    size_t m_left = 0;
    size_t m_nextChunk;
    size_t m_reserved = 0;
    size_t m_limit;
    FreeBlock* m_free[kClasses] = {};
};
