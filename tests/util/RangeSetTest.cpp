// Growable buffer resizing and copying; range set operations as case tables and against a point model.
#include "QRVUtil/GrowBuf.h"
#include "QRVUtil/RangeSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {
using Ranges = std::vector<std::pair<long, long>>;

Ranges Get(const CRangeSet& s)
{
    Ranges r;
    for (int i = 0; i < s.GetCount(); ++i)
        r.emplace_back(s.GetRange(i).low, s.GetRange(i).high);
    return r;
}

void Set(CRangeSet& s, const Ranges& r)
{
    for (const auto& [lo, hi] : r)
        ASSERT_TRUE(s.AddRange(lo, hi));
    ASSERT_EQ(Get(s), r);
}

int* Ints(const CGrowBuf& b, int i)
{
    return static_cast<int*>(b.ElementPtr(i));
}
} // namespace

TEST(CGrowBuf, GrowsInGranulesAndShrinksOnlyWhenAsked)
{
    CGrowBuf grow(4, 4, false);
    CGrowBuf shrink(4, 4, true);
    const struct {
        int count, growCapacity, shrinkCapacity;
    } steps[] = {{1, 4, 4}, {5, 8, 8}, {8, 8, 8}, {3, 8, 4}, {0, 8, 0}, {9, 12, 12}};
    for (const auto& s : steps) {
        ASSERT_TRUE(grow.SetCount(s.count));
        ASSERT_TRUE(shrink.SetCount(s.count));
        EXPECT_EQ(grow.GetCapacity(), s.growCapacity) << s.count;
        EXPECT_EQ(shrink.GetCapacity(), s.shrinkCapacity) << s.count;
    }
    EXPECT_FALSE(grow.SetCount(-1));

    // Elements that come back into use after a shrink of the count are zero again.
    CGrowBuf b(4, 8, false);
    b.SetCount(4);
    for (int i = 0; i < 4; ++i)
        *Ints(b, i) = 7;
    b.SetCount(1);
    b.SetCount(4);
    EXPECT_EQ(*Ints(b, 0), 7);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(*Ints(b, i), 0) << i;
}

TEST(CGrowBuf, InsertCopyRangeAndCopy)
{
    CGrowBuf b(4, 2, true);
    ASSERT_TRUE(b.SetCount(4));
    for (int i = 0; i < 4; ++i)
        *Ints(b, i) = i + 1;
    ASSERT_TRUE(b.InsertAt(1, 2));
    const int afterInsert[] = {1, 0, 0, 2, 3, 4};
    ASSERT_EQ(b.GetCount(), 6);
    EXPECT_EQ(std::memcmp(Ints(b, 0), afterInsert, sizeof afterInsert), 0);
    EXPECT_FALSE(b.InsertAt(7, 1));

    // Overlapping copy within the buffer, past its end: the count grows to fit.
    ASSERT_TRUE(b.CopyRange(4, b, 2, 6));
    const int afterCopy[] = {1, 0, 0, 2, 0, 2, 3, 4};
    ASSERT_EQ(b.GetCount(), 8);
    EXPECT_EQ(std::memcmp(Ints(b, 0), afterCopy, sizeof afterCopy), 0);
    EXPECT_TRUE(b.CopyRange(0, b, 3, 3));
    EXPECT_FALSE(b.CopyRange(0, b, 3, 9));
    CGrowBuf wide(8, 2, true);
    EXPECT_FALSE(wide.CopyRange(0, b, 0, 1)); // another element size

    CGrowBuf c(2, 16, false);
    ASSERT_TRUE(c.Copy(b));
    EXPECT_EQ(c.GetElementSize(), 4);
    ASSERT_EQ(c.GetCount(), 8);
    EXPECT_EQ(std::memcmp(Ints(c, 0), afterCopy, sizeof afterCopy), 0);
    EXPECT_TRUE(c.Copy(c));
    EXPECT_EQ(c.GetCount(), 8);

    CRangeSet r1, r2;
    r1.AddRange(1, 2);
    r1.AddRange(5, 9);
    ASSERT_TRUE(r2.Copy(r1));
    EXPECT_EQ(Get(r2), (Ranges{{1, 2}, {5, 9}}));
}

TEST(CRangeSet, OperationCases)
{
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
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(Get(s), c.after) << c.name;
    }
}

TEST(CRangeSet, FindAndMembership)
{
    CRangeSet s;
    EXPECT_EQ(s.FindByEnd(5), -1);
    EXPECT_EQ(s.FindByStart(5), -1);
    Set(s, {{10, 20}, {30, 40}});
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

// Random operations on small values against a set of member points, checking the invariants.
TEST(CRangeSet, MatchesPointModel)
{
    std::mt19937 rng(11);
    CRangeSet s;
    std::set<long> points;
    for (int step = 0; step < 3000; ++step) {
        const long a = static_cast<long>(rng() % 60) - 10;
        const long n = static_cast<long>(rng() % 12);
        switch (rng() % 4) {
        case 0:
            ASSERT_TRUE(s.AddRange(a, a + n));
            for (long p = a; p < a + n; ++p)
                points.insert(p);
            break;
        case 1:
            ASSERT_EQ(s.RemoveRange(a, a + n), n > 0);
            for (long p = a; p < a + n; ++p)
                points.erase(p);
            break;
        case 2: {
            ASSERT_TRUE(s.InsertSpace(a, n));
            std::set<long> moved;
            for (long p : points)
                moved.insert(p >= a ? p + n : p);
            points.swap(moved);
            break;
        }
        default: {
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
            ASSERT_TRUE(s.RemoveRange(150, *points.rbegin() + 1));
            points.erase(points.lower_bound(150), points.end());
        }
        std::set<long> got;
        for (int i = 0; i < s.GetCount(); ++i) {
            const auto& r = s.GetRange(i);
            ASSERT_LT(r.low, r.high) << step;
            if (i > 0) {
                ASSERT_LT(s.GetRange(i - 1).high, r.low) << step;
            }
            for (long p = r.low; p < r.high; ++p)
                got.insert(p);
        }
        ASSERT_EQ(got, points) << "step " << step;
    }
}
