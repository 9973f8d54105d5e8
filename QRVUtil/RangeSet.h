// Sorted set of disjoint half-open ranges of long values; holds a song's selected stretches of time.
#pragma once

#include "QRVUtil/GrowBuf.h"

// After every public operation the ranges are non-empty, ascending, disjoint and not touching
// (the high of one is below the low of the next). A value t is in the set when
// i = FindByStart(t) is not -1 and t < GetRange(i).high.
class CRangeSet : public CGrowBuf {
public:
    struct Range {
        long low;
        long high;
    };

    CRangeSet();
    ~CRangeSet() override;

    // Adds [low, high); ranges it overlaps or touches merge with it. An empty range is ignored
    // (true); a reversed one is refused (false).
    bool AddRange(long low, long high);
    // Removes [low, high); ranges that only touch it stay. Empty or reversed: false.
    bool RemoveRange(long low, long high);
    // Time of length delta > 0 is inserted at `at`: a range spanning `at` is split around it.
    bool InsertSpace(long at, long delta);
    // The span [at, at - delta) is deleted (delta < 0); what remains either side joins if it touches.
    bool DeleteSpace(long at, long delta);

    // First range whose high is at least v; the count when none; -1 when the set is empty.
    int FindByEnd(long v) const;
    // Last range whose low is at most v; -1 when none.
    int FindByStart(long v) const;
    bool Contains(long v) const;

    const Range& GetRange(int i) const { return *At(i); }

private:
    Range* At(int i) const { return static_cast<Range*>(ElementPtr(i)); }
    bool InsertRange(int i, long low, long high);
    bool RemoveRanges(int i, int n);
};
