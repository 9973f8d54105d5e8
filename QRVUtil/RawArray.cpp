// Untyped element storage of the array-based containers.
#include "QRVUtil/RawArray.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Holds untyped elements in one heap block whose capacity follows the count both up and down in
// granule steps. InsertGap grows first and then shifts the tail up; RemoveRange shifts the tail
// down and then shrinks. Both resize through SetCount, which may move the block.
CRawArray::CRawArray(int elementSize, int granule, int preallocation)
    : m_elementSize(elementSize > 0 ? elementSize : 1), m_granule(granule > 0 ? granule : 1)
{
    // Only capacity is reserved; the count stays 0, and a failed allocation leaves an empty,
    // usable array.
    if (preallocation > 0)
        Reallocate(preallocation);
}

CRawArray::~CRawArray()
{
    std::free(m_data);
}

bool CRawArray::Reallocate(int capacity)
{
    if (capacity <= 0) {
        std::free(m_data);
        m_data = nullptr;
        m_capacity = 0;
        return true;
    }
    const size_t bytes = static_cast<size_t>(capacity) * m_elementSize;
    void* p = std::realloc(m_data, bytes);
    if (!p)
        return false;
    unsigned char* data = static_cast<unsigned char*>(p);
    // Only newly gained capacity is zeroed; slots reused within the block keep their old bytes.
    if (capacity > m_capacity) {
        const size_t old = static_cast<size_t>(m_capacity) * m_elementSize;
        std::memset(data + old, 0, bytes - old);
    }
    m_data = data;
    m_capacity = capacity;
    return true;
}

bool CRawArray::SetCount(int n)
{
    if (n <= 0) {
        Reallocate(0);
        m_count = 0;
        return true;
    }
    // Round up to the granule without overflowing the 32-bit count.
    const long long rounded = (static_cast<long long>(n) + m_granule - 1) / m_granule * m_granule;
    if (rounded > INT_MAX || static_cast<unsigned long long>(rounded) * m_elementSize > SIZE_MAX / 2)
        return false;
    const int capacity = static_cast<int>(rounded);
    if (capacity != m_capacity && !Reallocate(capacity)) {
        // A shrink that cannot reallocate keeps the larger block: the elements in use are all
        // there, and a removal must not fail half done.
        if (capacity > m_capacity)
            return false;
    }
    m_count = n;
    return true;
}

bool CRawArray::InsertGap(int i, int n)
{
    if (i < 0 || i > m_count || n < 0)
        return false;
    if (n == 0)
        return true;
    if (static_cast<long long>(m_count) + n > INT_MAX)
        return false;
    const int oldCount = m_count;
    if (!SetCount(oldCount + n))
        return false;
    // The gap still holds earlier bytes after the move, so the caller has to fill it.
    std::memmove(ElementPtr(i + n), ElementPtr(i), static_cast<size_t>(oldCount - i) * m_elementSize);
    return true;
}

bool CRawArray::RemoveRange(int i, int n)
{
    // Comparing n with m_count - i avoids the overflow that i + n could cause.
    if (i < 0 || i >= m_count || n < 0 || n > m_count - i)
        return false;
    if (n == 0)
        return true;
    // The tail must close the hole before SetCount, which may cut off the end of the block.
    std::memmove(ElementPtr(i), ElementPtr(i + n), static_cast<size_t>(m_count - i - n) * m_elementSize);
    return SetCount(m_count - n);
}
