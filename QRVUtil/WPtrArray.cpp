// Growable array of untyped pointer-sized slots.
#include "QRVUtil/WPtrArray.h"

bool CWPtrArray::InsertAt(int i, Slot v)
{
    // With 3 elements, -1 becomes 3 and the gap opens at the end.
    if (i == -1)
        i = GetCount();
    if (!m_array.InsertGap(i, 1))
        return false;
    *ElementPtr(i) = v;
    return true;
}

bool CWPtrArray::Find(Slot v, int& i) const
{
    const int count = GetCount();
    // A negative start is a failed search, not a search from 0; i still ends as the count.
    if (i < 0) {
        i = count;
        return false;
    }
    for (; i < count; ++i)
        if (GetAt(i) == v)
            return true;
    i = count;
    return false;
}

bool CWPtrArray::Remove(Slot v)
{
    int i = 0;
    return Find(v, i) && RemoveAt(i);
}
