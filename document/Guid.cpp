/*
 * Converts a GUID between its struct, its braced text and its 16 stored bytes. The text shows the
 * first three fields with the high digit first, while the stored bytes put their low byte first,
 * so text starting {01020304 is stored as 04 03 02 01. The last eight bytes keep one order in both
 * forms.
 */
#include "document/Guid.h"

#include <cstdio>

std::string GuidToString(const GUID& g)
{
    // 38 characters and the terminator need 39 bytes.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

bool GuidFromString(const std::string& text, GUID& guid)
{
    if (text.size() != 38 || text[0] != '{' || text[37] != '}')
        return false;
    uint8_t bytes[16];
    int n = 0;
    // Dashes sit at 9, 14, 19 and 24; the other 32 positions hold 16 digit pairs, which fill bytes
    // exactly. The size test above keeps text[i + 1] in range.
    for (size_t i = 1; i < 37;) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (text[i] != '-')
                return false;
            ++i;
            continue;
        }
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes[n++] = uint8_t(hi * 16 + lo);
        i += 2;
    }
    GUID g;
    g.Data1 = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    g.Data2 = uint16_t(bytes[4] << 8 | bytes[5]);
    g.Data3 = uint16_t(bytes[6] << 8 | bytes[7]);
    std::memcpy(g.Data4, bytes + 8, 8);
    // The caller's guid is written only after the whole text has passed.
    guid = g;
    return true;
}

void GuidToBytes(const GUID& g, uint8_t out[16])
{
    out[0] = uint8_t(g.Data1);
    out[1] = uint8_t(g.Data1 >> 8);
    out[2] = uint8_t(g.Data1 >> 16);
    out[3] = uint8_t(g.Data1 >> 24);
    out[4] = uint8_t(g.Data2);
    out[5] = uint8_t(g.Data2 >> 8);
    out[6] = uint8_t(g.Data3);
    out[7] = uint8_t(g.Data3 >> 8);
    std::memcpy(out + 8, g.Data4, 8);
}

GUID GuidFromBytes(const uint8_t in[16])
{
    GUID g;
    g.Data1 = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
    g.Data2 = uint16_t(in[4] | in[5] << 8);
    g.Data3 = uint16_t(in[6] | in[7] << 8);
    std::memcpy(g.Data4, in + 8, 8);
    return g;
}
