// Code page 437 through iconv.
#include "ksp/KspCodePage.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {

// One conversion straight into the output, sized from the caller's bound up front (grown should
// the bound fall short); false at a character the target lacks, with *at its offset in the input.
bool Convert(const char* to, const char* from, const std::string& in, size_t room, std::string& out, size_t* at)
{
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        *at = 0;
        return false;
    }
    out.resize(std::max<size_t>(room, 16));
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    size_t used = 0;
    bool ok = true;
    while (left > 0) {
        char* dst = out.data() + used;
        size_t space = out.size() - used;
        const size_t r = iconv(cd, &src, &left, &dst, &space);
        used = out.size() - space;
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        ok = false;
        *at = static_cast<size_t>(src - in.data());
        break;
    }
    out.resize(used);
    iconv_close(cd);
    return ok;
}

// The length of the UTF-8 sequence that starts with the byte (1 for a stray byte).
size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

}  // namespace

std::string KspDecodeFileText(const std::string& bytes)
{
    std::string text;
    size_t at = 0;
    // A byte below 0x80 is one byte of UTF-8, any other at most three.
    size_t high = 0;
    for (const char c : bytes)
        high += static_cast<unsigned char>(c) >> 7;
    if (!Convert("UTF-8", "CP437", bytes, bytes.size() + 2 * high, text, &at))
        text.append(bytes, at, std::string::npos);  // not expected: every byte has a character
    return text;
}

bool KspEncodeFileText(const std::string& text, std::string& bytes, std::string* missing)
{
    size_t at = 0;
    // Every character is one byte in the file, and at least one in UTF-8.
    if (Convert("CP437", "UTF-8", text, text.size(), bytes, &at))
        return true;
    if (missing)
        *missing = at < text.size() ? text.substr(at, SequenceLength(static_cast<unsigned char>(text[at]))) : "";
    return false;
}
