// Text at the edge of song files: UTF-8 in memory, the information text in the OEM code page on
// disk, and byte limits that never split a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Bytes read from a file as UTF-8: valid UTF-8 is kept, anything else is taken as Windows-1252
// (files of earlier programs) so that memory never holds broken UTF-8.
std::string FileTextToUtf8(std::string_view bytes);

// The information text's code page (IBM 437) to and from UTF-8. Characters it cannot hold are
// written as '?'.
std::string OemToUtf8(std::string_view bytes);
std::string Utf8ToOem(std::string_view text);

// Text for a file field of at most maxBytes bytes that FileTextToUtf8 reads back: the UTF-8 when
// it fits; else its Windows-1252 form when that holds every character, fits and reads back the
// same (so text read from such a field is written back the same); else the UTF-8 cut on a
// character boundary.
std::string FitFileText(std::string_view text, size_t maxBytes);

// The longest prefix of at most maxBytes bytes that ends on a character boundary.
std::string_view CutUtf8(std::string_view text, size_t maxBytes);
