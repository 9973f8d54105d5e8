// 16-bit unsigned property.
#include "props/PropWord.h"

#include "props/PropUtil.h"

#include <typeinfo>

bool CPropWord::CopyFrom(const CProperty& other)
{
    // Only the very same class passes: a class derived from CPropWord is refused too, so the cast
    // below is valid and no extra fields are cut off.
    if (typeid(other) != typeid(*this))
        return false;
    *this = static_cast<const CPropWord&>(other);
    return true;
}

// Both pointers must be non-null here. The bounds get the full 0 to 65535 as their own range, not
// m_min to m_max.
bool CPropWord::GetRangeProps(CProperty** low, CProperty** high) const
{
    *low = new CPropWord(m_min, 0, 65535);
    *high = new CPropWord(m_max, 0, 65535);
    return true;
}

bool CPropWord::SetVariant(const CVariant& in)
{
    // ChangeType works in place, so a copy is converted. The range is checked on the 32-bit value:
    // 65537 would narrow to 1.
    CVariant v = in;
    if (!v.ChangeType(VT_I4) || v.lVal < m_min || v.lVal > m_max)
        return false;
    m_value = static_cast<uint16_t>(v.lVal);
    return true;
}

bool CPropWord::IsValidChar(int ch) const
{
    return IsAsciiDigit(ch) || ch == '-' || ch == '+';
}

void CPropWord::Format(std::string& out, CSeq*) const
{
    out = FormatInt(m_value);
}

bool CPropWord::Parse(const char* text, CSeq*)
{
    // Compared before narrowing, so that -1 is refused rather than read as 65535.
    const int32_t v = AtoI(text);
    if (v < m_min || v > m_max)
        return false;
    m_value = static_cast<uint16_t>(v);
    return true;
}

void CPropWord::Step(int key, CSeq*)
{
    m_value = static_cast<uint16_t>(StepClamped(m_value, key, 1, 10, m_min, m_max));
}
