// Growable buffer of fixed-size elements.
#include "QRVUtil/GrowBuf.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Keeps equal-sized elements in one heap block, with the count in use tracked apart from the
// capacity. CopyRange and InsertAt resize through the virtual SetCount, which rounds the capacity
// to the granule and leaves the block itself to Reallocate. A resize may move the block, so
// element addresses have to be taken again after it.
CGrowBuf::CGrowBuf(int elementSize, int granule, bool shrink)
    : m_elementSize(elementSize > 0 ? elementSize : 1), m_granule(granule > 0 ? granule : 1), m_shrink(shrink)
{
}

CGrowBuf::~CGrowBuf()
{
    std::free(m_data);
}

bool CGrowBuf::Reallocate(int capacity)
{
    if (capacity <= 0) {
        std::free(m_data);
        m_data = nullptr;
        m_capacity = 0;
        return true;
    }
    // The result goes to a local first: when realloc fails, m_data still owns the old block.
    void* p = std::realloc(m_data, static_cast<size_t>(capacity) * m_elementSize);
    if (!p)
        return false;
    m_data = static_cast<unsigned char*>(p);
    m_capacity = capacity;
    return true;
}

bool CGrowBuf::SetCount(int n)
{
    if (n < 0)
        return false;
    if (n == m_count)
        return true;
    // Rounds up in 64 bits so the sum cannot overflow: with granule 4, n = 5 gives 8 / 4 * 4 = 8,
    // and n = 0 gives 0.
    const long long rounded = (static_cast<long long>(n) + m_granule - 1) / m_granule * m_granule;
    if (rounded > INT_MAX || static_cast<unsigned long long>(rounded) * m_elementSize > SIZE_MAX / 2)
        return false;
    const int target = static_cast<int>(rounded);
    if (target != m_capacity && (target > m_capacity || m_shrink)) {
        // A shrink that cannot reallocate keeps the larger block; the elements in use are intact.
        if (!Reallocate(target) && target > m_capacity)
            return false;
    }
    // Slots given up by an earlier, smaller count may still hold old bytes, so zeroing depends on
    // the count and not on whether the block grew.
    if (n > m_count)
        std::memset(m_data + static_cast<size_t>(m_count) * m_elementSize, 0,
                    static_cast<size_t>(n - m_count) * m_elementSize);
    m_count = n;
    return true;
}

bool CGrowBuf::CopyRange(int dstIndex, const CGrowBuf& source, int from, int to)
{
    if (from == to)
        return true;
    if (dstIndex < 0 || from < 0 || from > to || to > source.m_count || source.m_elementSize != m_elementSize)
        return false;
    const int n = to - from;
    if (static_cast<long long>(dstIndex) + n > INT_MAX)
        return false;
    if (m_count < dstIndex + n && !SetCount(dstIndex + n))
        return false;
    // Addresses are taken after the resize: source may be this buffer.
    std::memmove(ElementPtr(dstIndex), source.ElementPtr(from), static_cast<size_t>(n) * m_elementSize);
    return true;
}

bool CGrowBuf::InsertAt(int index, int n)
{
    if (index < 0 || index > m_count || n < 0)
        return false;
    if (n == 0)
        return true;
    if (static_cast<long long>(m_count) + n > INT_MAX)
        return false;
    const int oldCount = m_count;
    if (!SetCount(oldCount + n))
        return false;
    // The tail moves up before the gap is zeroed; the other order would wipe elements still to be
    // moved.
    std::memmove(ElementPtr(index + n), ElementPtr(index), static_cast<size_t>(oldCount - index) * m_elementSize);
    std::memset(ElementPtr(index), 0, static_cast<size_t>(n) * m_elementSize);
    return true;
}

bool CGrowBuf::Copy(const CGrowBuf& other)
{
    if (&other == this)
        return true;
    m_shrink = false;
    // With the count at zero, CopyRange ends with exactly other's count; if it runs out of memory,
    // the former elements are already gone.
    m_count = 0;
    if (other.m_elementSize != m_elementSize) {
        // The kept storage is counted in elements of the old size: start afresh instead.
        Reallocate(0);
        m_elementSize = other.m_elementSize;
    }
    m_shrink = other.m_shrink;
    return CopyRange(0, other, 0, other.m_count);
}
