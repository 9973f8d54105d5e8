// Growable buffer of fixed-size elements whose resizing is virtual, so derived buffers copy through the base.
#pragma once

class CGrowBuf {
public:
    // Empty, nothing allocated. With shrink set the storage follows the count down; without it
    // the storage only ever grows.
    CGrowBuf(int elementSize, int granule, bool shrink);
    virtual ~CGrowBuf();
    CGrowBuf(const CGrowBuf&) = delete;
    CGrowBuf& operator=(const CGrowBuf&) = delete;

    // Copies elements [from, to) of source (which may be this buffer; overlap is fine) to dstIndex,
    // growing the count to fit; the count never shrinks here. False on bad indexes, a source of
    // another element size, or when memory runs out.
    virtual bool CopyRange(int dstIndex, const CGrowBuf& source, int from, int to);
    // New elements are zeroed. False when memory runs out, with storage and count unchanged.
    virtual bool SetCount(int n);
    // Opens n zeroed elements at index (0 <= index <= count).
    virtual bool InsertAt(int index, int n);

    // Makes this buffer equal to other: its element size, shrink flag and elements (the granule
    // stays this buffer's own).
    bool Copy(const CGrowBuf& other);

    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    int GetElementSize() const { return m_elementSize; }
    // No range check: callers keep index within 0..count-1.
    void* ElementPtr(int index) const { return m_data + static_cast<long>(index) * m_elementSize; }

private:
    bool Reallocate(int capacity);

    unsigned char* m_data = nullptr;
    int m_count = 0;
    int m_capacity = 0;
    int m_elementSize;
    int m_granule;
    bool m_shrink;
};
