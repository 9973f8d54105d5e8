// The audio view's record in window layouts: the current record byte for byte, the older one
// converted, sizes that do not match the track count refused, and the snap step carried across
// timebases without dividing by a stored zero.
#include "views/audio/AudioViewLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return out;
}

uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

SAudioViewLayout Sample()
{
    SAudioViewLayout l;
    l.placement.flags = 0;
    l.placement.showCmd = 1;
    l.placement.minX = l.placement.minY = l.placement.maxX = l.placement.maxY = -1;
    l.placement.left = 10, l.placement.top = 20, l.placement.right = 610, l.placement.bottom = 420;
    l.timeFormat = 2;
    l.verticalZoom = 512.0f;
    l.horizontalZoom = 12.5f;
    l.snapStep = 120;
    l.snapTimebase = 480;
    l.flags = 3;
    l.tool = 9;
    l.labelUnit = 1;
    l.snapByAnchor = 1;
    l.tracks = {0, 3, 17};
    return l;
}

TEST(AudioViewLayout, CurrentRecordIsTheDocumentedBytes)
{
    const std::vector<uint8_t> expected =
        Words({44, 0, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 10, 20, 610, 420, 2, FloatBits(512.0f),
               FloatBits(12.5f), 120, 480, 3, 3, 9, 1, 1, 0, 3, 17});
    ASSERT_EQ(expected.size(), 84u + 12u);
    EXPECT_EQ(EncodeAudioViewLayout(Sample()), expected);

    SAudioViewLayout back;
    ASSERT_TRUE(DecodeAudioViewLayout(expected.data(), expected.size(), back));
    EXPECT_EQ(EncodeAudioViewLayout(back), expected);
    EXPECT_EQ(back.tracks, (std::vector<int32_t>{0, 3, 17}));
    EXPECT_FLOAT_EQ(back.horizontalZoom, 12.5f);
    EXPECT_EQ(back.placement.right, 610);
}

TEST(AudioViewLayout, RecordsWhoseSizeDoesNotMatchTheirTrackCountAreRefused)
{
    const std::vector<uint8_t> good = EncodeAudioViewLayout(Sample());
    SAudioViewLayout out;
    out.timeFormat = 77;
    for (size_t size : {size_t(0), size_t(83), size_t(84), good.size() - 4, good.size() + 4})
        EXPECT_FALSE(DecodeAudioViewLayout(good.data(), size, out)) << size;
    std::vector<uint8_t> padded = good;
    padded.resize(good.size() + 4);
    EXPECT_FALSE(DecodeAudioViewLayout(padded.data(), padded.size(), out));
    // A negative or huge count never matches.
    std::vector<uint8_t> bad = good;
    for (uint32_t n : {0xFFFFFFFFu, 0x40000003u}) {
        std::memcpy(bad.data() + 68, &n, 4);
        EXPECT_FALSE(DecodeAudioViewLayout(bad.data(), bad.size(), out)) << n;
    }
    EXPECT_EQ(out.timeFormat, 77);  // nothing was taken
    // No tracks: exactly 84 bytes.
    SAudioViewLayout none = Sample();
    none.tracks.clear();
    const std::vector<uint8_t> bare = EncodeAudioViewLayout(none);
    ASSERT_EQ(bare.size(), 84u);
    EXPECT_TRUE(DecodeAudioViewLayout(bare.data(), bare.size(), out));
}

TEST(AudioViewLayout, OlderRecordTurnsFractionsIntoZooms)
{
    const std::vector<uint8_t> old = Words({44, 0, 3, 0, 0, 0, 0, 1, 2, 301, 202, 1, 3, 2, 10, 4, 60, 120, 1, 2, 10, 5, 6});
    ASSERT_EQ(old.size(), 92u);
    SAudioViewLayout l;
    ASSERT_TRUE(DecodeOldAudioViewLayout(old.data(), old.size(), l));
    EXPECT_EQ(l.timeFormat, 1);
    EXPECT_FLOAT_EQ(l.horizontalZoom, 1.5f);
    EXPECT_FLOAT_EQ(l.verticalZoom, 2.5f);
    EXPECT_EQ(l.snapStep, 60);
    EXPECT_EQ(l.snapTimebase, 120);
    EXPECT_EQ(l.flags, 1);
    EXPECT_EQ(l.tool, 10);
    EXPECT_EQ(l.labelUnit, 0);
    EXPECT_EQ(l.snapByAnchor, 1);
    EXPECT_EQ(l.tracks, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(l.placement.showCmd, 3u);
    EXPECT_FALSE(DecodeOldAudioViewLayout(old.data(), old.size() - 4, l));

    // A zero denominator gives no zoom (0, which no axis takes) instead of a division by zero.
    std::vector<uint8_t> zero = old;
    std::memset(zero.data() + 52, 0, 4);
    std::memset(zero.data() + 60, 0, 4);
    ASSERT_TRUE(DecodeOldAudioViewLayout(zero.data(), zero.size(), l));
    EXPECT_EQ(l.horizontalZoom, 0.0f);
    EXPECT_EQ(l.verticalZoom, 0.0f);
}

TEST(AudioViewLayout, SnapStepFollowsTheSongsTimebase)
{
    struct Case {
        int32_t step, storedTb;
        int songTb;
        int32_t current, out;
    } const cases[] = {
        {120, 480, 960, 7, 240},
        {120, 480, 120, 7, 30},
        {5, 480, 120, 7, 1},           // 1.25 rounds to 1
        {6, 480, 120, 7, 2},           // 1.5 rounds up
        {-1, 480, 960, 7, -1},         // clip boundaries stay clip boundaries
        {1920000, 480, 960, 7, 3840000},  // one measure stays one measure
        {120, 0, 960, 7, 7},           // no stored timebase: the current step stays
    };
    for (const Case& c : cases) {
        SAudioViewLayout l;
        l.snapStep = c.step;
        l.snapTimebase = c.storedTb;
        EXPECT_EQ(RescaleSnapStep(l, c.songTb, c.current), c.out) << c.step << " " << c.storedTb;
    }
}

} // namespace
