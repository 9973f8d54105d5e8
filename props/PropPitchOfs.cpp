// Semitone offset property.
#include "props/PropPitchOfs.h"

#include "props/PropUtil.h"

#include <typeinfo>

// Keeps a signed number of semitones within limits given to each object. Text, variants and steps
// all work on that plain number, without a song. Parse and SetVariant refuse what is out of range,
// and Step clamps it.
bool CPropPitchOfs::CopyFrom(const CProperty& other)
{
    if (typeid(other) != typeid(*this))
        return false;
    *this = static_cast<const CPropPitchOfs&>(other);
    return true;
}

// Makes two new properties that hold the limits as their values, each with the range -127 to 127.
// The object keeps no pointer to them, so the caller has to delete both.
bool CPropPitchOfs::GetRangeProps(CProperty** low, CProperty** high) const
{
    *low = new CPropPitchOfs(m_min, -127, 127);
    *high = new CPropPitchOfs(m_max, -127, 127);
    return true;
}

bool CPropPitchOfs::SetVariant(const CVariant& in)
{
    CVariant v = in;
    if (!v.ChangeType(VT_I4) || v.lVal < m_min || v.lVal > m_max)
        return false;
    m_value = v.lVal;
    return true;
}

bool CPropPitchOfs::IsValidChar(int ch) const
{
    return IsAsciiDigit(ch) || ch == '-' || ch == '+';
}

void CPropPitchOfs::Format(std::string& out, CSeq*) const
{
    out = FormatInt(m_value);
}

bool CPropPitchOfs::Parse(const char* text, CSeq*)
{
    // Text without digits, or a null pointer, reads as 0 and passes if the limits include 0.
    const int32_t v = AtoI(text);
    if (v < m_min || v > m_max)
        return false;
    m_value = v;
    return true;
}

void CPropPitchOfs::Step(int key, CSeq*)
{
    // The large step is 12 semitones, an octave.
    m_value = StepClamped(m_value, key, 1, 12, m_min, m_max);
}
