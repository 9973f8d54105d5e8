// Pending note-offs as a binary min-heap on time.
#include "song/NoteOffQueue.h"

#include <algorithm>

void CNoteOffQueue::Push(int32_t time, uint8_t key, uint8_t status)
{
    m_heap.push_back({time, key, status, m_order++});
    std::push_heap(m_heap.begin(), m_heap.end(), Later);
}

void CNoteOffQueue::Pop()
{
    std::pop_heap(m_heap.begin(), m_heap.end(), Later);
    m_heap.pop_back();
}
