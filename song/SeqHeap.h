// Allocation for the song model's private heaps: event buffers, named data, tempo, meter/key, markers.
#pragma once

#include <cstddef>

enum class ESeqHeap { Events, NamedData, Tempo, MeterKey, Markers };

// Null when out of memory. Blocks of every heap may be freed and resized from any thread.
void* SeqHeapAlloc(ESeqHeap heap, size_t size);
// Resizes a block of the given old size; null (and the old block kept) when out of memory.
void* SeqHeapRealloc(ESeqHeap heap, void* block, size_t oldSize, size_t newSize);
void SeqHeapFree(ESeqHeap heap, void* block, size_t size);
// Bytes currently taken from a heap, for memory figures.
size_t SeqHeapBytesInUse(ESeqHeap heap);
