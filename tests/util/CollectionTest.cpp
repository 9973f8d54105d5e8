// Sets, dictionaries and arrays: signed order, add/replace rules, capacity steps, typed slots.
#include "QRVUtil/Dict.h"
#include "QRVUtil/RawArray.h"
#include "QRVUtil/Set.h"
#include "QRVUtil/WArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace {
// Reads by index without sorting, so the result shows the order in which the set keeps its values.
template <class T>
std::vector<T> Items(const CSet<T>& s)
{
    std::vector<T> v;
    for (int i = 0; i < s.GetCount(); ++i)
        v.push_back(s.GetAt(i));
    return v;
}
} // namespace

TEST(CSet, IntegersKeepSigned32BitOrder)
{
    CSet<int> s;
    for (int v : {5, -3, static_cast<int>(0x80000000u), 7})
        EXPECT_TRUE(s.Add(v));
    EXPECT_EQ(Items(s), (std::vector<int>{INT_MIN, -3, 5, 7}));

    // A 4-byte unsigned key is ordered as its signed 32-bit value, as the stored order expects.
    CSet<unsigned> u;
    for (unsigned v : {5u, 0x80000000u, 7u})
        u.Add(v);
    EXPECT_EQ(Items(u), (std::vector<unsigned>{0x80000000u, 5u, 7u}));
}

TEST(CSet, AddOfPresentValueDependsOnFailFlag)
{
    CSet<int> s;
    ASSERT_TRUE(s.Add(4));
    EXPECT_TRUE(s.Add(4, false));
    EXPECT_FALSE(s.Add(4, true));
    EXPECT_FALSE(s.Add(4)); // the typed Add fails on a present value
    EXPECT_EQ(s.GetCount(), 1);
    EXPECT_TRUE(s.Contains(4));
    EXPECT_TRUE(s.Remove(4));
    EXPECT_FALSE(s.Remove(4));
    EXPECT_TRUE(s.IsEmpty());
    // Taking out the last value also gives the storage back.
    EXPECT_EQ(s.GetCapacity(), 0);
}

