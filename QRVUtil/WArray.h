// Typed growable array over CWPtrArray.
#pragma once

#include "QRVUtil/Collection.h"
#include "QRVUtil/Slot.h"
#include "QRVUtil/WPtrArray.h"

// Never owns what its pointer elements point to.
template <class T>
class CWArray : public CCollection {
    // Each element is stored in one Slot, so a wider type would not survive the trip through
    // ToSlot and FromSlot.
    static_assert(kFitsSlot<T>, "CWArray elements must be at most pointer-sized");

public:
    explicit CWArray(int granule = 16, int preallocation = 0) : m_array(granule, preallocation) {}
    ~CWArray() override = default;

    int GetCount() const { return m_array.GetCount(); }
    bool IsEmpty() const { return m_array.IsEmpty(); }
    int GetCapacity() const { return m_array.GetCapacity(); }
    // No range check: callers keep i within 0..count-1.
    T GetAt(int i) const { return FromSlot<T>(m_array.GetAt(i)); }
    CSlotRef<T> ElementAt(int i) const { return CSlotRef<T>(m_array.ElementAt(i)); }
    CSlotPtr<T> ElementPtr(int i) const { return CSlotPtr<T>(m_array.ElementPtr(i)); }
    T operator[](int i) const { return GetAt(i); }

    // An index of -1 appends; any other index outside 0..count gives false and adds nothing.
    bool InsertAt(int i, T v) { return m_array.InsertAt(i, ToSlot(v)); }
    bool Add(T v) { return m_array.InsertAt(-1, ToSlot(v)); }
    // i is both the start and the result: set it to 0 for a first search, and after a match at 2
    // pass 3 to go on. Pointers match by address, not by what they point to.
    bool Find(T v, int& i) const { return m_array.Find(ToSlot(v), i); }
    // Takes out the first match only; later duplicates stay.
    bool Remove(T v) { return m_array.Remove(ToSlot(v)); }
    bool RemoveAt(int i) { return m_array.RemoveAt(i); }
    void RemoveAll() { m_array.RemoveAll(); }

    CWPtrArray& Worker() { return m_array; }

private:
    CWPtrArray m_array;
};
