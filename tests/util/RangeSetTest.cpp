// Range set operations as case tables and against a point model.
#include "QRVUtil/RangeSet.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {
using Ranges = std::vector<std::pair<long, long>>;

// Drives CRangeSet through single operations with known outcomes, then through a long random
// sequence mirrored in a plain set of points. Ranges are half-open: low belongs to a range, high
// does not. The set keeps them sorted, non-empty and apart, and merges those that touch. Set and
// Get translate between a CRangeSet and a list of pairs, so whole states can be compared at once.
Ranges Get(const CRangeSet& s)
{
    Ranges r;
    for (int i = 0; i < s.GetCount(); ++i)
        r.emplace_back(s.GetRange(i).low, s.GetRange(i).high);
    return r;
}

// The list must already be sorted and free of touching or empty ranges, because it is compared
// with what the set holds after merging. A failed ASSERT leaves this helper only; the calling test
// runs on.
void Set(CRangeSet& s, const Ranges& r)
{
    for (const auto& [lo, hi] : r)
        ASSERT_TRUE(s.AddRange(lo, hi));
    ASSERT_EQ(Get(s), r);
}
} // namespace

TEST(CRangeSet, OperationCases)
{
    // The meaning of a and b depends on the operation. Add and Remove take a low and a high;
    // Insert and Delete take a position and a signed length, negative for Delete. In "remains
    // join", Delete at 15 by -20 cuts out 15 to 35: 10-15 stays, 35-40 moves down to 15-20, and
    // the two touching remains become 10-20.
    enum EOp { Add, Remove, Insert, Delete };
    const struct {
        const char* name;
        Ranges before;
        EOp op;
        long a, b;
        bool result;
        Ranges after;
    } cases[] = {
        {"touching ranges merge", {{10, 20}}, Add, 20, 30, true, {{10, 30}}},
        {"separate range", {{10, 30}}, Add, 40, 50, true, {{10, 30}, {40, 50}}},
        {"bridge two", {{10, 30}, {40, 50}}, Add, 25, 45, true, {{10, 50}}},
        {"bridge many", {{0, 1}, {3, 4}, {6, 7}, {9, 10}}, Add, 2, 8, true, {{0, 1}, {2, 8}, {9, 10}}},
        {"touch below", {{10, 20}}, Add, 5, 10, true, {{5, 20}}},
        {"inside", {{10, 20}}, Add, 12, 15, true, {{10, 20}}},
        {"before all", {{10, 20}}, Add, 1, 5, true, {{1, 5}, {10, 20}}},
        {"empty ignored", {{10, 20}}, Add, 5, 5, true, {{10, 20}}},
        {"reversed refused", {{10, 20}}, Add, 6, 5, false, {{10, 20}}},
        {"negative values", {}, Add, -50, -10, true, {{-50, -10}}},

        {"split", {{10, 50}}, Remove, 20, 30, true, {{10, 20}, {30, 50}}},
        {"whole", {{10, 50}}, Remove, 10, 50, true, {}},
        {"empty refused", {{10, 50}}, Remove, 30, 30, false, {{10, 50}}},
        {"reversed refused", {{10, 50}}, Remove, 31, 30, false, {{10, 50}}},
        {"front", {{10, 50}}, Remove, 0, 20, true, {{20, 50}}},
        {"back", {{10, 50}}, Remove, 40, 60, true, {{10, 40}}},
        {"touching stays", {{10, 20}, {30, 40}}, Remove, 20, 30, true, {{10, 20}, {30, 40}}},
        {"across, ends spared", {{10, 20}, {25, 27}, {30, 40}}, Remove, 15, 35, true, {{10, 15}, {35, 40}}},
        {"across, all gone", {{10, 20}, {25, 27}, {30, 40}}, Remove, 5, 45, true, {}},
        {"from an empty set", {}, Remove, 1, 2, true, {}},

        {"split around", {{10, 20}, {30, 40}}, Insert, 15, 100, true, {{10, 15}, {115, 120}, {130, 140}}},
        {"at a low", {{10, 20}, {30, 40}}, Insert, 30, 5, true, {{10, 20}, {35, 45}}},
        {"at a high", {{10, 20}, {30, 40}}, Insert, 20, 5, true, {{10, 20}, {35, 45}}},
        {"after all", {{10, 20}}, Insert, 40, 5, true, {{10, 20}}},
        {"zero", {{10, 20}}, Insert, 0, 0, true, {{10, 20}}},
        {"negative refused", {{10, 20}}, Insert, 0, -5, false, {{10, 20}}},

        {"gap closes", {{10, 20}, {30, 40}}, Delete, 20, -10, true, {{10, 30}}},
        {"remains join", {{10, 20}, {30, 40}}, Delete, 15, -20, true, {{10, 20}}},
        {"whole range", {{10, 20}}, Delete, 10, -20, true, {}},
        {"inside one", {{10, 50}}, Delete, 20, -10, true, {{10, 40}}},
        {"range ending at span end", {{10, 20}}, Delete, 15, -5, true, {{10, 15}}},
        {"range starting at span start", {{10, 20}}, Delete, 10, -5, true, {{10, 15}}},
        {"ranges inside and after", {{1, 2}, {10, 12}, {14, 16}, {30, 40}}, Delete, 5, -20, true, {{1, 2}, {10, 20}}},
        {"before all", {{10, 20}}, Delete, 0, -5, true, {{5, 15}}},
        {"after all", {{10, 20}}, Delete, 30, -5, true, {{10, 20}}},
        {"positive refused", {{10, 20}}, Delete, 0, 5, false, {{10, 20}}},
    };
    for (const auto& c : cases) {
        CRangeSet s;
        Set(s, c.before);
        bool result = false;
        switch (c.op) {
        case Add: result = s.AddRange(c.a, c.b); break;
        case Remove: result = s.RemoveRange(c.a, c.b); break;
        case Insert: result = s.InsertSpace(c.a, c.b); break;
        case Delete: result = s.DeleteSpace(c.a, c.b); break;
        }
        // Refused operations are checked twice, by their result and by a state equal to the one
        // before.
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(Get(s), c.after) << c.name;
    }
}

