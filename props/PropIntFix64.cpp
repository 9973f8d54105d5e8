// Fixed-point property with six fraction bits.
#include "props/PropIntFix64.h"

#include "props/PropUtil.h"

#include <cstdio>
#include <typeinfo>

// Keeps a number in 64ths and shows it as a decimal with two places. Format and Parse both round
// to the nearest step, and since hundredths are finer than 64ths, a value from 0 to 255 comes back
// unchanged from its own text. Parse and SetVariant check the limits before they store, and
// SetVariant takes raw 64ths.
bool CPropIntFix64::CopyFrom(const CProperty& other)
{
    if (typeid(other) != typeid(*this))
        return false;
    *this = static_cast<const CPropIntFix64&>(other);
    return true;
}

bool CPropIntFix64::SetVariant(const CVariant& in)
{
    CVariant v = in;
    if (!v.ChangeType(VT_I4) || v.lVal < m_min || v.lVal > m_max)
        return false;
    m_value = v.lVal;
    return true;
}

bool CPropIntFix64::IsValidChar(int ch) const
{
    return IsAsciiDigit(ch) || ch == '-' || ch == '+' || ch == '.';
}

void CPropIntFix64::Format(std::string& out, CSeq*) const
{
    const uint32_t u = static_cast<uint32_t>(m_value);
    char buf[32];
    // Adding 32 before dividing by 64 rounds to the nearest hundredth: 95 is 1 and 31/64, (3100 +
    // 32) / 64 = 48, shown as 1.48. The largest fraction, 63, gives 98, so rounding never has to
    // carry into the whole part.
    std::snprintf(buf, sizeof buf, "%u.%02u", (u / 64) % 4, ((u % 64) * 100 + 32) / 64);
    out = buf;
}

bool CPropIntFix64::Parse(const char* text, CSeq*)
{
    if (!text)
        return false;
    const std::string s = std::string(text).substr(0, 63);
    // The whole part is one digit (the text form carries two integer bits).
    int64_t whole;
    if (!s.empty() && IsAsciiDigit(s[0]))
        whole = s[0] - '0';
    else if (!s.empty() && s[0] == '.')
        whole = 0;
    else
        return false;
    const size_t dot = s.find('.');
    int64_t frac = 0;
    if (dot != std::string::npos) {
        const std::string f = s.substr(dot + 1);
        // A lone decimal counts tenths; of longer fractions only the first two digits are used.
        frac = f.size() == 1 ? int64_t(AtoI(f)) * 10 : AtoI(f.substr(0, 2));
    }
    // The 50 rounds to the nearest 64th: "1.48" gives 64 + (3072 + 50) / 100 = 95.
    const int64_t v = whole * 64 + (frac * 64 + 50) / 100;
    if (v < m_min || v > m_max)
        return false;
    m_value = static_cast<int32_t>(v);
    return true;
}

void CPropIntFix64::Step(int key, CSeq*)
{
    m_value = StepClamped(m_value, key, 1, 10, m_min, m_max);
}
