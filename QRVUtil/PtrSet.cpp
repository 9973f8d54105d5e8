// Sorted set of untyped slots searched by bisection.
#include "QRVUtil/PtrSet.h"

// Bisects an ascending slot array. Contains, Add and Remove all start from LowerBound, whose index
// may equal the count, so they test it before reading the element.
int CPtrSet::LowerBound(Slot v) const
{
    int lo = 0;
    int hi = GetCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (GetAt(mid) < v)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bool CPtrSet::Contains(Slot v) const
{
    const int i = LowerBound(v);
    return i < GetCount() && GetAt(i) == v;
}

bool CPtrSet::Add(Slot v, bool failIfPresent)
{
    const int i = LowerBound(v);
    if (i < GetCount() && GetAt(i) == v)
        return !failIfPresent;
    // Inserting at the lower bound keeps the order that bisection relies on.
    return m_array.InsertAt(i, v);
}

bool CPtrSet::Remove(Slot v)
{
    const int i = LowerBound(v);
    if (i >= GetCount() || GetAt(i) != v)
        return false;
    return m_array.RemoveAt(i);
}
