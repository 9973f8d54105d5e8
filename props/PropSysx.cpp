// System-exclusive property: hex text with the F0/F7 framing checked.
#include "props/PropSysx.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <typeinfo>

// Keeps a message as a byte array with a count and edits it as blank-separated hex. The
// constructor cuts the count to 0 to 255 and makes an empty message of a null pointer, but does
// not look at the framing. Text and variants both go through Parse, which supplies missing frame
// bytes and replaces the message only when the whole check succeeds. Format writes the bytes back
// as two-digit hex, so GetVariant delivers text that SetVariant can read.
CPropSysx::CPropSysx(int32_t count, const uint8_t* bytes)
    : m_count(std::clamp(count, 0, kMaxBytes))
{
    if (bytes && m_count > 0)
        std::memcpy(m_bytes.data(), bytes, static_cast<size_t>(m_count));
    else
        m_count = 0;
}

bool CPropSysx::CopyFrom(const CProperty& other)
{
    if (typeid(other) != typeid(*this))
        return false;
    *this = static_cast<const CPropSysx&>(other);
    return true;
}

void CPropSysx::GetVariant(CVariant& out) const
{
    std::string s;
    Format(s, nullptr);
    out = CVariant::FromString(std::move(s));
}

bool CPropSysx::SetVariant(const CVariant& in)
{
    CVariant v = in;
    return v.ChangeType(VT_BSTR) && Parse(v.bstrVal.c_str(), nullptr);
}

void CPropSysx::Format(std::string& out, CSeq*) const
{
    out.clear();
    char buf[4];
    for (int i = 0; i < m_count; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", m_bytes[i]);
        if (i)
            out += ' ';
        out += buf;
    }
}

bool CPropSysx::Parse(const char* text, CSeq*)
{
    if (!text)
        return false;
    // Bytes gather in a local array, so a refusal halfway leaves the stored message intact.
    std::array<uint8_t, kMaxBytes> bytes{};
    int n = 0, typedF0 = 0, f7 = 0;
    const char* p = text;
    while (*p && n < kMaxBytes) {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        // Without this test, trailing blanks would add a byte 00.
        if (!*p)
            break;
        unsigned byte = 0;
        for (; *p && !std::isspace(static_cast<unsigned char>(*p)); ++p) {
            const int c = std::tolower(static_cast<unsigned char>(*p));
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else
                return false;
            // The mask keeps the last two digits of a longer group: "123" becomes 23.
            byte = ((byte << 4) | static_cast<unsigned>(digit)) & 0xFF;
        }
        // A missing start byte is supplied, and not counted as typed: "43 10" becomes F0 43 10 F7
        // in the end.
        if (n == 0 && byte != 0xF0)
            bytes[n++] = 0xF0;
        // Other than F0 and F7, only data bytes below 80 may appear.
        if (byte == 0xF0)
            ++typedF0;
        else if (byte == 0xF7)
            ++f7;
        else if (byte >= 0x80)
            return false;
        bytes[n++] = static_cast<uint8_t>(byte);
    }
    // A missing end byte is added only if there is room. A text that fills all 255 bytes without
    // ending in F7 fails the check below.
    if (n >= 1 && bytes[n - 1] != 0xF7 && n < kMaxBytes) {
        bytes[n++] = 0xF7;
        ++f7;
    }
    // Text with no bytes skips this check and gives an empty message. "F7 43" is refused, since
    // the added end byte makes a second F7.
    if (n > 0 && (bytes[0] != 0xF0 || bytes[n - 1] != 0xF7 || typedF0 > 1 || f7 > 1))
        return false;
    m_bytes = bytes;
    m_count = n;
    return true;
}
