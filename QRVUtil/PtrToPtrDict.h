// Sorted dictionary of untyped slot pairs searched by bisection; the worker under CDict.
#pragma once

#include "QRVUtil/Collection.h"
#include "QRVUtil/RawArray.h"
#include "QRVUtil/Slot.h"

// A sorted pair array rather than a hash table: iteration by index is in ascending key order.
class CPtrToPtrDict : public CCollection {
public:
    struct Pair {
        Slot key;
        Slot value;
    };

    explicit CPtrToPtrDict(int granule = 16, int preallocation = 0)
        : m_array(sizeof(Pair), granule, preallocation)
    {
    }
    ~CPtrToPtrDict() override = default;
    CPtrToPtrDict(const CPtrToPtrDict&) = delete;
    CPtrToPtrDict& operator=(const CPtrToPtrDict&) = delete;

    // Index of the first pair whose key is not less than key; the count when none.
    int LowerBound(Slot key) const;
    // True when present; the value is written only then, and only when value is given.
    bool Lookup(Slot key, Slot* value) const;
    // Never replaces: false when the key is present.
    bool Add(Slot key, Slot value);
    // Inserts or replaces; false only when memory runs out.
    bool SetAt(Slot key, Slot value);
    bool RemoveKey(Slot key);
    bool RemoveAt(int i) { return m_array.RemoveRange(i, 1); }
    void RemoveAll() { m_array.FreeAll(); }

    int GetCount() const { return m_array.GetCount(); }
    bool IsEmpty() const { return GetCount() == 0; }
    int GetCapacity() const { return m_array.GetCapacity(); }
    // No range check: callers keep i within 0..count-1.
    Pair* ElementPtr(int i) const { return static_cast<Pair*>(m_array.ElementPtr(i)); }

private:
    CRawArray m_array;
};
