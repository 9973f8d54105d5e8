// The piano roll's 100-byte view state and the older kind's 96-byte record, decoded field by
// field as the test reads them, and damaged records loaded clamped.
#include "views/piano/PianoRollState.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks the encoded view state at the byte level, so that a mistake shared by encoder and decoder
// can't hide. Field and Put read and write 32-bit little-endian values by shifting, whatever the
// host's byte order, and Sample supplies the state that every test encodes. The tests then look at
// the offsets, cut the record to the older length, or overwrite one field before decoding. Neither
// helper checks bounds: four bytes must exist from the given offset.
int32_t Field(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<int32_t>(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                                uint32_t(bytes[at + 3]) << 24);
}

// Going through unsigned keeps the bit pattern of negative values: -3 is stored as FD FF FF FF.
void Put(std::vector<uint8_t>& bytes, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(uint32_t(v) >> (8 * i));
}

// The values lie inside the ranges the decoder clamps to, so a round trip returns them unchanged.
// Most differ from one another, which exposes swapped fields.
SPianoRollState Sample()
{
    SPianoRollState s;
    s.placement.showCmd = 1;
    s.placement.left = 10;
    s.placement.top = 20;
    s.placement.right = 610;
    s.placement.bottom = 420;
    s.track = 3;
    s.controllerRowHeight = 77;
    s.topKey = 84;
    s.horzZoom = 25;
    s.verticalZoom = 6;
    s.controllerScale = 128;
    s.snapOn = 1;
    s.gridLength = 240;
    s.ticksPerQuarter = 480;
    s.controllerKind = 3;
    s.controllerNumber = 7;
    s.controllerChannel = 9;
    s.tool = 7;
    s.snapMoveMode = 0;
    return s;
}

} // namespace

TEST(PianoRollState, EncodesEveryFieldAtItsOffsetAndReadsItBack)
{
    const SPianoRollState s = Sample();
    const std::vector<uint8_t> bytes = EncodePianoRollState(s);
    ASSERT_EQ(bytes.size(), 100u);
    EXPECT_EQ(Field(bytes, 0), 44);  // the placement's length
    // The placement's rectangle is four fields from offset 28, left first and bottom last at 40,
    // so the view's own fields start at 44.
    EXPECT_EQ(Field(bytes, 28), 10);
    EXPECT_EQ(Field(bytes, 40), 420);
    const struct {
        size_t offset;
        int32_t value;
    } fields[] = {{44, 3}, {48, 77}, {52, 84}, {56, 25}, {60, 6},  {64, 128}, {68, 1},
                  {72, 240}, {76, 480}, {80, 3}, {84, 7}, {88, 9}, {92, 7}, {96, 0}};
    for (const auto& f : fields)
        EXPECT_EQ(Field(bytes, f.offset), f.value) << "offset " << f.offset;

    // Encoding the decoded state again compares the whole record, including placement fields not
    // checked above.
    SPianoRollState back;
    ASSERT_TRUE(DecodePianoRollState(bytes.data(), bytes.size(), false, back));
    EXPECT_EQ(EncodePianoRollState(back), bytes);
}

TEST(PianoRollState, TheOlderRecordLacksTheMoveModeAndReadsAsMoveTo)
{
    std::vector<uint8_t> bytes = EncodePianoRollState(Sample());
    // Drops the last four bytes, which are the move mode at offset 96.
    bytes.resize(96);
    SPianoRollState s;
    ASSERT_TRUE(DecodePianoRollState(bytes.data(), bytes.size(), true, s));
    // The sample was encoded with 0 here, so the 1 can't have come from the record.
    EXPECT_EQ(s.snapMoveMode, 1);
    EXPECT_EQ(s.tool, 7);
    // Each kind has its one size.
    EXPECT_FALSE(DecodePianoRollState(bytes.data(), bytes.size(), false, s));
    // Now the length fits the newer kind but the older one is asked for; a matching length doesn't
    // override the flag.
    bytes.resize(100);
    EXPECT_FALSE(DecodePianoRollState(bytes.data(), bytes.size(), true, s));
    EXPECT_FALSE(DecodePianoRollState(nullptr, 100, false, s));
}

TEST(PianoRollState, ADamagedRecordLoadsClamped)
{
    std::vector<uint8_t> bytes = EncodePianoRollState(Sample());
    // Not every field goes to its nearest limit. A vertical zoom of 5 becomes 6, and tool 10 falls
    // back to 5 although 7 is accepted. The member pointer lets one loop check different fields.
    const struct {
        size_t offset;
        int32_t stored;
        int32_t SPianoRollState::* field;
        int32_t expected;
    } cases[] = {
        {60, 0, &SPianoRollState::verticalZoom, 2},      {60, 5, &SPianoRollState::verticalZoom, 6},
        {60, 99, &SPianoRollState::verticalZoom, 12},    {56, 0, &SPianoRollState::horzZoom, 1},
        {56, 5000, &SPianoRollState::horzZoom, 100},     {52, 200, &SPianoRollState::topKey, 127},
        {52, -3, &SPianoRollState::topKey, 0},           {92, 4, &SPianoRollState::tool, 5},
        {92, 10, &SPianoRollState::tool, 5},             {80, 9, &SPianoRollState::controllerKind, 5},
        {88, 16, &SPianoRollState::controllerChannel, 15}, {48, -7, &SPianoRollState::controllerRowHeight, 0},
        {64, 0, &SPianoRollState::controllerScale, 1},   {44, 999, &SPianoRollState::track, 255},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one bad value from affecting the next.
        std::vector<uint8_t> damaged = bytes;
        Put(damaged, c.offset, c.stored);
        SPianoRollState s;
        // Out-of-range values don't make decoding fail; the record loads with the field corrected.
        ASSERT_TRUE(DecodePianoRollState(damaged.data(), damaged.size(), false, s));
        EXPECT_EQ(s.*c.field, c.expected) << "offset " << c.offset << " stored " << c.stored;
    }
}
