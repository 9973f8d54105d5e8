// The console's items in the song as bytes: each layout dumped against its fields, round trips,
// the older strip records, and the readers' refusals and clamps on items that lie about their
// counts.
#include "console/ConsoleItems.h"

#include "song/Seq.h"
#include "song/SeqBag.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds the expected bytes by hand, lowest byte first whatever the host's byte order, so a layout
// check doesn't lean on the writers it tests. The cast to uint32_t makes the shift plain for
// negative values: -1 gives four 0xFF bytes.
std::vector<uint8_t> Words(std::initializer_list<int32_t> words)
{
    std::vector<uint8_t> out;
    for (int32_t v : words)
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b)));
    return out;
}

// The first argument is taken by value and grown, so a caller's own vector stays unchanged and
// calls can be nested.
std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> GuidBytes(const SConsoleGuid& g) { return std::vector<uint8_t>(g.begin(), g.end()); }

// Copies the float's bits unchanged, so that Words can lay a float field among the integers. A
// numeric conversion would turn 30.5 into 30.
int32_t FloatWord(float f)
{
    int32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

TEST(ConsoleItems, VersionGuidsAreInMemoryOrder)
{
    // {B9B97F00-20A5-11D2-8CE5-00C04FF6549D}
    const std::vector<uint8_t> current = {0x00, 0x7F, 0xB9, 0xB9, 0xA5, 0x20, 0xD2, 0x11,
                                          0x8C, 0xE5, 0x00, 0xC0, 0x4F, 0xF6, 0x54, 0x9D};
    // The GUID's first three fields are stored lowest byte first, so B9B97F00 becomes 00 7F B9 B9,
    // while the last eight bytes keep their written order.
    EXPECT_EQ(WriteConsoleVersion(), current);
    EXPECT_TRUE(IsCurrentConsoleVersion(current.data(), current.size()));
    // Absent, empty, short or another GUID: the older version.
    EXPECT_FALSE(IsCurrentConsoleVersion(nullptr, 0));
    // These 15 bytes all match, so only the length can refuse them.
    EXPECT_FALSE(IsCurrentConsoleVersion(current.data(), 15));
    const SConsoleGuid& older = kConsoleVersionOlder;
    EXPECT_EQ(older[0], 0x40);
    EXPECT_EQ(older[3], 0x33);
    EXPECT_FALSE(IsCurrentConsoleVersion(older.data(), older.size()));
}

TEST(ConsoleItems, StripRecordsCurrentAndOlder)
{
    // Six words make 24 bytes a record, 72 in all. Dropping one byte leaves 71, which holds two
    // whole records.
    const std::vector<SStripRecord> records = {{3, 0, 0, 1, 30, 4}, {-1, 3, 1, 0, 24, 2}, {0, 4, 0, 0, 60, 6}};
    const std::vector<uint8_t> bytes = WriteStripRecords(records);
    EXPECT_EQ(bytes, Cat(Cat(Words({3, 0, 0, 1, 30, 4}), Words({-1, 3, 1, 0, 24, 2})), Words({0, 4, 0, 0, 60, 6})));
    EXPECT_EQ(ReadStripRecords(bytes.data(), bytes.size(), true), records);
    // Bytes past the last whole record are ignored.
    EXPECT_EQ(ReadStripRecords(bytes.data(), bytes.size() - 1, true).size(), 2u);

    // The older version: 16-byte records, meter settings at their defaults.
    const std::vector<uint8_t> older = Cat(Words({5, 1, 0, 0}), Words({6, 0, 1, 1}));
    // The flag picks the record size: these 32 bytes are two records of 16, but would hold only
    // one of 24. The last two fields aren't stored and come back as 24 and 2.
    const std::vector<SStripRecord> read = ReadStripRecords(older.data(), older.size(), false);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], (SStripRecord{5, 1, 0, 0, 24, 2}));
    EXPECT_EQ(read[1], (SStripRecord{6, 0, 1, 1, 24, 2}));
}

TEST(ConsoleItems, GroupsLayoutAndRoundTrip)
{
    SConsoleGroups groups;
    groups.control.resize(12);
    groups.button.resize(12);
    for (int i = 0; i < 12; ++i) {
        groups.control[static_cast<size_t>(i)].index = i;
        groups.button[static_cast<size_t>(i)] = {i, 3, {}};
    }
    // Only this group has members, which shows that the records after it are found by its member
    // count and not by a fixed stride.
    groups.control[2] = {2, 1, {{541, 4, 1, 0.0f, 127.0f}, {600, 1, 2, 30.5f, 97.0f}}};
    const std::vector<uint8_t> bytes = WriteConsoleGroups(groups);
    // Two counts take 8 bytes, each of the 24 groups takes 28 (a 16-byte GUID and three words),
    // and each of the two members takes five words: 8 + 672 + 40 = 720.
    ASSERT_EQ(bytes.size(), 8u + 24 * 28 + 2 * 20);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), Words({12, 12}));
    // The third control group's record: GUID, index, kind, count, members.
    const size_t at = 8 + 2 * 28;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + 16), GuidBytes(kConsoleGroupGuid));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + at + 16, bytes.begin() + at + 68),
              Cat(Words({2, 1, 2, 541, 4, 1, FloatWord(0.0f), FloatWord(127.0f)}),
                  Words({600, 1, 2, FloatWord(30.5f), FloatWord(97.0f)})));
    SConsoleGroups read;
    ASSERT_TRUE(ReadConsoleGroups(bytes.data(), bytes.size(), &read));
    EXPECT_EQ(read, groups);
}

