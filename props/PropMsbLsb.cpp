// msb:lsb property.
#include "props/PropMsbLsb.h"

#include "props/PropUtil.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

// Packs two 7-bit halves into one number up to 16383 and shows them with a colon between. The
// value -1 stands apart as "none" and is accepted only if m_min lets it through. Parse stores
// nothing unless both halves fit or the text means none.
bool CPropMsbLsb::CopyFrom(const CProperty& other)
{
    if (typeid(other) != typeid(*this))
        return false;
    *this = static_cast<const CPropMsbLsb&>(other);
    return true;
}

bool CPropMsbLsb::SetVariant(const CVariant& in)
{
    CVariant v = in;
    if (!v.ChangeType(VT_I4) || v.lVal < m_min || v.lVal > 16383)
        return false;
    m_value = v.lVal;
    return true;
}

bool CPropMsbLsb::IsValidChar(int ch) const
{
    return IsAsciiDigit(ch) || ch == ':';
}

void CPropMsbLsb::Format(std::string& out, CSeq*) const
{
    // -1 has to be caught first, because the division would turn it into 0 and -1. As an ordinary
    // case, 300 gives 2:44.
    out = m_value == -1 ? "-1" : FormatInt(m_value / 128) + ":" + FormatInt(m_value % 128);
}

bool CPropMsbLsb::Parse(const char* text, CSeq*)
{
    if (!text)
        return false;
    const std::string s(text);
    // A blank separates the halves as well as a colon does.
    const size_t sep = s.find_first_of(": ");
    const bool hasSep = sep != std::string::npos;
    // A number without a separator is the low half alone: "5" means 0:5, and "300" is refused
    // rather than split into 2:44.
    const int32_t msb = hasSep ? AtoI(s.substr(0, sep)) : 0;
    const int32_t lsb = hasSep ? AtoI(s.substr(sep + 1)) : AtoI(s);
    if (msb >= 0 && msb <= 127 && lsb >= 0 && lsb <= 127) {
        m_value = msb * 128 + lsb;
        return true;
    }
    // None may be typed as "-1", "-1:" or "-1:-1"; the empty half of "-1:" reads as 0.
    const bool none = hasSep ? (msb == -1 && (lsb == 0 || lsb == -1)) : lsb == -1;
    if (m_min == -1 && none) {
        m_value = -1;
        return true;
    }
    return false;
}

void CPropMsbLsb::Step(int key, CSeq*)
{
    switch (key) {
    case '+': m_value = std::min(m_value + 1, 16383); break;
    // Adding 128 raises the high half by one and keeps the low half: 2:44 becomes 3:44. Near the
    // top the result stops at 127:127.
    case ']': m_value = std::min(m_value + 128, 16383); break;
    case '-': m_value = std::max(m_value - 1, m_min); break;
    case '[': m_value = std::max(m_value - 128, m_min); break;
    default: break;
    }
}
