// Range set operations: add, remove, and shifting for inserted or deleted time.
#include "QRVUtil/RangeSet.h"

#include <algorithm>
#include <climits>

CRangeSet::CRangeSet() : CGrowBuf(sizeof(Range), 4, true) {}

CRangeSet::~CRangeSet() = default;

int CRangeSet::FindByEnd(long v) const
{
    const int count = GetCount();
    if (count == 0)
        return -1;
    int lo = 0;
    int hi = count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (At(mid)->high < v)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int CRangeSet::FindByStart(long v) const
{
    int lo = 0;
    int hi = GetCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (At(mid)->low <= v)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

bool CRangeSet::Contains(long v) const
{
    const int i = FindByStart(v);
    return i >= 0 && v < At(i)->high;
}

bool CRangeSet::InsertRange(int i, long low, long high)
{
    if (!InsertAt(i, 1))
        return false;
    *At(i) = Range{low, high};
    return true;
}

bool CRangeSet::RemoveRanges(int i, int n)
{
    if (n <= 0)
        return true;
    const int count = GetCount();
    return CopyRange(i, *this, i + n, count) && SetCount(count - n);
}

bool CRangeSet::AddRange(long low, long high)
{
    if (low == high)
        return true;
    if (low > high)
        return false;
    const int c = FindByEnd(low);
    const int d = FindByStart(high);
    if (c >= 0 && c < GetCount() && d >= 0 && c <= d) {
        Range& r = *At(c);
        r.low = std::min(low, r.low);
        r.high = std::max(high, At(d)->high);
        return RemoveRanges(c + 1, d - c);
    }
    return InsertRange(d + 1, low, high);
}

bool CRangeSet::RemoveRange(long low, long high)
{
    if (low >= high)
        return false;
    if (GetCount() == 0)
        return true;
    const int c = FindByEnd(low);
    const int d = FindByStart(high);
    if (c > d)
        return true;
    if (c == d) {
        const Range r = *At(c);
        if (r.low < low && high < r.high) {
            At(c)->high = low;
            return InsertRange(c + 1, high, r.high);
        }
        if (low <= r.low && r.high <= high)
            return RemoveRanges(c, 1);
        if (low <= r.low)
            At(c)->low = high;
        else
            At(c)->high = low;
        return true;
    }
    // Ranges c..d overlap or touch [low, high); the ends that stick out are kept.
    int first = c;
    int last = d;
    if (At(c)->low < low) {
        At(c)->high = std::min(At(c)->high, low);
        ++first;
    }
    if (At(d)->high > high) {
        At(d)->low = std::max(At(d)->low, high);
        --last;
    }
    return RemoveRanges(first, last - first + 1);
}

bool CRangeSet::InsertSpace(long at, long delta)
{
    if (delta < 0)
        return false;
    const int count = GetCount();
    if (count == 0 || delta == 0)
        return true;
    if (At(count - 1)->high > LONG_MAX - delta)
        return false; // the shifted ranges would not fit in a long
    int i = FindByEnd(at);
    if (i < count && At(i)->high == at)
        ++i; // a range ending exactly at `at` stays where it is
    if (i >= count)
        return true;
    if (At(i)->low < at) {
        const long high = At(i)->high;
        At(i)->high = at;
        if (!InsertRange(i + 1, at, high))
            return false;
        ++i;
    }
    for (int k = i; k < GetCount(); ++k) {
        At(k)->low += delta;
        At(k)->high += delta;
    }
    return true;
}

bool CRangeSet::DeleteSpace(long at, long delta)
{
    if (delta > 0 || delta == LONG_MIN)
        return false;
    if (GetCount() == 0 || delta == 0)
        return true;
    const long length = -delta;
    if (at > LONG_MAX - length || at < LONG_MIN + length)
        return false; // the span or the shift would leave the range of a long
    const long end = at + length;

    // i: the first range whose high is above `at`; ranges before it are untouched.
    int i = FindByEnd(at);
    if (i < GetCount() && At(i)->high == at)
        ++i;
    if (i >= GetCount())
        return true;

    if (At(i)->low < at) {
        if (At(i)->high > end) {
            // One range spans the whole deleted stretch: it only gets shorter.
            At(i)->high -= length;
            for (int k = i + 1; k < GetCount(); ++k) {
                At(k)->low -= length;
                At(k)->high -= length;
            }
            return true;
        }
        At(i)->high = at;
        ++i;
    }
    // Ranges from i start at or after `at`: those wholly inside the span go.
    int j = i;
    while (j < GetCount() && At(j)->high <= end)
        ++j;
    if (!RemoveRanges(i, j - i))
        return false;
    for (int k = i; k < GetCount(); ++k) {
        At(k)->low = std::max(At(k)->low, end) - length;
        At(k)->high -= length;
    }
    // The remains either side of the span may now touch.
    if (i > 0 && i < GetCount() && At(i - 1)->high == At(i)->low) {
        At(i - 1)->high = At(i)->high;
        return RemoveRanges(i, 1);
    }
    return true;
}
