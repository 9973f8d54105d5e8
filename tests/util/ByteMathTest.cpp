// Truncating scale arithmetic and overlapping byte moves.
#include "QRVUtil/ByteMath.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

// 7 * 3 / 2 is 10.5 and gives 10; with one negative factor it gives -10, where rounding down would
// give -11.
TEST(ByteMath, MulDivTruncTruncatesTowardZero)
{
    const struct {
        int32_t a, b, c, result;
    } cases[] = {
        {7, 3, 2, 10},
        {-7, 3, 2, -10},
        {7, -3, 2, -10},
        {-7, -3, -2, -10},
        {100000, 100000, 1000, 10000000}, // the product needs 64 bits
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, 1, -1, INT_MAX}, // quotient beyond 32 bits: clamped
        {INT_MAX, 4, 1, INT_MAX},
        {5, 5, 0, 0}, // no trap on a zero divisor
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDivTrunc(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST(ByteMath, MoveBytesHandlesOverlapBothWays)
{
    std::string s = "abcdefghij";
    // The target starts inside the source, so a plain copy from the front would overwrite "c"
    // before reading it. The next move overlaps the other way, where copying from the back would
    // do the damage.
    MoveBytes(s.data() + 2, s.data(), 7);
    EXPECT_EQ(s, "ababcdefgj");
    s = "abcdefghij";
    MoveBytes(s.data(), s.data() + 3, 7);
    EXPECT_EQ(s, "defghijhij");
    MoveBytes(s.data(), s.data(), 10);
    EXPECT_EQ(s, "defghijhij");
}

TEST(ByteMath, FillDwordsIsLittleEndianWithShortTail)
{
    unsigned char buf[8];
    std::memset(buf, 0xEE, sizeof buf);
    // The length counts bytes: 7 is one whole dword and the first three bytes of the next. The
    // eighth byte must keep its 0xEE.
    FillDwords(buf, 0x44332211u, 7);
    const unsigned char want[8] = {0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0xEE};
    EXPECT_EQ(std::memcmp(buf, want, sizeof buf), 0);
}
