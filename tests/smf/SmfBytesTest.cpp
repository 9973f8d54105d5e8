// Byte layer of Standard MIDI Files: variable-length quantities, big-endian fields, chunk headers,
// and reads that stop at the end of the data instead of running past it.
#include "song/SmfByteReader.h"
#include "song/SmfByteWriter.h"
#include "song/SongFileStatus.h"

#include "platform/sys/File.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> VarLen(uint32_t v)
{
    CSmfByteWriter w;
    w.WriteVarLen(v);
    return w.GetBytes();
}

TEST(SmfBytes, VariableLengthQuantitiesEncodeAndReadBack)
{
    // Each byte carries seven bits, highest group first, with the top bit set on all but the last.
    // 0x80 splits into the groups 1 and 0 and becomes 81 00; 0x2000 splits into 0x40 and 0 and
    // becomes C0 00.
    struct Case {
        uint32_t value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0, {0x00}},
        {0x40, {0x40}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x2000, {0xC0, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x200000, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        // Beyond four bytes the writer stays at the largest value a reader accepts.
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<uint8_t> bytes = VarLen(c.value);
        EXPECT_EQ(bytes, c.bytes);
        int status = sfsSuccess;
        CSmfByteReader r(bytes.data(), bytes.size(), status);
        // Four groups of seven bits hold 28 bits, so 0x0FFFFFFF is the largest value that can come
        // back.
        EXPECT_EQ(r.ReadVarLen(), c.value > 0x0FFFFFFF ? 0x0FFFFFFFu : c.value);
        EXPECT_EQ(status, sfsSuccess);
        // Shows that the reader took exactly the bytes the writer made.
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST(SmfBytes, MalformedOrTruncatedDataStopsWithReadError)
{
    // The op picks the read to try. The five-byte quantity is complete but longer than the four
    // bytes allowed, so its error does not come from missing data.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int op; // 0 varlen, 1 BE16, 2 BE32, 3 skip 10, 4 chunk header
    } cases[] = {
        {"five-byte quantity", {0x81, 0x81, 0x81, 0x81, 0x01}, 0},
        {"quantity cut short", {0x81, 0x81}, 0},
        {"empty", {}, 0},
        {"half a word", {0x12}, 1},
        {"three bytes of a dword", {1, 2, 3}, 2},
        {"skip past the end", {1, 2, 3}, 3},
        {"chunk header without length", {'M', 'T', 'r', 'k', 0, 0}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reader reports errors through this variable, so each case starts again from success.
        int status = sfsSuccess;
        CSmfByteReader r(c.bytes.data(), c.bytes.size(), status);
        uint32_t len = 0;
        switch (c.op) {
        case 0: r.ReadVarLen(); break;
        case 1: r.ReadBE16(); break;
        case 2: r.ReadBE32(); break;
        case 3: EXPECT_FALSE(r.Skip(10)); break;
        case 4: r.ReadSmfChunkHeader(nullptr, len); break;
        }
        EXPECT_EQ(status, sfsReadError);
        // Once the data is exhausted every further read answers 0 without touching memory.
        EXPECT_EQ(r.ReadSmfByte(), 0);
    }
}

TEST(SmfBytes, ChunkHeadersAndFieldsAreBigEndian)
{
    CSmfByteWriter w;
    // The header call returns the position of the length field, so a length of 0 can stand there
    // until the body is written. The three 16-bit fields after it make the 6 patched in below.
    size_t at = w.WriteChunkHeader("MThd", 0);
    w.WriteBE16(1);
    w.WriteBE16(0x0203);
    w.WriteBE16(480);
    w.PatchBE32(at, 6);
    // Four different bytes make a swapped order visible. No data of that length follows, so
    // reading a header must not check the length against what is left.
    w.WriteChunkHeader("MTrk", 0x01020304);
    w.WriteChunkHeader("XFIH", 2);
    // The first 14 bytes are the 8 of the header and the 6 of its fields; 480 is 0x01E0.
    EXPECT_EQ(std::vector<uint8_t>(w.GetBytes().begin(), w.GetBytes().begin() + 14),
              (std::vector<uint8_t>{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 2, 3, 0x01, 0xE0}));

    int status = sfsSuccess;
    CSmfByteReader r(w.GetBytes().data(), w.GetSize(), status);
    uint32_t len = 0;
    EXPECT_EQ(r.ReadSmfChunkHeader(nullptr, len), CSmfByteReader::chunkHeader);
    EXPECT_EQ(len, 6u);
    EXPECT_EQ(r.ReadBE16(), 1);
    EXPECT_EQ(r.ReadBE16(), 0x0203);
    EXPECT_EQ(r.ReadBE16(), 480);
    EXPECT_EQ(r.ReadSmfChunkHeader(nullptr, len), CSmfByteReader::chunkTrack);
    EXPECT_EQ(len, 0x01020304u);
    // Receives four characters without a closing zero, so the string below is built with an
    // explicit length.
    char id[4];
    EXPECT_EQ(r.ReadSmfChunkHeader(id, len), CSmfByteReader::chunkOther);
    EXPECT_EQ(std::string(id, 4), "XFIH");
    EXPECT_EQ(status, sfsSuccess);
}

TEST(SmfBytes, MetaAndTextEvents)
{
    CSmfByteWriter w;
    const uint8_t tempo[3] = {0x07, 0xA1, 0x20};
    // The delta time 0x80 takes two bytes, 81 00. The data bytes 07 A1 20 are 500000 microseconds
    // per quarter note, or 120 BPM.
    w.WriteMetaEvent(0x80, 0x51, 3, tempo);
    EXPECT_TRUE(w.WriteTextEvent(0, 3, "Hi"));
    // A null text is refused and must add nothing: the expected bytes end with "Hi".
    EXPECT_FALSE(w.WriteTextEvent(0, 3, nullptr));
    EXPECT_EQ(w.GetBytes(), (std::vector<uint8_t>{0x81, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
                                                  0x00, 0xFF, 0x03, 0x02, 'H', 'i'}));
}

TEST(SmfBytes, FlushWritesEverythingAndReportsFailure)
{
    CSmfByteWriter w;
    w.WriteBE32(0xDEADBEEF);
    CMemFile mem;
    EXPECT_TRUE(w.Flush(mem));
    EXPECT_EQ(mem.Data(), (std::vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF}));

    CFile closed; // writing to a file that is not open throws, which becomes false
    EXPECT_FALSE(w.Flush(closed));
}

} // namespace
