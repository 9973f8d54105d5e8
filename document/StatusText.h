// Status-line texts live in 256-byte buffers; a long file name must neither overflow one nor leave
// half a character at its end.
#pragma once

#include <cstddef>
#include <string>

inline constexpr size_t kStatusTextSize = 256;

// Copies text into buffer (size bytes, terminator included), cut at a UTF-8 character boundary.
void CopyAtCharBoundary(char* buffer, size_t size, const std::string& text);
// printf-style into a buffer of kStatusTextSize bytes, cut as above.
void FormatStatusText(char (&buffer)[kStatusTextSize], const char* format, ...)
    __attribute__((format(printf, 2, 3)));
