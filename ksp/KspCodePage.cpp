// Code page 437 through iconv.
#include "ksp/KspCodePage.h"

#include <cerrno>
#include <iconv.h>

namespace {

// One conversion; false at a character the target lacks, with *at its offset in the input.
bool Convert(const char* to, const char* from, const std::string& in, std::string& out, size_t* at)
{
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        *at = 0;
        return false;
    }
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buffer[4096];
    bool ok = true;
    while (left > 0) {
        char* dst = buffer;
        size_t room = sizeof buffer;
        const size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            ok = false;
            *at = static_cast<size_t>(src - in.data());
            break;
        }
    }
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
    if (!Convert("UTF-8", "CP437", bytes, text, &at))
        text.append(bytes, at, std::string::npos);  // not expected: every byte has a character
    return text;
}

bool KspEncodeFileText(const std::string& text, std::string& bytes, std::string* missing)
{
    size_t at = 0;
    if (Convert("CP437", "UTF-8", text, bytes, &at))
        return true;
    if (missing)
        *missing = at < text.size() ? text.substr(at, SequenceLength(static_cast<unsigned char>(text[at]))) : "";
    return false;
}
