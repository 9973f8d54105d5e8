// Boolean property.
#include "props/PropBool.h"

#include <cstring>
#include <typeinfo>

bool CPropBool::CopyFrom(const CProperty& other)
{
    // The exact dynamic types must match, which is what makes the unchecked static_cast below
    // valid.
    if (typeid(other) != typeid(*this))
        return false;
    *this = static_cast<const CPropBool&>(other);
    return true;
}

// Both ends are new objects to which this one keeps no pointer.
bool CPropBool::GetRangeProps(CProperty** low, CProperty** high) const
{
    *low = new CPropBool(0);
    *high = new CPropBool(1);
    return true;
}

bool CPropBool::SetVariant(const CVariant& in)
{
    // ChangeType converts in place, so it works on a copy of the const argument.
    CVariant v = in;
    if (!v.ChangeType(VT_BOOL))
        return false;
    m_value = v.boolVal ? 1 : 0;
    return true;
}

void CPropBool::Format(std::string& out, CSeq*) const
{
    out = m_value != 0 ? "1" : "0";
}

bool CPropBool::Parse(const char* text, CSeq*)
{
    if (!text)
        return false;
    // The whole text is compared, so "01" or "1 " fails and the old value stays.
    if (std::strcmp(text, "1") == 0)
        m_value = 1;
    else if (std::strcmp(text, "0") == 0)
        m_value = 0;
    else
        return false;
    return true;
}

void CPropBool::Step(int key, CSeq*)
{
    // The keys set a state and do not toggle: '+' on a 1 leaves 1.
    if (key == '+' || key == ']')
        m_value = 1;
    else if (key == '-' || key == '[')
        m_value = 0;
}
