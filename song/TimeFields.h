// The numbers of a typed time position ("1:02:030", "00 01 02 03"), as the tempo map and the
// meter/key map read them.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

// Up to count numbers split by ':', ' ', '|' or '.' into fields in turn. A field with nothing
// left for it, or whose text is six characters or more, keeps its value.
inline void ReadTimeFields(const char* text, int* const* fields, int count)
{
    const char* p = text ? text : "";
    const char* delims = ": |.";
    for (int field = 0; field < count; ++field) {
        p += std::strspn(p, delims);
        if (!*p)
            break;
        const size_t len = std::strcspn(p, delims);
        if (len < 6)
            *fields[field] = std::atoi(std::string(p, len).c_str());
        p += len;
    }
}
