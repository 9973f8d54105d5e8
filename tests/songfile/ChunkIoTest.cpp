// The chunk layer of the native project file: scopes that keep reads inside a body, counted
// strings and length placeholders.
#include "song/ChunkScope.h"
#include "song/CountedString.h"
#include "song/FileText.h"
#include "song/SeqFileIo.h"
#include "song/SongFileStatus.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Chunk(uint32_t declared, std::vector<uint8_t> body, std::vector<uint8_t> after = {})
{
    std::vector<uint8_t> v = {uint8_t(declared), uint8_t(declared >> 8), uint8_t(declared >> 16),
                              uint8_t(declared >> 24)};
    v.insert(v.end(), body.begin(), body.end());
    v.insert(v.end(), after.begin(), after.end());
    return v;
}

} // namespace

TEST(ChunkScope, ReadsStayInsideTheBodyAndEndAtTheDeclaredEnd)
{
    struct Case {
        const char* what;
        uint32_t declared;
        std::vector<uint8_t> bytes;  // body plus what follows the chunk
        int wordsRead;               // words the reader asks for
        int status;                  // status after the scope ended
        int64_t endPos;              // file position after the scope
    };
    const Case cases[] = {
        {"exact", 4, {1, 0, 2, 0, 0xEE}, 2, sfsSuccess, 8},
        {"longer than its fields", 6, {1, 0, 2, 0, 9, 9, 0xEE}, 2, sfsSuccess, 10},
        {"shorter than its fields", 2, {1, 0, 0xEE, 0xEE}, 2, sfsReadError, 6},
        {"past the end of the file", 100, {1, 0}, 1, sfsReadError, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMemFile file(Chunk(c.declared, c.bytes));
        int status = sfsSuccess;
        {
            CChunkScope scope(file, status);
            for (int i = 0; i < c.wordsRead; ++i)
                EXPECT_EQ(scope.ReadWord(), i < int(c.declared / 2) ? i + 1 : 0);
        }
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(file.GetPosition(), c.endPos);
    }
}

TEST(ChunkScope, InnerLengthsBeyondTheBodyAreRefusedWithoutReading)
{
    // A counted string that claims 200 bytes inside a 3-byte body: nothing of the next chunk is read.
    CMemFile file(Chunk(3, {200, 'a', 'b'}, {0x0A, 2, 0, 0, 0}));
    int status = sfsSuccess;
    {
        CChunkScope scope(file, status);
        CCountedString s;
        EXPECT_FALSE(s.Read(scope));
        EXPECT_EQ(s.GetBytes(), "");
        EXPECT_FALSE(scope.Fits(1u << 31));
        EXPECT_FALSE(scope.Skip(10));
    }
    EXPECT_EQ(status, sfsReadError);
    EXPECT_EQ(file.GetPosition(), 7);
}

TEST(ChunkScope, CountedStringsReadTheirText)
{
    CMemFile file(Chunk(7, {3, 'a', 'b', 'c', 0, 1, 'x'}));
    int status = sfsSuccess;
    CChunkScope scope(file, status);
    CCountedString a, empty, x;
    EXPECT_TRUE(a.Read(scope));
    EXPECT_TRUE(empty.Read(scope));
    EXPECT_TRUE(x.Read(scope));
    EXPECT_EQ(a.Get(), "abc");
    EXPECT_EQ(empty.Get(), "");
    EXPECT_EQ(x.Get(), "x");
    EXPECT_TRUE(scope.AtEnd());
    EXPECT_EQ(status, sfsSuccess);
}

TEST(SeqFileIo, SkipChunkAndChunkIds)
{
    CMemFile file(std::vector<uint8_t>{7, 2, 0, 0, 0, 1, 2, 0xFF});
    int status = sfsSuccess;
    uint8_t id = 0;
    ASSERT_TRUE(ReadChunkId(file, id));
    EXPECT_EQ(id, 7);
    EXPECT_TRUE(SkipChunk(file, status));
    ASSERT_TRUE(ReadChunkId(file, id));
    EXPECT_EQ(id, 0xFF);
    EXPECT_FALSE(ReadChunkId(file, id));

    CMemFile truncated(std::vector<uint8_t>{50, 0, 0, 0, 1});
    EXPECT_FALSE(SkipChunk(truncated, status));
    EXPECT_EQ(status, sfsReadError);
}

TEST(SeqFileIo, PlaceholderLengthsAndFields)
{
    CMemFile file;
    int status = sfsSuccess;
    WriteByte(file, 0x31);
    int64_t at = BeginChunk(file, status);
    WriteWord(file, 0x1234);
    WriteDword(file, 0xA0B0C0D0);
    WriteTime24(file, 0x12345678);
    WriteByte(file, 0x90);
    EndChunk(file, at, status);
    WriteByte(file, 0xFF);
    EXPECT_EQ(status, sfsSuccess);
    const std::vector<uint8_t> want = {0x31, 10, 0, 0, 0, 0x34, 0x12, 0xD0, 0xC0, 0xB0, 0xA0,
                                       0x78, 0x56, 0x34, 0x90, 0xFF};
    EXPECT_EQ(file.Data(), want);
}

TEST(SeqFileIo, TextsAreCutBeforeAWholeCharacter)
{
    // 254 ASCII bytes and a character no code page of the files holds: 257 bytes, cut to 254 so
    // the length byte is true.
    std::string text(254, 'a');
    text += "\xE4\xB8\x80";
    CMemFile file;
    WriteCountedString(file, text);
    ASSERT_EQ(file.Data().size(), 255u);
    EXPECT_EQ(file.Data()[0], 254);

    // With a two-byte character Windows-1252 holds, the text goes out whole in that page's bytes,
    // as earlier programs wrote it, and reads back the same.
    std::string accented(254, 'a');
    accented += "\xC3\xA9";
    CMemFile narrow;
    WriteCountedString(narrow, accented);
    ASSERT_EQ(narrow.Data().size(), 256u);
    EXPECT_EQ(narrow.Data()[0], 255);
    EXPECT_EQ(narrow.Data()[255], 0xE9);
    EXPECT_EQ(FileTextToUtf8(std::string(narrow.Data().begin() + 1, narrow.Data().end())), accented);

    CMemFile name;
    WriteFixedName(name, "0123456789012345678901234567890123456789", 32);
    ASSERT_EQ(name.Data().size(), 32u);
    EXPECT_EQ(name.Data()[30], '0');
    EXPECT_EQ(name.Data()[31], 0);
}
