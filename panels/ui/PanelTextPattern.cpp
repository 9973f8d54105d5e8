// The label-as-pattern formatter of text widgets.
#include "panels/ui/PanelTextPattern.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// One integer conversion of the pattern at s[i] == '%'; the length read in used, or 0 when it
// is no integer conversion.
size_t IntegerConversion(const std::string& s, size_t i, std::string& out, int32_t value)
{
    size_t j = i + 1;
    std::string flags;
    while (j < s.size() && std::strchr("-+ #0", s[j]))
        flags += s[j++];
    auto number = [&](int& n) {
        // -1 marks that no digits were read, which is different from a written 0.
        n = -1;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            // Capped after every digit, so a long run of digits cannot keep growing the number.
            n = std::min((n < 0 ? 0 : n) * 10 + (s[j] - '0'), int(kPanelTextMax));
            ++j;
        }
    };
    int width = -1, precision = -1;
    number(width);
    if (j < s.size() && s[j] == '.') {
        ++j;
        number(precision);
        // A dot without digits means precision 0, as in printf.
        if (precision < 0)
            precision = 0;
    }
    // Length modifiers are read but not copied, because the argument passed below is a plain int
    // or unsigned: %ld is formatted as %d.
    while (j < s.size() && std::strchr("hlLqjzt", s[j]))
        ++j;
    // Nothing has been added to out yet, so the caller can still copy the text as it stands.
    if (j >= s.size() || !std::strchr("diuoxX", s[j]))
        return 0;
    // Rebuilt from what was read: a pattern of our own, bounded in width and precision.
    const char conv = s[j];
    if (conv == 'd' || conv == 'i') // '#' has no meaning for decimals
        flags.erase(std::remove(flags.begin(), flags.end(), '#'), flags.end());
    // For %05ld the flags are 0 and the width is 5, giving %05d; the value 42 prints as 00042.
    std::string spec = "%" + flags;
    if (width >= 0)
        spec += std::to_string(width);
    if (precision >= 0)
        spec += "." + std::to_string(precision);
    char buffer[2 * kPanelTextMax + 64];
    if (conv == 'd' || conv == 'i') {
        spec += 'd';
        std::snprintf(buffer, sizeof buffer, spec.c_str(), int(value));
    } else {
        spec += conv;
        // The value's bits are read as unsigned here, so -1 with %x prints ffffffff.
        std::snprintf(buffer, sizeof buffer, spec.c_str(), unsigned(value));
    }
    out += buffer;
    // Counts from the percent sign through the conversion letter: 5 for %05ld.
    return j + 1 - i;
}

} // namespace

std::string FormatPanelText(const std::string& pattern, int32_t value)
{
    std::string out;
    bool converted = false;
    for (size_t i = 0; i < pattern.size() && out.size() <= kPanelTextMax;) {
        if (pattern[i] != '%') {
            out += pattern[i++];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        // There is one value, so only the first integer conversion is replaced: %d/%d with 5 gives
        // 5/%d.
        if (!converted) {
            if (const size_t used = IntegerConversion(pattern, i, out, value)) {
                converted = true;
                i += used;
                continue;
            }
        }
        // Only the percent sign is copied; what follows it goes through the loop as ordinary text.
        out += pattern[i++];
    }
    if (out.size() > kPanelTextMax) {
        size_t cut = kPanelTextMax;
        // Steps back while the first byte to be dropped is a UTF-8 continuation byte, so a
        // character that straddles the limit is removed whole, not split.
        while (cut > 0 && (uint8_t(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out;
}
