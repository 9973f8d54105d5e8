/*
 * Builds a status text at full length first, then cuts it between UTF-8 characters to fit its
 * buffer.
 */
#include "document/StatusText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

void CopyAtCharBoundary(char* buffer, size_t size, const std::string& text)
{
    if (!buffer || size == 0)
        return;
    size_t n = text.size();
    // One byte is kept for the terminator. With size 4, "abé" takes four bytes, so n drops from 3
    // to 2 and "ab" remains.
    if (n > size - 1) {
        n = size - 1;
        // Back up over continuation bytes so that no character is split.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

void FormatStatusText(char (&buffer)[kStatusTextSize], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        std::vector<char> whole(static_cast<size_t>(length) + 1);
        std::vsnprintf(whole.data(), whole.size(), format, again);
        text.assign(whole.data(), static_cast<size_t>(length));
    }
    va_end(again);
    CopyAtCharBoundary(buffer, kStatusTextSize, text);
}
