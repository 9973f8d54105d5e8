// Untyped element storage shared by the array-based containers: it grows and shrinks in granule steps.
#pragma once

#include <cstddef>

// A plain record with no virtual operations. The capacity always follows the count rounded up to
// the granule, so the storage shrinks with the count and is freed when it reaches 0 (a
// preallocation at construction is the one exception, until the first resize).
class CRawArray {
public:
    CRawArray(int elementSize, int granule, int preallocation);
    ~CRawArray();
    CRawArray(const CRawArray&) = delete;
    CRawArray& operator=(const CRawArray&) = delete;

    // Sets the count to n; n <= 0 frees the storage. New bytes are zeroed. False when memory runs
    // out, with storage, count and capacity unchanged.
    bool SetCount(int n);
    // Opens n uncleared elements at i (0 <= i <= count, n >= 0); callers fill them at once.
    bool InsertGap(int i, int n);
    // Removes elements [i, i + n) (0 <= i < count, n >= 0, i + n <= count).
    bool RemoveRange(int i, int n);
    void FreeAll() { SetCount(0); }

    void* ElementPtr(int i) const { return m_data + static_cast<size_t>(i) * m_elementSize; }

    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    int GetGranule() const { return m_granule; }
    int GetElementSize() const { return m_elementSize; }

private:
    bool Reallocate(int capacity);

    unsigned char* m_data = nullptr;
    int m_elementSize;
    int m_count = 0;
    int m_capacity = 0;
    int m_granule;
};
