// Texts and look-ups of the generated lists; numbers are read the way the C library reads them.
#include "instruments/GeneratedNameList.h"

#include "instruments/PitchStr.h"

#include <climits>
#include <cstdio>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads a signed decimal number as atoi does: leading white space, an optional sign, digits.
// end is where reading stopped; it stays at the start when there are no digits. Saturates.
long long ReadNumber(std::string_view text, size_t& end)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    size_t digits = i;
    long long v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (v < LLONG_MAX / 100)
            v = v * 10 + (text[i] - '0');
        ++i;
    }
    end = (i == digits) ? 0 : i;
    return negative ? -v : v;
}

const char* Decimal(char* buffer, size_t size, int n)
{
    std::snprintf(buffer, size, "%d", n);
    return buffer;
}

} // namespace

const char* CDiatonicNoteNames::LookupItem(int n) const
{
    thread_local char text[CPitchStr::TextSize];
    IDiatonicString* diatonic = GetDiatonicString();
    if (!diatonic)
        return "";
    diatonic->Convert(n, IDiatonicString::spellByKey, 0, text);
    return text;
}

bool CNumericNames0to127::FindItem(std::string_view text, int& n) const
{
    size_t end;
    long long v = ReadNumber(text, end);
    if (v < 0 || v > 127)
        return false;
    n = static_cast<int>(v);
    return true;
}

const char* CNumericNames0to127::LookupItem(int n) const
{
    thread_local char text[16];
    return Decimal(text, sizeof text, n);
}

bool CNumericNames1to128::FindItem(std::string_view text, int& n) const
{
    size_t end;
    long long v = ReadNumber(text, end);
    if (v < 1 || v > 128)
        return false;
    n = static_cast<int>(v - 1);
    return true;
}

const char* CNumericNames1to128::LookupItem(int n) const
{
    thread_local char text[16];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(n) + 1);
    return text;
}

bool CNumericNames0to16383::FindItem(std::string_view text, int& n) const
{
    size_t end;
    long long v = ReadNumber(text, end);
    // The number must stand alone or be followed by a blank ("12 x" is 12, "12x" nothing).
    if (end < text.size() && text[end] != ' ')
        return false;
    if (v < 0 || v > 16383)
        return false;
    n = static_cast<int>(v);
    return true;
}

const char* CNumericNames0to16383::LookupItem(int n) const
{
    thread_local char text[16];
    return Decimal(text, sizeof text, n);
}
