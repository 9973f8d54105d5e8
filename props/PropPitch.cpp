// Pitch property.
#include "props/PropPitch.h"

#include "instruments/PitchStr.h"
#include "props/PropUtil.h"

#include <cctype>
#include <cstring>
#include <typeinfo>

// Keeps a pitch and its spelling in one integer and leaves the naming to the shared CPitchStr
// object. Parse fills both parts, and Format hands both back together with the key signature.
// SetVariant takes a bare pitch from 0 to 127, which sets the spelling bits to zero.
bool CPropPitch::CopyFrom(const CProperty& other)
{
    if (typeid(other) != typeid(*this))
        return false;
    *this = static_cast<const CPropPitch&>(other);
    return true;
}

bool CPropPitch::SetVariant(const CVariant& in)
{
    CVariant v = in;
    if (!v.ChangeType(VT_I4) || v.lVal < 0 || v.lVal > 127)
        return false;
    m_value = v.lVal;
    return true;
}

bool CPropPitch::IsValidChar(int ch) const
{
    // tolower is only defined for unsigned char values and EOF, so other codes skip it.
    const int c = (ch >= 0 && ch < 128) ? std::tolower(ch) : ch;
    // The test for 0 is needed because strchr also finds the terminating null of its string.
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'g') || (c != 0 && std::strchr("-+\"b #x?", c) != nullptr);
}

void CPropPitch::Format(std::string& out, CSeq*) const
{
    char buf[CPitchStr::TextSize] = {};
    GetPitchStr().PitchToString(Pitch(), m_keySig, buf, static_cast<CPitchStr::EnharmonicSpelling>(Spelling() & 3));
    out = buf;
}

bool CPropPitch::Parse(const char* text, CSeq*)
{
    if (!text)
        return false;
    CPitchStr::EnharmonicSpelling spelling = CPitchStr::spellByKey;
    const int pitch = GetPitchStr().StringToPitch(text, true, m_keySig, &spelling);
    if (pitch < 0)
        return false;
    // The spelling goes above the low eight bits: pitch 61 with spelling 2 is stored as 573, from
    // which Pitch() and Spelling() get 61 and 2 again.
    m_value = pitch + static_cast<int>(spelling) * 256;
    return true;
}

void CPropPitch::Step(int key, CSeq*)
{
    const int p = Pitch();
    switch (key) {
    // Steps start from the bare pitch, so a successful one clears the spelling bits. A step that
    // would pass the end is dropped, not clamped: ']' leaves 120 where it is.
    case '+': if (p <= 126) m_value = p + 1; break;
    case '-': if (p >= 1) m_value = p - 1; break;
    case ']': if (p <= 115) m_value = p + 12; break;
    case '[': if (p >= 12) m_value = p - 12; break;
    default: break;
    }
}

void CPropPitch::FormatRaw(std::string& out, CSeq*) const
{
    out = FormatInt(m_value);
}
