// The entry array of a time map: entries sorted by distinct positions (Pos) in a block of one of
// the song's private heaps, grown geometrically and shrunk once mostly empty.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "song/SeqHeap.h"

template <class Entry, int Entry::*Pos, ESeqHeap Heap>
class TimeMapArray {
    // Entries are copied and compared as bytes.
    static_assert(std::is_trivially_copyable_v<Entry>);

public:
    TimeMapArray() = default;
    ~TimeMapArray() { SeqHeapFree(Heap, m_pEntries, sizeof(Entry) * m_capacity); }
    TimeMapArray(const TimeMapArray&) = delete;
    TimeMapArray& operator=(const TimeMapArray&) = delete;

    int Count() const { return m_count; }
    Entry* Data() { return m_pEntries; }
    const Entry* Data() const { return m_pEntries; }
    Entry& operator[](std::ptrdiff_t index) { return m_pEntries[index]; }
    const Entry& operator[](std::ptrdiff_t index) const { return m_pEntries[index]; }

    // False, the array unchanged, when the heap has no room.
    bool Reserve(int count) { return SeqHeapReserve(Heap, m_pEntries, m_capacity, count); }
    void ShrinkToFit() { SeqHeapShrinkToFit(Heap, m_pEntries, m_capacity, m_count); }
    // Within the reserved room only.
    void SetCount(int count) { m_count = count; }

    // A map is never empty: it starts with one entry.
    bool InitOne(const Entry& entry)
    {
        if (!Reserve(1))
            return false;
        m_pEntries[0] = entry;
        m_count = 1;
        return true;
    }

    // False, the array unchanged, when out of memory.
    bool AssignFrom(const TimeMapArray& other)
    {
        if (!Reserve(other.m_count))
            return false;
        std::memcpy(m_pEntries, other.m_pEntries, sizeof(Entry) * other.m_count);
        m_count = other.m_count;
        return true;
    }

    void Swap(TimeMapArray& other)
    {
        std::swap(m_count, other.m_count);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_pEntries, other.m_pEntries);
    }

    bool SameAs(const TimeMapArray& other) const
    {
        return m_count == other.m_count &&
               std::memcmp(m_pEntries, other.m_pEntries, sizeof(Entry) * m_count) == 0;
    }

    // The last entry whose Key is at or before value; entry 0 when all are after it. The keys
    // rise with the index (positions, start ticks, accumulated times).
    template <class Key, class Value>
    int LastAtOrBefore(Key Entry::*key, Value value) const
    {
        if (value >= m_pEntries[m_count - 1].*key)
            return m_count - 1;
        const Entry* it = std::upper_bound(m_pEntries, m_pEntries + m_count, value,
                                           [key](Value v, const Entry& e) { return v < e.*key; });
        return std::max(static_cast<int>(it - m_pEntries) - 1, 0);
    }

    int IndexAtPos(int pos) const { return LastAtOrBefore(Pos, pos); }

    // Replaces the entry at the entry's position or inserts it in order; false (array unchanged)
    // when out of memory.
    bool Put(const Entry& entry, int* index)
    {
        int i = IndexAtPos(entry.*Pos);
        if (m_pEntries[i].*Pos != entry.*Pos) {
            if (!Reserve(m_count + 1))
                return false;
            // Below every entry only while a paste at the start has moved entry 0 away.
            if (m_pEntries[i].*Pos < entry.*Pos)
                ++i;
            std::memmove(m_pEntries + i + 1, m_pEntries + i, sizeof(Entry) * (m_count - i));
            ++m_count;
        }
        m_pEntries[i] = entry;
        if (index)
            *index = i;
        return true;
    }

    // Removes the entries [first, last) with one move of those after them.
    void Erase(int first, int last)
    {
        if (last <= first)
            return;
        std::copy(m_pEntries + last, m_pEntries + m_count, m_pEntries + first);
        m_count -= last - first;
    }

private:
    int m_count = 0;
    int m_capacity = 0;
    Entry* m_pEntries = nullptr;
};
