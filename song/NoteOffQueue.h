// Pending note-offs of the track chunk being written, earliest first. It grows as needed, so no
// note-off is ever lost however many notes overlap.
#pragma once

#include <cstdint>
#include <vector>

class CNoteOffQueue {
public:
    struct Entry {
        int32_t time;
        uint8_t key;
        uint8_t status; // the note-on status byte of the note
        uint32_t order; // insertion order, so equal times leave in the order they came
    };

    void Clear()
    {
        m_heap.clear();
        m_order = 0;
    }
    bool IsEmpty() const { return m_heap.empty(); }
    int GetCount() const { return static_cast<int>(m_heap.size()); }
    const Entry& Top() const { return m_heap.front(); }
    void Push(int32_t time, uint8_t key, uint8_t status);
    void Pop();

private:
    static bool Later(const Entry& a, const Entry& b)
    {
        return a.time != b.time ? a.time > b.time : a.order > b.order;
    }

    std::vector<Entry> m_heap;
    uint32_t m_order = 0;
};
