// System-exclusive banks: registration in the song, data read from files, and the hex text form.
#include "SongFileSupport.h"

#include "song/SysxBank.h"

// Each test works on a bank made inside a fresh song, so the table rows can all reuse number 1
// without clashing. A row gives the input, the expected result code and the length the bank must
// hold afterwards; the length shows whether a refused input changed the data.
TEST(SysxBank, NumbersAreUniqueAndCopiesCarryEverything)
{
    SongPtr song = NewSong();
    CSysxBank* bank = CSysxBank::Create(song.get(), 5);
    ASSERT_TRUE(bank);
    // A number already taken in the song gives null and leaves the first bank registered, as the
    // calls on it below rely on.
    EXPECT_EQ(CSysxBank::Create(song.get(), 5), nullptr);
    const uint8_t bytes[] = {0xF0, 1, 0xF7};
    bank->AppendData(bytes, 3);
    bank->SetName("Patch dump");
    bank->SetPort(2);
    bank->SetAutoSend(1);
    // Number 5 is still free in a second song, so the copy can keep it.
    SongPtr other = NewSong();
    CSysxBank* copy = bank->CopyTo(other.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetNumber(), 5);
    EXPECT_EQ(std::vector<uint8_t>(copy->GetData(), copy->GetData() + copy->GetLength()), std::vector<uint8_t>(bytes, bytes + 3));
    EXPECT_EQ(copy->GetName(), "Patch dump");
    EXPECT_EQ(copy->GetPort(), 2);
    EXPECT_EQ(copy->GetAutoSend(), 1);
    CSysxBank::Destroy(bank);
    EXPECT_FALSE(song->GetSysxBanks().Contains(5));
}

TEST(SysxBank, ReadDataKeepsOnlyFramedBlocks)
{
    struct Case { std::vector<uint8_t> file; uint32_t count; int result; int length; };
    // The bank starts with two bytes, so an accepted block of three gives 2 + 3 = 5, and each
    // refused one leaves 2. The fourth row asks for 3 bytes of a file holding 2, which counts as
    // short rather than unframed.
    const Case cases[] = {
        {{0xF0, 1, 0xF7}, 3, CSysxBank::readOk, 5},
        {{0x41, 1, 0xF7}, 3, CSysxBank::readNotFramed, 2},
        {{0xF0, 1, 2}, 3, CSysxBank::readNotFramed, 2},
        {{0xF0, 1}, 3, CSysxBank::readShort, 2},
        {{}, 0, CSysxBank::readNotFramed, 2},
    };
    for (const Case& c : cases) {
        SongPtr song = NewSong();
        CSysxBank* bank = CSysxBank::Create(song.get(), 1);
        const uint8_t old[] = {0xF0, 0xF7};
        bank->AppendData(old, 2);
        CMemFile file(c.file);
        EXPECT_EQ(bank->ReadData(file, c.count), c.result);
        EXPECT_EQ(bank->GetLength(), c.length);
    }
}

TEST(SysxBank, HexText)
{
    struct Case { const char* text; int result; int errorPosition; int length; };
    const Case cases[] = {
        {"f0 7e 7f 09 01 f7", CSysxBank::parseOk, -1, 6},
        {"F0\t7E\r\n7F 9 1 F7", CSysxBank::parseOk, -1, 6},
        {"F0 7E 7F", CSysxBank::parseNoF7, -1, 0},
        {"7E F7", CSysxBank::parseNoF0, -1, 0},
        {"F0 GZ F7", CSysxBank::parseBadChar, 3, 0},
        {"", CSysxBank::parseNoF0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SongPtr song = NewSong();
        CSysxBank* bank = CSysxBank::Create(song.get(), 1);
        // Starting at -1 lets rows without a bad character pass whether ParseHex stores -1 or
        // leaves the variable alone. In "F0 GZ F7" the G is at index 3, counted from zero with the
        // space included.
        int position = -1;
        EXPECT_EQ(bank->ParseHex(c.text, &position), c.result);
        EXPECT_EQ(position, c.errorPosition);
        EXPECT_EQ(bank->GetLength(), c.length);
    }
    SongPtr song = NewSong();
    CSysxBank* bank = CSysxBank::Create(song.get(), 1);
    bank->ParseHex("F0 7E 7F 09 01 F7", nullptr);
    // Every byte takes three characters, its trailing space included, and a line break adds two: 6
    // * 3 + 2 = 20 characters here.
    EXPECT_EQ(bank->FormatHex(4), "F0 7E 7F 09 \r\n01 F7 ");
    EXPECT_EQ(bank->FormatHex(1), bank->FormatHex(4));
    EXPECT_EQ(bank->HexTextLength(4), 6 * 3 + 1 * 2 + 1);
    // Below 4 bytes a line counts as 4, as in the formatting: 0 must not divide by zero, and the
    // room always holds the text.
    for (int perLine : {0, -3, 1, 3, 4, 5}) {
        SCOPED_TRACE(perLine);
        // For 4 and 5 the integer division gives one break, so 18 + 2 + 1 = 21. Smaller values
        // take the other branch, which also keeps this expression from dividing by zero.
        EXPECT_EQ(bank->HexTextLength(perLine), perLine < 4 ? bank->HexTextLength(4) : 6 * 3 + (6 / perLine) * 2 + 1);
        EXPECT_GE(bank->HexTextLength(perLine), static_cast<int>(bank->FormatHex(perLine).size()) + 1);
    }
}
