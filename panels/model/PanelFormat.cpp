// The one-conversion formatter of panel texts.
#include "panels/model/PanelFormat.h"

#include <cstdio>
#include <cstring>

std::string FormatPanelValue(const char* pattern, int32_t value, size_t maxLength)
{
    std::string out;
    if (!pattern)
        return out;
    bool used = false;
    for (const char* p = pattern; *p && out.size() < maxLength;) {
        if (*p != '%' || used) {
            out += *p++;
            continue;
        }
        // Read one conversion: flags, width, precision, length, type.
        const char* q = p + 1;
        std::string conversion = "%";
        while (*q && std::strchr("-+ 0#", *q))
            conversion += *q++;
        int digits = 0;
        while (*q >= '0' && *q <= '9')
            conversion += *q++, ++digits;
        if (*q == '.') {
            conversion += *q++;
            while (*q >= '0' && *q <= '9')
                conversion += *q++, ++digits;
        }
        while (*q == 'l' || *q == 'h')
            ++q;
        const char type = *q;
        if (digits > 6 || !type || !std::strchr("diuxXo", type)) {
            // Not an integer conversion: copied as it stands.
            out += *p++;
            continue;
        }
        conversion += type;
        char buffer[64];
        const bool unsignedType = type != 'd' && type != 'i';
        // The conversion was built here from checked characters only, so no text of a file reaches printf.
        if (unsignedType)
            std::snprintf(buffer, sizeof buffer, conversion.c_str(), static_cast<unsigned>(value));
        else
            std::snprintf(buffer, sizeof buffer, conversion.c_str(), static_cast<int>(value));
        out += buffer;
        used = true;
        p = q + 1;
    }
    if (out.size() > maxLength)
        out.resize(maxLength);
    return out;
}
