// A tagged value of the three kinds properties travel as (number, flag, text), with conversions
// between them and the byte layout that property-page presets store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFile;

enum EVarType : uint16_t { VT_EMPTY = 0, VT_I4 = 3, VT_BSTR = 8, VT_BOOL = 11 };

class CVariant {
public:
    CVariant() = default;
    static CVariant FromI4(int32_t v);
    static CVariant FromBool(bool b);
    static CVariant FromString(std::string s);

    // Converts in place; false (and unchanged) when the value has no form of that type.
    bool ChangeType(uint16_t type);

    // Appends the 2-byte type and the value: a BOOL as 0 or 0xFFFF, an I4 as 4 bytes, a text as
    // a 4-byte byte count and UTF-16 without terminator; all little-endian.
    void WriteTo(std::vector<uint8_t>& out) const;
    // Reads one variant at the file's position; false on a short file, an unknown type, or a byte
    // count beyond the file's end (checked before anything is allocated).
    bool ReadFrom(CFile& file);

    uint16_t vt = VT_EMPTY;
    int32_t lVal = 0;
    bool boolVal = false;
    std::string bstrVal;  // UTF-8
};

// UTF-8 and UTF-16 conversions for the stored texts; bad sequences become U+FFFD.
std::u16string Utf8ToUtf16(const std::string& s);
std::string Utf16ToUtf8(const std::u16string& s);
