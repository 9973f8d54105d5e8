// Code-page conversions through iconv; the converters are opened per call, texts are short.
#include "song/FileText.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace {

// Decides which way FileTextToUtf8 goes, so it has to be strict. A stray continuation byte or a
// lead byte of 0xF8 and above fails at once. For the others n is the number of continuation bytes,
// and cp gathers the code point six bits at a time: C3 A9 starts with 3 and ends as 0xE9. An empty
// string is valid.
bool IsValidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte would be at i + n, so a sequence cut short by the end of the
        // text is rejected before it is read.
        if (i + n >= s.size())
            return false;
        for (size_t k = 1; k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not UTF-8.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += n + 1;
    }
    return true;
}

// Converts with iconv; an unconvertible or invalid input character becomes '?'.
std::string Convert(const char* to, const char* from, std::string_view in)
{
    std::string out;
    if (in.empty())
        return out;
    iconv_t cd = iconv_open(to, from);
    // Without a converter the bytes are handed back unconverted.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(in);
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[256];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, dst - buf);
        if (r == static_cast<size_t>(-1)) {
            // Only buf was full. iconv has already moved src and srcLeft past what it converted,
            // so the next round carries on from there.
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: skip one input character and mark it.
            out.push_back('?');
            size_t skip = 1;
            // Skipping the whole UTF-8 character gives one '?' for it, not one per byte. The other
            // code pages used here have one byte per character.
            if (std::string_view(from) == "UTF-8") {
                unsigned char c = static_cast<unsigned char>(*src);
                skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                if (skip > srcLeft)
                    skip = srcLeft;
            }
            src += skip;
            srcLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string FileTextToUtf8(std::string_view bytes)
{
    // UTF-8 must be tested first, since its bytes could also be read as Windows-1252. A lone E9
    // fails the test and is converted to é.
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return Convert("UTF-8", "CP1252", bytes);
}

std::string OemToUtf8(std::string_view bytes) { return Convert("UTF-8", "IBM437", bytes); }

std::string Utf8ToOem(std::string_view text) { return Convert("IBM437", "UTF-8", text); }

std::string FitFileText(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    std::string narrow = Convert("CP1252", "UTF-8", text);
    // The read-back catches both '?' replacements and narrow bytes that happen to form UTF-8: the
    // text Ã© narrows to C3 A9, which would be read back as é.
    if (narrow.size() <= maxBytes && FileTextToUtf8(narrow) == text)
        return narrow;
    return std::string(CutUtf8(text, maxBytes));
}

std::string_view CutUtf8(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // text[n] is the first byte left out and is in range, as the text is longer than maxBytes. For
    // 61 C3 A9 and a limit of 2, n steps from 2 to 1 and only the 61 is kept.
    size_t n = maxBytes;
    // Step back over continuation bytes so the cut lands before a lead byte.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}
