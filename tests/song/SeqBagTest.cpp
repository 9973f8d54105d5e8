// Named data items: unique exact names, newest first, bounded names and whole reads only.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/sys/File.h"
#include "song/SeqBag.h"
#include "song/SeqBagList.h"

namespace {
CSeqBag* Bag(const char* name)
{
    CSeqBag* bag = CSeqBag::Create();
    bag->SetName(name);
    return bag;
}
} // namespace

TEST(SeqBag, NamesAreUniqueExactAndNewestFirst)
{
    CSeqBagList list;
    ASSERT_TRUE(list.Add(Bag("FILESTATS")));
    CSeqBag* again = Bag("FILESTATS");
    EXPECT_FALSE(list.Add(again));
    CSeqBag::Destroy(again); // a refused item stays the caller's
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_FALSE(list.Find("filestats"));
    ASSERT_TRUE(list.Add(Bag("A")));
    ASSERT_TRUE(list.Add(Bag("B")));
    EXPECT_STREQ(list.GetAt(0)->GetName(), "B");
    EXPECT_STREQ(list.GetAt(1)->GetName(), "A");
    EXPECT_TRUE(list.Remove("A", true));
    EXPECT_FALSE(list.Remove("A", true));
}

TEST(SeqBag, LongAndUnterminatedNamesAreBounded)
{
    // A file's 32-byte field without terminator, followed by bytes that are not part of the name.
    char field[40];
    std::memset(field, 'x', sizeof field);
    CSeqBag* bag = Bag(field);
    EXPECT_EQ(std::strlen(bag->GetName()), 31u);
    CSeqBag* exact = Bag("0123456789012345678901234567890"); // 31 characters are kept whole
    EXPECT_STREQ(exact->GetName(), "0123456789012345678901234567890");
    CSeqBagList list;
    list.Add(bag);
    list.Add(exact);
    EXPECT_FALSE(list.Find(field)); // no over-read of the caller's text either
}

TEST(SeqBag, DataIsSetOrReadWhole)
{
    CSeqBag* bag = Bag("Console View Version");
    EXPECT_TRUE(bag->SetData("abc", 0));
    EXPECT_EQ(bag->GetLength(), 0);
    EXPECT_EQ(bag->GetData(), nullptr);
    ASSERT_TRUE(bag->SetData("abc", 3));
    EXPECT_EQ(std::memcmp(bag->GetData(), "abc", 3), 0);

    CMemFile shortFile(std::vector<uint8_t>{1, 2, 3});
    bag->Free();
    EXPECT_FALSE(bag->ReadData(shortFile, 5));
    EXPECT_EQ(bag->GetLength(), 0);
    EXPECT_EQ(bag->GetData(), nullptr);

    CMemFile file(std::vector<uint8_t>{9, 8, 7, 6});
    ASSERT_TRUE(bag->ReadData(file, 4));
    EXPECT_EQ(bag->GetData()[3], 6);
    EXPECT_FALSE(bag->ReadData(file, 1)); // only into an item without data
    CSeqBag::Destroy(bag);
}
