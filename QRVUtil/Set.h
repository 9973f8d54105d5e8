// Typed sorted set of pointer-sized values over CPtrSet.
#pragma once

#include "QRVUtil/Collection.h"
#include "QRVUtil/PtrSet.h"
#include "QRVUtil/Slot.h"

// Integers order as signed 32-bit values, pointers by their address. Never owns what it points to.
template <class T>
class CSet : public CCollection {
    static_assert(kFitsSlot<T>, "CSet elements must be at most pointer-sized");

public:
    explicit CSet(int granule = 16, int preallocation = 0) : m_set(granule, preallocation) {}
    ~CSet() override = default;

    int LowerBound(T v) const { return m_set.LowerBound(ToSlot(v)); }
    bool Contains(T v) const { return m_set.Contains(ToSlot(v)); }
    // False when v is already present.
    bool Add(T v) { return m_set.Add(ToSlot(v), true); }
    bool Add(T v, bool failIfPresent) { return m_set.Add(ToSlot(v), failIfPresent); }
    bool Remove(T v) { return m_set.Remove(ToSlot(v)); }

    int GetCount() const { return m_set.GetCount(); }
    bool IsEmpty() const { return m_set.IsEmpty(); }
    int GetCapacity() const { return m_set.GetCapacity(); }
    T GetAt(int i) const { return FromSlot<T>(m_set.GetAt(i)); }
    CSlotPtr<T> ElementPtr(int i) const { return CSlotPtr<T>(m_set.ElementPtr(i)); }
    bool RemoveAt(int i) { return m_set.RemoveAt(i); }
    void RemoveAll() { m_set.RemoveAll(); }

    CPtrSet& Worker() { return m_set; }

private:
    CPtrSet m_set;
};
