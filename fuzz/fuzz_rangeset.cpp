// Drives range-set operations from the input bytes and checks them against a set of member points.
#include "QRVUtil/RangeSet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace {
// Each three-byte operation is applied to a CRangeSet and, point by point, to a std::set that
// serves as the model. The return value is checked against the rule for that operation's
// arguments, and Compare then matches the whole set with the model, so a mismatch aborts at the
// operation that caused it.
void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// The set must hold exactly the model's points, as non-empty, ascending, non-touching ranges.
void Compare(const CRangeSet& s, const std::set<long>& points)
{
    size_t n = 0;
    for (int i = 0; i < s.GetCount(); ++i) {
        const auto& r = s.GetRange(i);
        Check(r.low < r.high);
        // Ranges are half-open, so 1 to 3 and 3 to 5 touch and must have been merged into 1 to 5.
        if (i > 0)
            Check(s.GetRange(i - 1).high < r.low);
        for (long p = r.low; p < r.high; ++p)
            Check(points.count(p) == 1);
        n += static_cast<size_t>(r.high - r.low);
    }
    // The ranges are disjoint and hold only model points, so equal totals prove that no point is
    // missing.
    Check(n == points.size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRangeSet s;
    std::set<long> points;
    // Three bytes per operation: kind, position, length (signed, so reversed and empty ranges occur).
    for (size_t i = 0; i + 3 <= size; i += 3) {
        const long a = static_cast<long>(data[i + 1]) - 64;
        // Lengths run from -32 to 31; division truncates toward zero, so bytes -3 to 3 all give an
        // empty range.
        const long n = static_cast<int8_t>(data[i + 2]) / 4;
        switch (data[i] % 6) {
        case 0: {
            const bool ok = s.AddRange(a, a + n);
            // Adding an empty range succeeds and changes nothing, while removing one below must
            // report false.
            Check(ok == (n >= 0));
            for (long p = a; p < a + n; ++p)
                points.insert(p);
            break;
        }
        case 1: {
            const bool ok = s.RemoveRange(a, a + n);
            Check(ok == (n > 0));
            for (long p = a; p < a + n; ++p)
                points.erase(p);
            break;
        }
        case 2: {
            const bool ok = s.InsertSpace(a, n);
            Check(ok == (n >= 0));
            if (ok) {
                std::set<long> moved;
                // With a = 10 and n = 3, point 9 stays and point 10 moves to 13.
                for (long p : points)
                    moved.insert(p >= a ? p + n : p);
                points.swap(moved);
            }
            break;
        }
        case 3: {
            const bool ok = s.DeleteSpace(a, n);
            // The length is negative here: a = 10 and n = -3 drop points 10 to 12 and move 13 to
            // 10.
            Check(ok == (n <= 0));
            if (ok) {
                std::set<long> moved;
                for (long p : points)
                    if (p < a)
                        moved.insert(p);
                    else if (p >= a - n)
                        moved.insert(p + n);
                points.swap(moved);
            }
            break;
        }
        case 4: {
            // FindByStart gives the last range starting at or before a, or -1 if there is none.
            const int j = s.FindByStart(a);
            Check(s.Contains(a) == (points.count(a) == 1));
            Check(j == -1 || s.GetRange(j).low <= a);
            Check(j + 1 >= s.GetCount() || s.GetRange(j + 1).low > a);
            const int e = s.FindByEnd(a);
            // FindByEnd gives the first range ending at or after a, the count if there is none, or
            // -1 for an empty set.
            Check(s.GetCount() == 0 ? e == -1 : (e == s.GetCount() || s.GetRange(e).high >= a));
            Check(e <= 0 || s.GetRange(e - 1).high < a);
            break;
        }
        default: {
            CRangeSet copy;
            Check(copy.Copy(s));
            Compare(copy, points);
        }
        }
        Compare(s, points);
    }
    return 0;
}
