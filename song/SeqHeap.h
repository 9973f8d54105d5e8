// Allocation for the song model's private heaps: event buffers, named data, tempo, meter/key, markers.
#pragma once

#include <algorithm>
#include <cstddef>

enum class ESeqHeap { Events, NamedData, Tempo, MeterKey, Markers };

// Null when out of memory. Blocks of every heap may be freed and resized from any thread.
void* SeqHeapAlloc(ESeqHeap heap, size_t size);
// Resizes a block of the given old size; null (and the old block kept) when out of memory.
void* SeqHeapRealloc(ESeqHeap heap, void* block, size_t oldSize, size_t newSize);
void SeqHeapFree(ESeqHeap heap, void* block, size_t size);
// Bytes currently taken from a heap, for memory figures.
size_t SeqHeapBytesInUse(ESeqHeap heap);

// Growable entry arrays of the time maps on a private heap. Geometric growth keeps a file
// reader's in-order build linear; the array shrinks once it is mostly empty.
template <class T>
bool SeqHeapReserve(ESeqHeap heap, T*& entries, int& capacity, int count)
{
    if (count <= capacity)
        return true;
    const int grown = std::max({count, capacity * 2, 4});
    void* p = SeqHeapRealloc(heap, entries, sizeof(T) * capacity, sizeof(T) * grown);
    if (!p)
        return false;
    entries = static_cast<T*>(p);
    capacity = grown;
    return true;
}

template <class T>
void SeqHeapShrinkToFit(ESeqHeap heap, T*& entries, int& capacity, int count)
{
    if (capacity <= 16 || count > capacity / 4)
        return;
    const int shrunk = std::max(count * 2, 4);
    if (void* p = SeqHeapRealloc(heap, entries, sizeof(T) * capacity, sizeof(T) * shrunk)) {
        entries = static_cast<T*>(p);
        capacity = shrunk;
    }
}
