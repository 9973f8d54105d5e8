// Growable buffer: capacity steps, zeroed reuse, insertion and (overlapping) copies.
#include "QRVUtil/GrowBuf.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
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
}