TEST(CSet, LowerBoundEdges)
{
    // The result is the index of the first value not less than the one asked for, or the count
    // when there is none: 11 gives 1, where 20 stands, and 31 gives 3.
    CSet<int> s;
    EXPECT_EQ(s.LowerBound(3), 0);
    for (int v : {10, 20, 30})
        s.Add(v);
    const struct {
        int v;
        int index;
    } cases[] = {{INT_MIN, 0}, {10, 0}, {11, 1}, {20, 1}, {29, 2}, {30, 2}, {31, 3}, {INT_MAX, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(s.LowerBound(c.v), c.index) << c.v;
}

TEST(CSet, PointersByAddress)
{
    // Elements of one array have rising addresses, so the order by address must be the order by
    // index, whatever the order of adding.
    int objects[4];
    CSet<int*> s;
    for (int i : {2, 0, 3, 1})
        s.Add(&objects[i]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.GetAt(i), &objects[i]);
    EXPECT_TRUE(s.Contains(&objects[3]));
}

// Random operations against std::map, so every insertion and removal position is exercised.
TEST(CDict, MatchesOrderedMapUnderRandomEdits)
{
    // The fixed seed repeats the same edits on each run with the same library, so a failure can be
    // reproduced.
    std::mt19937 rng(7);
    // Only 81 different keys for 4000 steps, so adding a present key and removing an absent one
    // both happen often.
    std::uniform_int_distribution<int> key(-40, 40);
    CDict<int, int> d;
    CSet<int> s;
    std::map<int, int> ref;
    for (int step = 0; step < 4000; ++step) {
        const int k = key(rng);
        const int v = static_cast<int>(rng());
        // Two cases of four put a key in and the other two take one out, so about half the keys
        // are present at a time and the containers neither fill up nor stay empty.
        switch (rng() % 4) {
        case 0: {
            // emplace leaves the value of a present key alone and reports false, which is the rule
            // Add has to follow.
            const bool added = ref.emplace(k, v).second;
            EXPECT_EQ(d.Add(k, v), added);
            EXPECT_EQ(s.Add(k), added);
            break;
        }
        case 1:
            ref[k] = v;
            EXPECT_TRUE(d.SetAt(k, v));
            // With false the set accepts a present key, as SetAt does, so the set and the
            // dictionary go on holding the same keys.
            s.Add(k, false);
            break;
        default: {
            const bool present = ref.erase(k) > 0;
            EXPECT_EQ(d.RemoveKey(k), present);
            EXPECT_EQ(s.Remove(k), present);
        }
        }
    }
    ASSERT_EQ(d.GetCount(), static_cast<int>(ref.size()));
    ASSERT_EQ(s.GetCount(), static_cast<int>(ref.size()));
    int i = 0;
    // The map runs through its keys in rising order, so the entry at index i must match its i-th
    // pair.
    for (const auto& [k, v] : ref) {
        int key2, value2;
        d.GetAssocAt(i, key2, value2);
        EXPECT_EQ(key2, k);
        EXPECT_EQ(value2, v);
        EXPECT_EQ(s.GetAt(i), k);
        ++i;
    }
}

TEST(CDict, AddKeepsAndSetAtReplaces)
{
    CDict<int, const char*> d;
    EXPECT_TRUE(d.Add(3, "old"));
    EXPECT_FALSE(d.Add(3, "new"));
    const char* v = nullptr;
    ASSERT_TRUE(d.Lookup(3, v));
    EXPECT_STREQ(v, "old");
    EXPECT_TRUE(d.SetAt(3, "new"));
    ASSERT_TRUE(d.Lookup(3, v));
    EXPECT_STREQ(v, "new");

    // A failed Lookup must leave the caller's variable as it was, so a default set beforehand
    // survives.
    const char* untouched = "keep";
    EXPECT_FALSE(d.Lookup(4, untouched));
    EXPECT_STREQ(untouched, "keep");

    *d.ValuePtrAt(0) = "via pointer";
    EXPECT_STREQ(d.GetValueAt(0), "via pointer");
    // Index 1 equals the count and is refused. Removing entry 0 then empties the dictionary, so
    // key 3 is gone.
    EXPECT_FALSE(d.RemoveAt(1));
    EXPECT_TRUE(d.RemoveAt(0));
    EXPECT_FALSE(d.RemoveKey(3));
}

TEST(CDict, StorageFollowsCountInGranuleSteps)
{
    // Capacity is the count rounded up to a multiple of 16: 17 entries take 32, and removing one
    // brings it back to 16. The later entries move down, so index 5 then holds key 6.
    CDict<int, int> d(16, 0);
    EXPECT_EQ(d.GetCapacity(), 0);
    for (int k = 0; k < 17; ++k)
        d.Add(k, k);
    EXPECT_EQ(d.GetCapacity(), 32);
    d.RemoveKey(5);
    EXPECT_EQ(d.GetCapacity(), 16);
    EXPECT_EQ(d.GetKeyAt(5), 6);
    d.RemoveAll();
    EXPECT_EQ(d.GetCount(), 0);
    EXPECT_EQ(d.GetCapacity(), 0);

    CDict<int, int> small(1, 1);
    EXPECT_EQ(small.GetCapacity(), 1); // the preallocation
    small.Add(1, 1);
    small.Add(2, 2);
    EXPECT_EQ(small.GetCapacity(), 2);
}

TEST(CRawArray, CapacityStepsAndZeroFill)
{
    // Capacity is the count rounded up to the granule: 7 in steps of 3 gives 9. A granule of 0
    // works like 1, a negative count like 0, and setting the count to 0 drops even the
    // preallocated slots.
    const struct {
        int granule, prealloc, count, capacity;
    } cases[] = {
        {16, 0, 0, 0}, {16, 0, 1, 16}, {16, 0, 16, 16}, {16, 0, 17, 32}, {16, 4, 0, 0},
        {1, 1, 1, 1},  {1, 1, 5, 5},   {3, 0, 7, 9},    {0, 0, 5, 5},   {16, 0, -3, 0},
    };
    for (const auto& c : cases) {
        CRawArray a(4, c.granule, c.prealloc);
        EXPECT_TRUE(a.SetCount(c.count));
        EXPECT_EQ(a.GetCapacity(), c.capacity) << c.granule << "/" << c.count;
        EXPECT_EQ(a.GetCount(), c.count < 0 ? 0 : c.count);
    }

    CRawArray a(4, 4, 0);
    ASSERT_TRUE(a.SetCount(3));
    std::memset(a.ElementPtr(0), 0xAB, 3 * 4);
    ASSERT_TRUE(a.SetCount(2));
    ASSERT_TRUE(a.SetCount(9)); // grows past the old capacity: the new bytes are zero
    // The old capacity was 4, so index 4 is the first slot that is certainly new. Slots 2 and 3
    // are not checked.
    for (int i = 4; i < 9; ++i)
        EXPECT_EQ(*static_cast<int*>(a.ElementPtr(i)), 0) << i;

    // With 9 elements, a gap at 10 would leave a hole and a negative length is refused. A removal
    // may not start at the count, even with length 0, nor run past it, as 5 + 5 does.
    EXPECT_FALSE(a.InsertGap(10, 1));
    EXPECT_FALSE(a.InsertGap(0, -1));
    EXPECT_FALSE(a.RemoveRange(9, 0));
    EXPECT_FALSE(a.RemoveRange(5, 5));
    EXPECT_EQ(a.GetCount(), 9);
    EXPECT_FALSE(a.SetCount(INT_MAX)); // too large to allocate: refused, nothing changes
    EXPECT_EQ(a.GetCount(), 9);
    EXPECT_EQ(a.GetCapacity(), 12);
}

TEST(CWArray, InsertFindRemove)
{
    CWArray<int> a;
    EXPECT_TRUE(a.InsertAt(-1, 1));
    EXPECT_TRUE(a.InsertAt(a.GetCount(), 3));
    EXPECT_FALSE(a.InsertAt(a.GetCount() + 1, 9));
    EXPECT_FALSE(a.InsertAt(-2, 9));
    // Goes between the two, giving 1, 2, 3; the Add after it makes the second 2 that Find looks
    // for below.
    EXPECT_TRUE(a.InsertAt(1, 2));
    EXPECT_TRUE(a.Add(2));
    EXPECT_EQ(a.GetCount(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a[i], i + 1);

    // Find takes the start of its search in i and puts the hit there, so the caller must step past
    // a hit to find the next. Without a hit i ends at the count, here 4.
    int i = 0;
    EXPECT_TRUE(a.Find(2, i));
    EXPECT_EQ(i, 1);
    ++i;
    EXPECT_TRUE(a.Find(2, i));
    EXPECT_EQ(i, 3);
    ++i;
    EXPECT_FALSE(a.Find(2, i));
    EXPECT_EQ(i, 4);

    a.ElementAt(0) = 10;
    EXPECT_EQ(a.GetAt(0), 10);
    EXPECT_TRUE(a.Remove(2)); // the first occurrence
    // 10, 2, 3, 2 has become 10, 3, 2, so index 3 is now past the end and RemoveAt refuses it.
    EXPECT_EQ(a.GetAt(1), 3);
    EXPECT_EQ(a.GetAt(2), 2);
    EXPECT_FALSE(a.Remove(7));
    EXPECT_FALSE(a.RemoveAt(3));
    a.RemoveAll();
    EXPECT_EQ(a.GetCapacity(), 0);
}

namespace {
// The negative value shows whether the sign survives storage.
enum class EColour { Red = -2, Green = 5 };
}

TEST(CWArray, TypedValuesRoundTripBitForBit)
{
    CWArray<float> f;
    const float nan = std::nanf("0x123");
    f.Add(-0.0f);
    f.Add(nan);
    f.Add(1.5f);
    // -0.0f compares equal to 0.0f, so only the sign bit shows the difference.
    EXPECT_TRUE(std::signbit(f.GetAt(0)));
    float got = f.GetAt(1);
    // A NaN is unequal even to itself, so the bytes are compared, which covers its payload as
    // well.
    EXPECT_EQ(std::memcmp(&got, &nan, sizeof got), 0);
    EXPECT_EQ(f.GetAt(2), 1.5f);

    CWArray<EColour> e;
    e.Add(EColour::Red);
    e.Add(EColour::Green);
    EXPECT_EQ(e.GetAt(0), EColour::Red);
    EXPECT_EQ(e.GetAt(1), EColour::Green);

    CWArray<unsigned long> u;
    u.Add(~0ul);
    EXPECT_EQ(u.GetAt(0), ~0ul);

    CDict<long, float> d;
    d.Add(-5, 0.25f);
    // Needs a long of 64 bits. The key lies beyond the 32-bit range and must still sort after -5.
    d.Add(1L << 40, -2.0f);
    EXPECT_EQ(d.GetKeyAt(0), -5);
    EXPECT_EQ(d.GetValueAt(1), -2.0f);
}
