// Typed sorted dictionary from K to V over CPtrToPtrDict.
#pragma once

#include "QRVUtil/Collection.h"
#include "QRVUtil/PtrToPtrDict.h"
#include "QRVUtil/Slot.h"

// Keys order as signed 32-bit integers (pointers by address); values are kept bit for bit and never
// compared. Never owns what keys or values point to.
template <class K, class V>
class CDict : public CCollection {
    static_assert(kFitsSlot<K> && kFitsSlot<V>, "CDict keys and values must be at most pointer-sized");

public:
    explicit CDict(int granule = 16, int preallocation = 0) : m_dict(granule, preallocation) {}
    ~CDict() override = default;

    int LowerBound(K key) const { return m_dict.LowerBound(ToSlot(key)); }
    bool Lookup(K key, V& value) const
    {
        Slot s;
        if (!m_dict.Lookup(ToSlot(key), &s))
            return false;
        value = FromSlot<V>(s);
        return true;
    }
    bool Contains(K key) const { return m_dict.Lookup(ToSlot(key), nullptr); }
    // Never replaces: false when the key is present.
    bool Add(K key, V value) { return m_dict.Add(ToSlot(key), ToSlot(value)); }
    bool SetAt(K key, V value) { return m_dict.SetAt(ToSlot(key), ToSlot(value)); }
    bool RemoveKey(K key) { return m_dict.RemoveKey(ToSlot(key)); }
    bool RemoveAt(int i) { return m_dict.RemoveAt(i); }
    void RemoveAll() { m_dict.RemoveAll(); }

    int GetCount() const { return m_dict.GetCount(); }
    bool IsEmpty() const { return m_dict.IsEmpty(); }
    int GetCapacity() const { return m_dict.GetCapacity(); }

    // By index, in ascending key order; no range check.
    K GetKeyAt(int i) const { return FromSlot<K>(m_dict.ElementPtr(i)->key); }
    V GetValueAt(int i) const { return FromSlot<V>(m_dict.ElementPtr(i)->value); }
    CSlotPtr<V> ValuePtrAt(int i) const { return CSlotPtr<V>(&m_dict.ElementPtr(i)->value); }
    void GetAssocAt(int i, K& key, V& value) const
    {
        key = GetKeyAt(i);
        value = GetValueAt(i);
    }

    CPtrToPtrDict& Worker() { return m_dict; }

private:
    CPtrToPtrDict m_dict;
};
