// Fixed-point property in hundredths.
#include "props/PropIntFix100.h"

#include "props/PropUtil.h"

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

// Keeps a whole number of hundredths within m_min and m_max and turns it to and from decimal text.
// Parse and SetVariant test a new number against the limits before storing it, so a refused input
// leaves the old value. SetVariant takes raw hundredths, not the decimal number: 250 means 2.50.
// CopyFrom takes the limits along with the value, and only from an object of exactly the same
// class.
bool CPropIntFix100::CopyFrom(const CProperty& other)
{
    if (typeid(other) != typeid(*this))
        return false;
    *this = static_cast<const CPropIntFix100&>(other);
    return true;
}

bool CPropIntFix100::SetVariant(const CVariant& in)
{
    CVariant v = in;
    if (!v.ChangeType(VT_I4) || v.lVal < m_min || v.lVal > m_max)
        return false;
    m_value = v.lVal;
    return true;
}

bool CPropIntFix100::IsValidChar(int ch) const
{
    return IsAsciiDigit(ch) || ch == '-' || ch == '+' || ch == '.';
}

void CPropIntFix100::Format(std::string& out, CSeq*) const
{
    // Division truncates toward zero, so the sign stays with q and r must be made positive: -1234
    // gives -12 and 34, shown as -12.34.
    const int q = m_value / 100;
    const int r = std::abs(m_value % 100);
    char buf[32];
    // -50 has a whole part of 0, which carries no sign of its own.
    std::snprintf(buf, sizeof buf, (m_value < 0 && q == 0) ? "-%d.%02d" : "%d.%02d", q, r);
    out = buf;
}

bool CPropIntFix100::Parse(const char* text, CSeq*)
{
    if (!text)
        return false;
    const std::string s = std::string(text).substr(0, 63);
    const size_t dot = s.find('.');
    const std::string whole = s.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : s.substr(dot + 1, 2);
    int64_t f = 0;
    // A single decimal counts tenths: "1.5" gives 50 hundredths, while "1.05" gives 5.
    if (frac.size() == 1)
        f = int64_t(AtoI(frac)) * 10;
    else if (frac.size() == 2)
        f = AtoI(frac);
    const int64_t w = AtoI(whole);
    // The sign is read from the text when the whole part is 0, because AtoI("-0") loses it.
    // "-0.50" thus gives w = 0, f = 50 and the value -50.
    const bool negative = w < 0 || (w == 0 && !s.empty() && s[0] == '-');
    const int64_t v = w * 100 + (negative ? -f : f);
    if (v < m_min || v > m_max)
        return false;
    m_value = static_cast<int32_t>(v);
    return true;
}

void CPropIntFix100::Step(int key, CSeq*)
{
    m_value = StepClamped(m_value, key, 100, 1000, m_min, m_max);
}