TEST(CRangeSet, FindAndMembership)
{
    // An empty set answers -1 to both searches, whereas a value beyond the last range of a filled
    // set makes FindByEnd answer the count.
    CRangeSet s;
    EXPECT_EQ(s.FindByEnd(5), -1);
    EXPECT_EQ(s.FindByStart(5), -1);
    Set(s, {{10, 20}, {30, 40}});
    // FindByEnd gives the first range whose high is at least v, FindByStart the last range whose
    // low is at most v. For 25, in the gap, that is 1 and 0. For 20 both give range 0, yet it is
    // not a member, since a high is exclusive.
    const struct {
        long v;
        int byEnd, byStart;
        bool in;
    } cases[] = {{5, 0, -1, false},  {10, 0, 0, true},  {19, 0, 0, true},  {20, 0, 0, false},
                 {25, 1, 0, false},  {30, 1, 1, true},  {40, 1, 1, false}, {41, 2, 1, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(s.FindByEnd(c.v), c.byEnd) << c.v;
        EXPECT_EQ(s.FindByStart(c.v), c.byStart) << c.v;
        EXPECT_EQ(s.Contains(c.v), c.in) << c.v;
    }
    CRangeSet one;
    Set(one, {{10, 20}});
    EXPECT_EQ(one.FindByEnd(25), 1);
}

TEST(CRangeSet, CopyTakesEveryRange)
{
    CRangeSet r1, r2;
    r1.AddRange(1, 2);
    r1.AddRange(5, 9);
    ASSERT_TRUE(r2.Copy(r1));
    EXPECT_EQ(Get(r2), (Ranges{{1, 2}, {5, 9}}));
}

// Random operations on small values against a set of member points, checking the invariants.
TEST(CRangeSet, MatchesPointModel)
{
    // The fixed seed repeats the same sequence on each run, so a reported step number can be
    // reproduced.
    std::mt19937 rng(11);
    CRangeSet s;
    std::set<long> points;
    for (int step = 0; step < 3000; ++step) {
        // The cast comes before the subtraction because the generator's values are unsigned and
        // would wrap below zero. Positions run from -10 to 49 and lengths from 0 to 11, so
        // operations overlap often and empty ones occur too.
        const long a = static_cast<long>(rng() % 60) - 10;
        const long n = static_cast<long>(rng() % 12);
        switch (rng() % 4) {
        case 0:
            ASSERT_TRUE(s.AddRange(a, a + n));
            for (long p = a; p < a + n; ++p)
                points.insert(p);
            break;
        case 1:
            // An empty span is refused here, while AddRange accepts it and changes nothing; hence
            // the expected result depends on n.
            ASSERT_EQ(s.RemoveRange(a, a + n), n > 0);
            for (long p = a; p < a + n; ++p)
                points.erase(p);
            break;
        case 2: {
            ASSERT_TRUE(s.InsertSpace(a, n));
            // A second set collects the shifted points, since keys in a std::set cannot be changed
            // in place.
            std::set<long> moved;
            for (long p : points)
                moved.insert(p >= a ? p + n : p);
            points.swap(moved);
            break;
        }
        default: {
            // Points in the deleted span vanish and later ones move down. With a = 5 and n = 3,
            // point 4 stays, 5 to 7 go, and 8 becomes 5.
            ASSERT_TRUE(s.DeleteSpace(a, -n));
            std::set<long> moved;
            for (long p : points)
                if (p < a)
                    moved.insert(p);
                else if (p >= a + n)
                    moved.insert(p - n);
            points.swap(moved);
        }
        }
        // Keep the model small: drop what drifted far away.
        if (!points.empty() && *points.rbegin() > 200) {
            // The high is exclusive, so the + 1 is needed to take the last point too; without it
            // the set would keep a point that the model drops.
            ASSERT_TRUE(s.RemoveRange(150, *points.rbegin() + 1));
            points.erase(points.lower_bound(150), points.end());
        }
        std::set<long> got;
        for (int i = 0; i < s.GetCount(); ++i) {
            const auto& r = s.GetRange(i);
            ASSERT_LT(r.low, r.high) << step;
            // The gap must be strict. Comparing points alone would miss an unmerged pair, as 1-2
            // and 2-3 cover the same points as 1-3.
            if (i > 0) {
                ASSERT_LT(s.GetRange(i - 1).high, r.low) << step;
            }
            for (long p = r.low; p < r.high; ++p)
                got.insert(p);
        }
        ASSERT_EQ(got, points) << "step " << step;
    }
}
