// The column table: its first layout, the lefts that follow from the widths, and the 256 stored
// bytes, which are read back only when they make sense.
#include "views/track/TrackColumn.h"

#include <gtest/gtest.h>

#include <cstring>

// Pins down the grid's column table through three facts: the default order with its lefts, the
// exact stored bytes, and what decoding does with bytes that make no sense. Each test starts from
// DefaultTrackColumns. The round trip then goes through EncodeColumnLayout and DecodeColumnLayout.
// Left is stored beside Width, so a changed order or width needs RecomputeColumnLefts before
// encoding.
TEST(TrackColumn, DefaultLayoutIsTheFirstOrderWithLeftsFromTheWidths)
{
    const TrackColumns c = DefaultTrackColumns();
    const int kinds[16] = {ColNumber, ColName, ColMute, ColSolo, ColRecord, ColSource, ColKeyPlus, ColVelPlus,
                           ColTimePlus, ColPort, ColChannel, ColBank, ColPatch, ColVolume, ColPan, ColSize};
    const int lefts[16] = {0, 4, 17, 20, 23, 26, 40, 45, 50, 61, 68, 73, 79, 92, 97, 102};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(c[i].Kind, kinds[i]) << i;
        EXPECT_EQ(c[i].Left, lefts[i]) << i;
    }
    // The last column starts at 102, so the full width of 109 also takes in that column's own 7.
    EXPECT_EQ(FullColumnsWidth(c), 109);
    EXPECT_EQ(c[5].TitleId, 16794);
    EXPECT_EQ(c[2].TitleId, 16686);
    EXPECT_EQ(c[4].TitleId, 16686);
}

TEST(TrackColumn, BytesAreSixteenLittleEndianRecordsAndComeBack)
{
    TrackColumns c = DefaultTrackColumns();
    std::swap(c[1], c[12]);
    c[1].Width = 20;
    RecomputeColumnLefts(c);
    const std::vector<uint8_t> bytes = EncodeColumnLayout(c);
    ASSERT_EQ(bytes.size(), 256u);
    // Record 1 is now the patch column: kind 10, title 16694 (0x4136), width 20, left 4.
    const uint8_t record1[16] = {10, 0, 0, 0, 0x36, 0x41, 0, 0, 20, 0, 0, 0, 4, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(bytes.data() + 16, record1, 16));
    TrackColumns back = DefaultTrackColumns();
    // back starts in the default order while c has columns 1 and 12 swapped, so equality below
    // shows that decoding really replaced the table.
    ASSERT_TRUE(DecodeColumnLayout(bytes.data(), bytes.size(), back));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(back[i].Kind, c[i].Kind);
        EXPECT_EQ(back[i].Width, c[i].Width);
        EXPECT_EQ(back[i].Left, c[i].Left);
    }
}

TEST(TrackColumn, DamagedBytesLeaveTheLayoutAlone)
{
    const TrackColumns defaults = DefaultTrackColumns();
    std::vector<uint8_t> good = EncodeColumnLayout(defaults);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> negative = good, huge = good;
    negative[16 * 3 + 11] = 0xFF;  // width of column 3 negative
    huge[16 * 7 + 9] = 0x40;       // width of column 7 0x4004 characters
    const Case cases[] = {
        {"short", std::vector<uint8_t>(good.begin(), good.begin() + 240)},
        {"long", [&] { auto b = good; b.push_back(0); return b; }()},
        {"negative width", negative},
        {"huge width", huge},
    };
    for (const Case& k : cases) {
        TrackColumns c = defaults;
        // 33 is in neither the defaults nor the bytes; if decoding wrote anything before
        // rejecting, it would be overwritten.
        c[1].Width = 33;
        EXPECT_FALSE(DecodeColumnLayout(k.bytes.data(), k.bytes.size(), c)) << k.what;
        EXPECT_EQ(c[1].Width, 33) << k.what;
    }
}
