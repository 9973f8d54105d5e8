// Duration property.
#include "props/PropDur.h"

#include "props/PropUtil.h"
#include "props/SongTime.h"

#include <cstdio>
#include <cstring>
#include <typeinfo>

// Also the character filter of CPropFrames and CPropHMSF.
bool IsTimeChar(int ch)
{
    return IsAsciiDigit(ch) || ch == ':' || ch == ' ' || ch == '|' || ch == '.';
}

bool CPropDur::CopyFrom(const CProperty& other)
{
    if (typeid(other) != typeid(*this))
        return false;
    *this = static_cast<const CPropDur&>(other);
    return true;
}

bool CPropDur::SetVariant(const CVariant& in)
{
    CVariant v = in;
    // Checked while still 32 bits wide: 65536 cast to uint16_t would turn into 0.
    if (!v.ChangeType(VT_I4) || v.lVal < 0 || v.lVal > 65535)
        return false;
    m_value = static_cast<uint16_t>(v.lVal);
    return true;
}

bool CPropDur::IsValidChar(int ch) const
{
    return IsTimeChar(ch);
}

void CPropDur::Format(std::string& out, CSeq* song) const
{
    const int t = SongTimebase(song);
    // Without a usable timebase, out keeps the text it had.
    if (t <= 0)
        return;
    char buf[32];
    // At 480 ticks per beat, 479 shows as "479", 480 as "1:000" and 1000 as "2:040".
    if (m_value < t)
        std::snprintf(buf, sizeof buf, "%u", unsigned(m_value));
    else
        std::snprintf(buf, sizeof buf, "%u:%03u", unsigned(m_value / t), unsigned(m_value % t));
    out = buf;
}

bool CPropDur::Parse(const char* text, CSeq* song)
{
    const int t = SongTimebase(song);
    if (t <= 0 || !text)
        return false;
    const std::string s(text);
    const size_t sep = s.find_first_of(":|. ");
    // 64 bits wide, so beats times timebase cannot overflow before the range check. At 480 ticks
    // per beat, "2:040" gives 2 * 480 + 40 = 1000. The tick part may exceed a beat: "1:500" gives
    // 980.
    int64_t v;
    if (sep != std::string::npos)
        v = int64_t(AtoI(s.substr(0, sep))) * t + AtoI(s.substr(sep + 1));
    else
        v = AtoI(s);
    if (v < 0 || v > 65535)
        return false;
    m_value = static_cast<uint16_t>(v);
    return true;
}

void CPropDur::Step(int key, CSeq* song)
{
    const int t = SongTimebase(song);
    if (t <= 0)
        return;
    // The limits passed are those of the 16-bit field, and the steps are one tick and one beat.
    m_value = static_cast<uint16_t>(StepClamped(m_value, key, 1, t, 0, 65535));
}
