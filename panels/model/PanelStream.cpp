// Numbers and panel strings of panel bodies and images.
#include "panels/model/PanelStream.h"

#include "platform/sys/File.h"

#include <algorithm>

void WritePanelInt(CFile& file, int32_t value)
{
    uint8_t b[4];
    // Lowest byte first: 0x12345678 is written as 78 56 34 12, and -2 as FE FF FF FF.
    for (int i = 0; i < 4; ++i)
        b[i] = uint8_t(uint32_t(value) >> (8 * i));
    file.Write(b, 4);
}

bool ReadPanelInt(CFile& file, int32_t& value)
{
    uint8_t b[4];
    if (file.Read(b, 4) != 4)
        return false;
    // The bytes are widened to unsigned before the shift, since a top byte of 0x80 or more would
    // not fit a signed int.
    value = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
}

int64_t PanelBytesLeft(const CFile& file, int64_t limit)
{
    // With a limit of 100, a file of 80 bytes and position 90, the difference is -10 and the
    // result 0.
    return std::max<int64_t>(0, std::min(limit, file.GetLength()) - file.GetPosition());
}

std::string SwapPanelNibbles(std::string text)
{
    for (char& c : text) {
        const auto b = static_cast<uint8_t>(c);
        // 0x41 becomes 0x14. The shift works on the unsigned b, because a negative char would
        // bring sign bits into the low half.
        c = static_cast<char>(uint8_t(b << 4 | b >> 4));
    }
    return text;
}

void WritePanelString(CFile& file, const char* text)
{
    const std::string bytes = SwapPanelNibbles(text ? text : "");
    WritePanelInt(file, int32_t(bytes.size()));
    if (!bytes.empty())
        file.Write(bytes.data(), uint32_t(bytes.size()));
}

bool ReadPanelString(CFile& file, int64_t limit, std::string& text, bool& present)
{
    text.clear();
    present = false;
    int32_t n = 0;
    if (!ReadPanelInt(file, n))
        return false;
    if (n <= 0)
        return true;
    if (n > PanelBytesLeft(file, limit))
        return false;
    text.resize(size_t(n));
    if (file.Read(text.data(), uint32_t(n)) != uint32_t(n))
        return false;
    // Only here does present turn true; after a short read text still holds n bytes with their
    // halves exchanged.
    text = SwapPanelNibbles(std::move(text));
    present = true;
    return true;
}
