// Variants: conversions and their stored form.
#include "props/Variant.h"

#include "platform/sys/File.h"

#include <cctype>
#include <climits>

CVariant CVariant::FromI4(int32_t v)
{
    CVariant r;
    r.vt = VT_I4;
    r.lVal = v;
    return r;
}

CVariant CVariant::FromBool(bool b)
{
    CVariant r;
    r.vt = VT_BOOL;
    r.boolVal = b;
    return r;
}

CVariant CVariant::FromString(std::string s)
{
    CVariant r;
    r.vt = VT_BSTR;
    r.bstrVal = std::move(s);
    return r;
}

namespace {
// A whole text as a decimal number (blanks around it allowed); false when it is not one or does not fit.
bool TextToI4(const std::string& s, int32_t& out)
{
    size_t i = 0, n = s.size();
    while (i < n && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    // The i < n and n > i bounds keep a text of blanks alone from running past either end; it then
    // fails as empty.
    while (n > i && std::isspace(static_cast<unsigned char>(s[n - 1])))
        --n;
    bool neg = false;
    if (i < n && (s[i] == '-' || s[i] == '+'))
        neg = s[i++] == '-';
    // Refuses an empty text as well as a sign with nothing after it.
    if (i >= n)
        return false;
    int64_t v = 0;
    for (; i < n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
        v = v * 10 + (s[i] - '0');
        // The limit is one above INT32_MAX so that "-2147483648" gets through; the check after the
        // sign then refuses a positive 2147483648. Testing at each digit also keeps a very long
        // run of digits from overflowing the 64-bit sum.
        if (v > static_cast<int64_t>(INT32_MAX) + 1)
            return false;
    }
    if (neg)
        v = -v;
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool EqualsNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Equal only if both texts ended together; otherwise "tru" would match "true".
    return i == a.size() && !b[i];
}
}  // namespace

bool CVariant::ChangeType(uint16_t type)
{
    if (type == vt)
        return true;
    // The result is built aside and replaces this value only on success. The fields of the other
    // types go back to their defaults with it.
    CVariant r;
    r.vt = type;
    switch (type) {
    case VT_I4:
        // True becomes -1, the number of the platform's VARIANT_TRUE, and the text form below uses
        // "-1" as well. Code that needs 1 must test the flag itself.
        if (vt == VT_BOOL)
            r.lVal = boolVal ? -1 : 0;
        else if (vt != VT_BSTR || !TextToI4(bstrVal, r.lVal))
            return false;
        break;
    case VT_BOOL:
        if (vt == VT_I4) {
            r.boolVal = lVal != 0;
        } else if (vt == VT_BSTR) {
            // The words are tried first, in either case, then any number: "TRUE" and "7" give
            // true, "0" gives false, "yes" fails.
            int32_t n = 0;
            if (EqualsNoCase(bstrVal, "true"))
                r.boolVal = true;
            else if (EqualsNoCase(bstrVal, "false"))
                r.boolVal = false;
            else if (TextToI4(bstrVal, n))
                r.boolVal = n != 0;
            else
                return false;
        } else {
            return false;
        }
        break;
    case VT_BSTR:
        if (vt == VT_I4)
            r.bstrVal = std::to_string(lVal);
        else if (vt == VT_BOOL)
            r.bstrVal = boolVal ? "-1" : "0";
        else
            return false;
        break;
    default:
        return false;
    }
    *this = std::move(r);
    return true;
}

namespace {
// The low byte goes first whatever the machine's own byte order; ReadFrom puts the bytes together
// the same way.
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
bool Get(CFile& f, void* buf, uint32_t n)
{
    return f.Read(buf, n) == n;
}
}  // namespace

void CVariant::WriteTo(std::vector<uint8_t>& out) const
{
    Put16(out, vt);
    switch (vt) {
    case VT_BOOL: Put16(out, boolVal ? 0xFFFF : 0); break;
    case VT_I4: Put32(out, static_cast<uint32_t>(lVal)); break;
    case VT_BSTR: {
        const std::u16string w = Utf8ToUtf16(bstrVal);
        // The count is in bytes, not characters: a character outside the basic plane takes two
        // units and so adds 4.
        Put32(out, static_cast<uint32_t>(w.size() * 2));
        for (char16_t c : w)
            Put16(out, c);
        break;
    }
    // An empty variant is its two type bytes alone, which is how ReadFrom takes it back.
    default: break;
    }
}

// Reads into a local variant, so a failure leaves this one as it was. The file position is not put
// back, however, and stays after the bytes already read.
bool CVariant::ReadFrom(CFile& f)
{
    uint8_t b[4];
    if (!Get(f, b, 2))
        return false;
    CVariant r;
    r.vt = static_cast<uint16_t>(b[0] | (b[1] << 8));
    switch (r.vt) {
    case VT_EMPTY: break;
    case VT_BOOL:
        if (!Get(f, b, 2))
            return false;
        // Either byte being nonzero counts as true, not just the 0xFFFF that WriteTo stores.
        r.boolVal = (b[0] | b[1]) != 0;
        break;
    case VT_I4:
        if (!Get(f, b, 4))
            return false;
        // The top byte is made unsigned before the shift, as a byte of 0x80 or more moved up by 24
        // would not fit a signed int.
        r.lVal = static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
        break;
    case VT_BSTR: {
        if (!Get(f, b, 4))
            return false;
        const uint32_t bytes = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
        // The count comes from the stream: trust it only as far as the stream reaches.
        const int64_t left = f.GetLength() - f.GetPosition();
        // UTF-16 units are two bytes each, so an odd count cannot be a text.
        if (bytes % 2 != 0 || static_cast<int64_t>(bytes) > left)
            return false;
        std::vector<uint8_t> raw(bytes);
        if (bytes && !Get(f, raw.data(), bytes))
            return false;
        std::u16string w(bytes / 2, u'\0');
        for (size_t i = 0; i < w.size(); ++i)
            w[i] = static_cast<char16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
        r.bstrVal = Utf16ToUtf8(w);
        break;
    }
    default:
        return false;
    }
    *this = std::move(r);
    return true;
}

// Decodes one sequence per turn. A bad sequence yields one U+FFFD for its first byte alone, and
// decoding resumes at the next byte, so valid text after it is not swallowed.
std::u16string Utf8ToUtf16(const std::string& s)
{
    std::u16string out;
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The defaults stand for a byte that cannot begin a sequence, such as a stray continuation
        // byte: one replacement character, one byte consumed.
        uint32_t cp = 0xFFFD;
        int len = 1;
        if (c < 0x80) {
            // Below, the leading bits give the length: 110 means two bytes, 1110 three and 11110
            // four.
            cp = c;
        } else if ((c >> 5) == 6) {
            len = 2;
        } else if ((c >> 4) == 14) {
            len = 3;
        } else if ((c >> 3) == 30) {
            len = 4;
        }
        if (len > 1) {
            if (i + len > s.size()) {
                len = 1;
            } else {
                // Keeps the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F
                // for three and 0x07 for four.
                uint32_t v = c & (0x7F >> len);
                bool ok = true;
                for (int k = 1; k < len; ++k) {
                    const unsigned char cc = static_cast<unsigned char>(s[i + k]);
                    if ((cc >> 6) != 2) {
                        ok = false;
                        break;
                    }
                    v = (v << 6) | (cc & 0x3F);
                }
                static const uint32_t minFor[5] = {0, 0, 0x80, 0x800, 0x10000};
                // Refuses overlong forms, surrogates written as UTF-8 and values past U+10FFFF.
                // For instance C0 80 decodes to 0, which is below the two-byte minimum of 0x80.
                if (ok && v >= minFor[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF))
                    cp = v;
                else
                    len = 1;
            }
        }
        if (cp >= 0x10000) {
            // Splits into a surrogate pair of ten bits each: U+1F600 leaves 0xF600, whose halves
            // 0x3D and 0x200 give D83D DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = s[i];
        // A high surrogate counts only with a low one right behind it. The pair is joined and the
        // extra increment skips its second half; a surrogate left alone becomes U+FFFD below.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // Six bits go into each continuation byte and the rest into the lead byte: U+20AC
            // becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}
