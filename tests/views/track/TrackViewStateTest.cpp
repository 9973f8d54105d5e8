// The 68-byte view state and the older 60-byte record.
#include "views/track/TrackViewState.h"

#include <gtest/gtest.h>

namespace {

// Reads four bytes, lowest first, as a signed value. The top byte is widened to unsigned before
// its shift, since 0xFF << 24 would overflow an int; FF FF FF FF thus gives -1.
int32_t At(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24));
}

} // namespace

TEST(TrackViewState, FieldsSitAtTheirOffsetsAndComeBack)
{
    TrackViewState s;
    s.placement[0] = 44;
    s.SetShowCmd(3);
    s.gridChars = 57;
    s.horzZoom = 123;
    s.verticalZoom = 7;
    s.snapEnabled = 1;
    s.snapMoveMode = 0;
    s.gridLength = -1;
    const std::vector<uint8_t> b = EncodeTrackViewState(s);
    ASSERT_EQ(b.size(), 68u);
    EXPECT_EQ(At(b, 0), 44);
    EXPECT_EQ(At(b, 8), 3);
    EXPECT_EQ(At(b, 44), 57);
    EXPECT_EQ(At(b, 48), 123);
    EXPECT_EQ(At(b, 52), 7);
    EXPECT_EQ(At(b, 56), 1);
    EXPECT_EQ(At(b, 60), 0);
    EXPECT_EQ(At(b, 64), -1);
    TrackViewState back;
    ASSERT_TRUE(DecodeTrackViewState(b.data(), b.size(), false, 480, back));
    // Encoding the decoded state again compares all 68 bytes, so it also covers placement bytes
    // that have no check of their own above.
    EXPECT_EQ(EncodeTrackViewState(back), b);
}

TEST(TrackViewState, OlderRecordGetsMoveToAndAWholeNote)
{
    TrackViewState s;
    s.horzZoom = 40;
    s.verticalZoom = 5;
    std::vector<uint8_t> b = EncodeTrackViewState(s);
    // Keeps bytes 0 to 59, which cuts off the move mode at 60 and the grid length at 64; the
    // decoder must supply both.
    b.resize(60);
    TrackViewState old;
    ASSERT_TRUE(DecodeTrackViewState(b.data(), b.size(), true, 192, old));
    EXPECT_EQ(old.horzZoom, 40);
    EXPECT_EQ(old.verticalZoom, 5);
    EXPECT_EQ(old.snapMoveMode, 1);
    // Derived from the timebase passed in: four quarter notes of 192 ticks, 768.
    EXPECT_EQ(old.gridLength, 4 * 192);
}

TEST(TrackViewState, SizeMustMatchTheKind)
{
    const std::vector<uint8_t> b(68, 0);
    TrackViewState out;
    // A marker: the buffer is all zeros, so a refused call that still wrote this field would leave
    // 0 instead of 99.
    out.horzZoom = 99;
    EXPECT_FALSE(DecodeTrackViewState(b.data(), 60, false, 120, out));
    EXPECT_FALSE(DecodeTrackViewState(b.data(), 68, true, 120, out));
    EXPECT_FALSE(DecodeTrackViewState(b.data(), 67, false, 120, out));
    EXPECT_FALSE(DecodeTrackViewState(nullptr, 68, false, 120, out));
    EXPECT_EQ(out.horzZoom, 99);
}
