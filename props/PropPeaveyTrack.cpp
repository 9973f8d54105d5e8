// Control-surface track group property.
#include "props/PropPeaveyTrack.h"

#include "props/PropUtil.h"

#include <typeinfo>

// Stores only the first track of a group and derives the last one when showing it. Parse and
// SetVariant refuse a first track outside the limits, while Step stops at them.
bool CPropPeaveyTrack::CopyFrom(const CProperty& other)
{
    if (typeid(other) != typeid(*this))
        return false;
    *this = static_cast<const CPropPeaveyTrack&>(other);
    return true;
}

bool CPropPeaveyTrack::SetVariant(const CVariant& in)
{
    CVariant v = in;
    if (!v.ChangeType(VT_I4) || v.lVal < m_min || v.lVal > m_max)
        return false;
    m_value = v.lVal;
    return true;
}

bool CPropPeaveyTrack::IsValidChar(int ch) const
{
    return IsAsciiDigit(ch);
}

void CPropPeaveyTrack::Format(std::string& out, CSeq*) const
{
    // The sum is formed in 64 bits because adding 7 to a value near INT32_MAX would overflow in
    // 32.
    out = FormatInt(m_value) + " - " + FormatInt(static_cast<int32_t>(int64_t(m_value) + 7));
}

bool CPropPeaveyTrack::Parse(const char* text, CSeq*)
{
    // AtoI stops at the blank, so the displayed "9 - 16" reads back as 9.
    const int32_t v = AtoI(text);
    if (v < m_min || v > m_max)
        return false;
    m_value = v;
    return true;
}

void CPropPeaveyTrack::Step(int key, CSeq*)
{
    // The large step is a whole group: from 9 to 17, if the limits allow.
    m_value = StepClamped(m_value, key, 1, 8, m_min, m_max);
}
