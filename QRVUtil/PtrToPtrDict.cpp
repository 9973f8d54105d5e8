// Sorted dictionary of untyped slot pairs.
#include "QRVUtil/PtrToPtrDict.h"

// Bisects an array of pairs kept in ascending key order. Lookups, insertions and removal by key
// share LowerBound, which yields either the key's own index or the place where it belongs.
int CPtrToPtrDict::LowerBound(Slot key) const
{
    int lo = 0;
    int hi = GetCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (ElementPtr(mid)->key < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bool CPtrToPtrDict::Lookup(Slot key, Slot* value) const
{
    const int i = LowerBound(key);
    if (i >= GetCount() || ElementPtr(i)->key != key)
        return false;
    if (value)
        *value = ElementPtr(i)->value;
    return true;
}

bool CPtrToPtrDict::Add(Slot key, Slot value)
{
    const int i = LowerBound(key);
    if (i < GetCount() && ElementPtr(i)->key == key)
        return false;
    // The gap is not cleared and opening it may move the block, so the pair's address is taken
    // afterwards and both fields are written.
    if (!m_array.InsertGap(i, 1))
        return false;
    *ElementPtr(i) = Pair{key, value};
    return true;
}

bool CPtrToPtrDict::SetAt(Slot key, Slot value)
{
    const int i = LowerBound(key);
    if (i < GetCount() && ElementPtr(i)->key == key) {
        // Replacing a value leaves the key order alone, so nothing moves.
        ElementPtr(i)->value = value;
        return true;
    }
    if (!m_array.InsertGap(i, 1))
        return false;
    *ElementPtr(i) = Pair{key, value};
    return true;
}

bool CPtrToPtrDict::RemoveKey(Slot key)
{
    const int i = LowerBound(key);
    if (i >= GetCount() || ElementPtr(i)->key != key)
        return false;
    return m_array.RemoveRange(i, 1);
}
