/*
 * Allocates zero-filled records and counts the live ones; a failed allocation throws before the
 * count rises, and freeing null changes nothing.
 */
#include "notation/LayoutHeap.h"

#include <cstdlib>

void* CLayoutHeap::Allocate(size_t size)
{
    if (m_cap > 0 && m_live >= m_cap)
        throw OutOfMemoryStringId;
    void* p = std::calloc(1, size);
    if (!p)
        throw OutOfMemoryStringId;
    ++m_live;
    return p;
}

void CLayoutHeap::Free(void* record)
{
    if (!record)
        return;
    std::free(record);
    --m_live;
}
