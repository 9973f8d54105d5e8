// Percussion bindings: both directions, defaults, refusals and the byte image.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "song/PercussionBindings.h"

namespace {
// Exercises a table that binds each MIDI note to a target with a head, an articulation and a
// circled flag, and that also answers the reverse question of which notes lead to a target. Tables
// come from Create or Clone and are released through Destroy, which this deleter calls so that a
// failed assertion does not leak one. The tests change bindings, read them in both directions, and
// compare a table with its saved and reloaded image.
struct Deleter {
    void operator()(CPercussionBindings* p) const { CPercussionBindings::Destroy(p); }
};
using BindingsPtr = std::unique_ptr<CPercussionBindings, Deleter>;
} // namespace

TEST(PercussionBindings, ReverseListsRunNewestFirst)
{
    BindingsPtr b(CPercussionBindings::Create());
    ASSERT_TRUE(b->Bind(38, 72, 0, 0, 0));
    ASSERT_TRUE(b->Bind(40, 72, 1, 0, 0));
    EXPECT_EQ(b->GetTargetCount(72), 2);
    int head = -1;
    EXPECT_EQ(b->GetSource(72, 0, &head, nullptr, nullptr), 40);
    EXPECT_EQ(head, 1);
    EXPECT_EQ(b->GetSource(72, 1, nullptr, nullptr, nullptr), 38);

    // Binding a note again moves it: 38 leaves the list of 72, where only 40 remains.
    ASSERT_TRUE(b->Bind(38, 74, 0, 0, 0));
    EXPECT_EQ(b->GetTargetCount(72), 1);
    EXPECT_TRUE(b->IsTarget(72));
    EXPECT_TRUE(b->Unbind(40));
    EXPECT_FALSE(b->IsTarget(72));
    EXPECT_FALSE(b->Unbind(40));
    EXPECT_EQ(b->GetCount(), 1);
}

TEST(PercussionBindings, DefaultsAndRefusals)
{
    BindingsPtr b(CPercussionBindings::Create());
    int head = -1, artic = -1, circled = -1;
    EXPECT_EQ(b->Lookup(50, &head, &artic, &circled), 60);
    EXPECT_EQ(head, CPercussionBindings::Triangle);
    EXPECT_EQ(artic, 0);
    EXPECT_EQ(circled, 0);
    // A target without bindings reports the default note as its one source, so the count is 1 and
    // not 0; IsTarget tells the two situations apart.
    EXPECT_EQ(b->GetSource(61, 0, nullptr, nullptr, nullptr), 58);
    EXPECT_EQ(b->GetTargetCount(61), 1);
    EXPECT_FALSE(b->Bind(128, 60, 0, 0, 0));
    EXPECT_FALSE(b->Bind(-1, 60, 0, 0, 0));
    EXPECT_FALSE(b->Bind(36, 128, 0, 0, 0));
    EXPECT_EQ(b->GetCount(), 0);

    ASSERT_TRUE(b->Bind(42, 79, 1, 2, 2)); // only exactly 1 circles
    b->Lookup(42, nullptr, nullptr, &circled);
    EXPECT_EQ(circled, 0);
    ASSERT_TRUE(b->Bind(46, 79, 1, 2, 1));
    b->Lookup(46, nullptr, &artic, &circled);
    EXPECT_EQ(artic, 2);
    EXPECT_EQ(circled, 1);
}

TEST(PercussionBindings, ByteImageRoundTrips)
{
    BindingsPtr b(CPercussionBindings::Create());
    b->SetDefault(57, 62, 3, 1, 1);
    b->Bind(49, 81, 1, 3, 1);
    b->Bind(36, 65, 0, 0, 0);
    b->Bind(38, 65, 4, 1, 0);
    // Seven bytes of header and three records of 5 bytes make 22. The count sits in bytes 5 and 6,
    // low byte first.
    ASSERT_EQ(b->GetDataSize(), 22);
    std::vector<uint8_t> image(22);
    b->Save(image.data());
    EXPECT_EQ(image[0], 57);
    EXPECT_EQ(image[5], 3);
    EXPECT_EQ(image[6], 0);
    EXPECT_EQ(image[7], 36); // ascending MIDI notes
    EXPECT_EQ(image[12], 38);
    EXPECT_EQ(image[17], 49);

    BindingsPtr loaded(CPercussionBindings::Create());
    ASSERT_TRUE(loaded->Load(image.data(), image.size()));
    // Going through all 128 notes also covers the unbound ones, which must return the restored
    // default.
    for (int note = 0; note < 128; ++note) {
        int h1, a1, c1, h2, a2, c2;
        EXPECT_EQ(b->Lookup(note, &h1, &a1, &c1), loaded->Lookup(note, &h2, &a2, &c2));
        EXPECT_EQ(std::tie(h1, a1, c1), std::tie(h2, a2, c2));
    }
    EXPECT_EQ(loaded->GetDefaultNote(), 57);
    // The image keeps note order, not binding order, so a reverse list may come back in a
    // different order than before saving.
    EXPECT_EQ(loaded->GetSource(65, 0, nullptr, nullptr, nullptr), 38); // highest first after a load

    // A block shorter than its count says is refused rather than over-read.
    EXPECT_FALSE(loaded->Load(image.data(), 21));
    EXPECT_FALSE(loaded->Load(image.data(), 3));

    BindingsPtr clone(b->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetCount(), 3);
    EXPECT_EQ(clone->Lookup(49, nullptr, nullptr, nullptr), 81);
}
