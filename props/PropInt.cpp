// Integer property.
#include "props/PropInt.h"

#include "props/PropUtil.h"

#include <typeinfo>

bool CPropInt::CopyFrom(const CProperty& other)
{
    if (typeid(other) != typeid(*this))
        return false;
    *this = static_cast<const CPropInt&>(other);
    return true;
}

// For a range of 0 to 127 the new objects hold 0 and 127, and each accepts any int32_t itself.
bool CPropInt::GetRangeProps(CProperty** low, CProperty** high) const
{
    *low = new CPropInt(m_min, INT32_MIN, INT32_MAX);
    *high = new CPropInt(m_max, INT32_MIN, INT32_MAX);
    return true;
}

bool CPropInt::SetVariant(const CVariant& in)
{
    CVariant v = in;
    // A number outside the limits is refused, not moved to the nearest one.
    if (!v.ChangeType(VT_I4) || v.lVal < m_min || v.lVal > m_max)
        return false;
    m_value = v.lVal;
    return true;
}

bool CPropInt::IsValidChar(int ch) const
{
    // Each character is judged alone, so a sign passes at any position; the text as a whole is
    // left to Parse.
    return IsAsciiDigit(ch) || ch == '-' || ch == '+';
}

void CPropInt::Format(std::string& out, CSeq*) const
{
    out = FormatInt(m_value);
}

bool CPropInt::Parse(const char* text, CSeq*)
{
    const int32_t v = AtoI(text);
    if (v < m_min || v > m_max)
        return false;
    m_value = v;
    return true;
}

void CPropInt::Step(int key, CSeq*)
{
    // The steps are 1 and 10, within this property's own limits.
    m_value = StepClamped(m_value, key, 1, 10, m_min, m_max);
}
