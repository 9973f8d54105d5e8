// A 16-byte identifier in its binary layout (32-, 16- and 16-bit fields little-endian, then eight
// bytes), and its 38-character text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

inline bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

// Upper-case hexadecimal in braces, 38 characters.
std::string GuidToString(const GUID& guid);
// Reads the braced text (either case); false and guid untouched on any other text.
bool GuidFromString(const std::string& text, GUID& guid);
// The 16 bytes as stored in files, and back.
void GuidToBytes(const GUID& guid, uint8_t out[16]);
GUID GuidFromBytes(const uint8_t in[16]);
