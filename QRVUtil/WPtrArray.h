// Growable array of untyped pointer-sized slots; the worker under CWArray and CPtrSet.
#pragma once

#include "QRVUtil/Collection.h"
#include "QRVUtil/RawArray.h"
#include "QRVUtil/Slot.h"

class CWPtrArray : public CCollection {
public:
    explicit CWPtrArray(int granule = 16, int preallocation = 0)
        : m_array(sizeof(Slot), granule, preallocation)
    {
    }
    ~CWPtrArray() override = default;
    CWPtrArray(const CWPtrArray&) = delete;
    CWPtrArray& operator=(const CWPtrArray&) = delete;

    int GetCount() const { return m_array.GetCount(); }
    bool IsEmpty() const { return GetCount() == 0; }
    int GetCapacity() const { return m_array.GetCapacity(); }

    // No range check: callers keep i within 0..count-1.
    Slot GetAt(int i) const { return *ElementPtr(i); }
    Slot* ElementPtr(int i) const { return static_cast<Slot*>(m_array.ElementPtr(i)); }
    Slot& ElementAt(int i) const { return *ElementPtr(i); }

    // i of -1 appends. False when i is outside 0..count or memory runs out.
    bool InsertAt(int i, Slot v);
    bool Add(Slot v) { return InsertAt(-1, v); }
    // Searches from i onward by identity: true with i at the match, else false with i = count.
    bool Find(Slot v, int& i) const;
    bool Remove(Slot v);
    bool RemoveAt(int i) { return m_array.RemoveRange(i, 1); }
    bool RemoveRange(int i, int n) { return m_array.RemoveRange(i, n); }
    void RemoveAll() { m_array.FreeAll(); }

private:
    CRawArray m_array;
};
