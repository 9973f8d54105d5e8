// Named data items: a bounded name and a data block from the named-data heap.
#include "song/SeqBag.h"

#include <cstring>
#include <new>

#include "platform/sys/File.h"
#include "song/SeqHeap.h"

CSeqBag* CSeqBag::Create()
{
    return new (std::nothrow) CSeqBag;
}

void CSeqBag::Destroy(CSeqBag* bag)
{
    delete bag;
}

void CSeqBag::SetName(const char* name)
{
    size_t n = name ? strnlen(name, NameField) : 0;
    // A 40-character name gives n = 32, cut to 31 so that the zero fill below always leaves a
    // terminator.
    if (n > NameField - 1)
        n = NameField - 1;
    std::memcpy(m_name, name ? name : "", n);
    std::memset(m_name + n, 0, NameField - n);
}

void CSeqBag::Free()
{
    // The heap is given the block's size, so m_length must match the allocation until this call is
    // done.
    SeqHeapFree(ESeqHeap::NamedData, m_data, static_cast<size_t>(m_length));
    m_data = nullptr;
    m_length = 0;
}

bool CSeqBag::SetData(const void* data, int length)
{
    // The old block goes first: a failed call leaves the item empty, and data must not point into
    // this item's own block.
    Free();
    // Length 0 succeeds and just empties the item; a negative length, or null data with a positive
    // one, fails.
    if (length <= 0 || !data)
        return length == 0;
    m_data = static_cast<uint8_t*>(SeqHeapAlloc(ESeqHeap::NamedData, static_cast<size_t>(length)));
    if (!m_data)
        return false;
    std::memcpy(m_data, data, static_cast<size_t>(length));
    m_length = length;
    return true;
}

bool CSeqBag::ReadData(CFile& file, int length)
{
    if (m_data || length <= 0)
        return false;
    uint8_t* block = static_cast<uint8_t*>(SeqHeapAlloc(ESeqHeap::NamedData, static_cast<size_t>(length)));
    if (!block)
        return false;
    uint32_t got = 0;
    try {
        got = file.Read(block, static_cast<uint32_t>(length));
    } catch (...) {
        // An exception counts as a short read, so the block is freed below and the caller sees
        // only false.
        got = 0;
    }
    if (got != static_cast<uint32_t>(length)) {
        SeqHeapFree(ESeqHeap::NamedData, block, static_cast<size_t>(length));
        return false;
    }
    m_data = block;
    m_length = length;
    return true;
}
