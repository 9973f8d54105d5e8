// The private pool of a staff layout's records: zero-filled records freed one by one, with a
// count of those alive and an optional cap, so that running out of memory can be shown and tested.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

// What an allocation failure throws: the string id of "Out of memory.".
inline constexpr int OutOfMemoryStringId = 17146;

class CLayoutHeap {
public:
    CLayoutHeap() = default;
    CLayoutHeap(const CLayoutHeap&) = delete;
    CLayoutHeap& operator=(const CLayoutHeap&) = delete;

    // A zero-filled record; throws OutOfMemoryStringId when memory or the cap runs out.
    template <class T>
    T* New()
    {
        return static_cast<T*>(Allocate(sizeof(T)));
    }
    template <class T>
    void Delete(T* record)
    {
        Free(record);
    }

    // Records that may be alive at once; 0 for no cap.
    void SetCap(int64_t records) { m_cap = records; }
    int64_t GetLiveCount() const { return m_live; }

private:
    void* Allocate(size_t size);
    void Free(void* record);

    int64_t m_live = 0;
    int64_t m_cap = 0;
};