// Items that say more than they hold, or what cannot be, are refused whole.
TEST(ConsoleItems, GroupsThatLieAreRefused)
{
    const std::vector<uint8_t> member = Words({541, 1, 0, FloatWord(0), FloatWord(1)});
    // The count written and the number of members appended are set apart, so a case can claim 3
    // members and carry 1.
    auto group = [&](int32_t kind, int32_t count, int members) {
        std::vector<uint8_t> g = Cat(GuidBytes(kConsoleGroupGuid), Words({0, kind, count}));
        for (int i = 0; i < members; ++i)
            g = Cat(g, member);
        return g;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    } const cases[] = {
        {"one group, one member", Cat(Words({1, 0}), group(0, 1, 1)), true},
        {"no groups", Words({0, 0}), true},
        {"13 control groups", Words({13, 0}), false},
        {"13 button groups", Words({0, 13}), false},
        {"a negative count", Words({-1, 0}), false},
        {"counts without records", Words({1, 1}), false},
        {"short of the counts", Cat(Words({2, 0}), group(0, 0, 0)), false},
        {"more members than bytes", Cat(Words({1, 0}), group(0, 3, 1)), false},
        {"a negative member count", Cat(Words({1, 0}), group(0, -1, 0)), false},
        {"kind 4", Cat(Words({1, 0}), group(4, 0, 0)), false},
        {"kind -1", Cat(Words({1, 0}), group(-1, 0, 0)), false},
        {"only one count", Words({1}), false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SConsoleGroups read;
        // Starts with one group in place, so a reader that cleared its output before refusing
        // would be caught by the comparison with the copy.
        read.control.resize(1);
        const SConsoleGroups before = read;
        EXPECT_EQ(ReadConsoleGroups(c.bytes.data(), c.bytes.size(), &read), c.ok) << c.what;
        if (!c.ok)
            EXPECT_EQ(read, before) << c.what << ": nothing is taken from a refused item";
    }
}

TEST(ConsoleItems, RemoteRecordsKeepTheirFieldsAndClampTheCount)
{
    SRemoteRecord r;
    // Each word's value names its place: the 127 expected from Identity() below is word 27.
    for (size_t i = 0; i < r.words.size(); ++i)
        r.words[i] = static_cast<int32_t>(100 + i);
    const std::vector<uint8_t> bytes = WriteRemoteRecords({r, r});
    // A 4-byte count and one GUID make the 20-byte header, followed by 30 words for each record.
    ASSERT_EQ(bytes.size(), 20u + 2 * 120);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), Words({2}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 20), GuidBytes(kConsoleRemoteGuid));
    // The property headers' places are written as 0; the rest as given.
    SRemoteRecord expected = r;
    for (size_t i : {1, 4, 7, 11, 15, 19, 23})
        expected.words[i] = 0;
    const std::vector<SRemoteRecord> read = ReadRemoteRecords(bytes.data(), bytes.size());
    ASSERT_EQ(read.size(), 2u);
    // Checks the second record, since a wrong record size would not show in the first.
    EXPECT_EQ(read[1], expected);
    EXPECT_EQ(read[1].Identity(), 127);
    EXPECT_EQ(read[1].Kind(), 128);
    EXPECT_EQ(read[1].ControlId(), 129);
    // A count beyond the item: the whole records it holds; a negative one: none.
    std::vector<uint8_t> lying = bytes;
    // The count now claims 200. With the last byte cut, 239 bytes follow the header, which is one
    // whole record of 120.
    lying[0] = 200;
    EXPECT_EQ(ReadRemoteRecords(lying.data(), lying.size() - 1).size(), 1u);
    // Sets the top bit of the count's highest byte, which makes it negative.
    lying[3] = 0x80;
    EXPECT_TRUE(ReadRemoteRecords(lying.data(), lying.size()).empty());
    // One byte short of the header, so not even the count is used.
    EXPECT_TRUE(ReadRemoteRecords(bytes.data(), 19).empty());
}

TEST(ConsoleItems, ControlConfigsLayoutAndClamp)
{
    const std::vector<SControlConfig> configs = {{541, 0, 3, 101.5f}, {600, 2, 1, 64.0f}};
    const std::vector<uint8_t> bytes = WriteControlConfigs(configs);
    EXPECT_EQ(bytes, Cat(Words({2, 541, 0, 3, FloatWord(101.5f)}), Words({600, 2, 1, FloatWord(64.0f)})));
    EXPECT_EQ(ReadControlConfigs(bytes.data(), bytes.size()), configs);
    std::vector<uint8_t> lying = bytes;
    // Claims 9 records where two are held. The whole item still yields both, and one byte less
    // leaves 31 after the count, enough for one record of 16.
    lying[0] = 9;
    EXPECT_EQ(ReadControlConfigs(lying.data(), lying.size()), configs);
    EXPECT_EQ(ReadControlConfigs(lying.data(), lying.size() - 1).size(), 1u);
}

// Writing an item again replaces its data: one item of each name.
TEST(ConsoleItems, PutReplacesAndNeverDuplicates)
{
    CSeq* song = CSeq::Create();
    ASSERT_TRUE(PutConsoleItem(song, kConsoleStripsItem, Words({1, 2, 3})));
    ASSERT_TRUE(PutConsoleItem(song, kConsoleStripsItem, Words({4})));
    ASSERT_TRUE(PutConsoleItem(song, kConsoleVersionItem, WriteConsoleVersion()));
    // Three writes under two names leave two items.
    EXPECT_EQ(song->GetBags().GetCount(), 2);
    const uint8_t* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(GetConsoleItem(song, kConsoleStripsItem, &data, &size));
    // The shorter data replaces the longer entirely: 4 bytes, with nothing left of the earlier 12.
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), Words({4}));
    EXPECT_FALSE(GetConsoleItem(song, kConsoleGroupsItem, &data, &size));
    // Comes last because the song must outlive the reads through data above.
    CSeq::Destroy(song);
}

} // namespace
