// Sorted set of untyped pointer-sized slots, compared as signed values; the worker under CSet.
#pragma once

#include "QRVUtil/Collection.h"
#include "QRVUtil/WPtrArray.h"

class CPtrSet : public CCollection {
public:
    explicit CPtrSet(int granule = 16, int preallocation = 0) : m_array(granule, preallocation) {}
    ~CPtrSet() override = default;

    // Index of the first element not less than v; the count when every element is less.
    int LowerBound(Slot v) const;
    bool Contains(Slot v) const;
    // A present v changes nothing and gives !failIfPresent; false otherwise only when out of memory.
    bool Add(Slot v, bool failIfPresent);
    bool Remove(Slot v);

    int GetCount() const { return m_array.GetCount(); }
    bool IsEmpty() const { return m_array.IsEmpty(); }
    int GetCapacity() const { return m_array.GetCapacity(); }
    Slot GetAt(int i) const { return m_array.GetAt(i); }
    Slot* ElementPtr(int i) const { return m_array.ElementPtr(i); }
    bool RemoveAt(int i) { return m_array.RemoveAt(i); }
    void RemoveAll() { m_array.RemoveAll(); }

private:
    CWPtrArray m_array;
};
