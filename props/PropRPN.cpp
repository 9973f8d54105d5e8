// RPN number property: the work is done by a temporary of the kind the display option chooses.
#include "props/PropRPN.h"

#include "props/DisplayOptions.h"
#include "props/PropInt.h"
#include "props/PropMsbLsb.h"
#include "props/PropUtil.h"

#include <memory>
#include <typeinfo>

namespace {
// Builds the worker afresh for each call, so a change of RPN_MSB_LSB takes effect at the next one.
// Both kinds get the same value and minimum and the 14-bit maximum 16383.
std::unique_ptr<CProperty> Temp(int32_t value, int32_t min)
{
    if (RPN_MSB_LSB)
        return std::make_unique<CPropMsbLsb>(value, min);
    return std::make_unique<CPropInt>(value, min, 16383);
}
// Reads the number back without knowing which kind holds it; this relies on GetVariant delivering
// a 32-bit integer in lVal.
int32_t ValueOf(const CProperty& p)
{
    CVariant v;
    p.GetVariant(v);
    return v.lVal;
}
}  // namespace

bool CPropRPN::CopyFrom(const CProperty& other)
{
    if (typeid(other) != typeid(*this))
        return false;
    *this = static_cast<const CPropRPN&>(other);
    return true;
}

bool CPropRPN::SetVariant(const CVariant& in)
{
    CVariant v = in;
    if (!v.ChangeType(VT_I4) || v.lVal < m_min || v.lVal > 16383)
        return false;
    m_value = v.lVal;
    return true;
}

bool CPropRPN::IsValidChar(int ch) const
{
    // Covers the characters of both display forms, whichever is active.
    return IsAsciiDigit(ch) || ch == '-' || ch == ':';
}

void CPropRPN::Format(std::string& out, CSeq* song) const
{
    Temp(m_value, m_min)->Format(out, song);
}

bool CPropRPN::Parse(const char* text, CSeq* song)
{
    auto t = Temp(m_value, m_min);
    // The temporary takes the new number, so a refused text never touches m_value.
    if (!t->Parse(text, song))
        return false;
    m_value = ValueOf(*t);
    return true;
}

void CPropRPN::Step(int key, CSeq* song)
{
    // The temporary starts from the current value because the step is relative to it; its kind
    // also decides how far the large step goes.
    auto t = Temp(m_value, m_min);
    t->Step(key, song);
    m_value = ValueOf(*t);
}
