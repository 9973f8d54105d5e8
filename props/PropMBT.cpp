// Measure:beat:tick property.
#include "props/PropMBT.h"

#include "song/MeterKeyMap.h"
#include "song/TempoMap.h"
#include "props/PropDur.h"
#include "props/PropUtil.h"
#include "props/SongTime.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

// Keeps a song time as ticks and relies on the song's meter/key map for the conversion to and from
// text and for beat steps. Without a map, Format leaves the output string as it was, Parse refuses
// and Step does nothing. FormatRaw and SetVariant deal in plain ticks and need no song.
bool CPropMBT::CopyFrom(const CProperty& other)
{
    if (typeid(other) != typeid(*this))
        return false;
    *this = static_cast<const CPropMBT&>(other);
    return true;
}

bool CPropMBT::SetVariant(const CVariant& in)
{
    CVariant v = in;
    if (!v.ChangeType(VT_I4) || v.lVal < m_min || v.lVal > m_max)
        return false;
    m_value = v.lVal;
    return true;
}

bool CPropMBT::IsValidChar(int ch) const
{
    return IsTimeChar(ch);
}

void CPropMBT::Format(std::string& out, CSeq* song) const
{
    if (CMeterKeyMap* mk = SongMeterKeyMap(song))
        out = mk->FormatMBT(m_value, true);
}

void CPropMBT::FormatRaw(std::string& out, CSeq*) const
{
    out = FormatInt(m_value);
}

bool CPropMBT::Parse(const char* text, CSeq* song)
{
    CMeterKeyMap* mk = SongMeterKeyMap(song);
    if (!mk || !text)
        return false;
    const std::string copy(text);
    const int ticks = mk->MBTToTicks(CMeterKeyMap::ParseMBT(copy.c_str()));
    // The limits apply to the converted tick count, not to the typed fields, and a time outside
    // them leaves m_value alone.
    if (ticks < m_min || ticks > m_max)
        return false;
    m_value = ticks;
    return true;
}

void CPropMBT::Step(int key, CSeq* song)
{
    CMeterKeyMap* mk = SongMeterKeyMap(song);
    if (!mk)
        return;
    // 64 bits let the step pass the 32-bit range before the clamp below brings it back.
    int64_t v = m_value;
    switch (key) {
    case '+': v = v + 1; break;
    case '-': v = v - 1; break;
    // The beat keys move to a beat boundary found by the map, not by a fixed number of ticks, so
    // the distance depends on the position.
    case ']': v = mk->NextBeatStart(m_value); break;
    case '[': v = mk->PrevBeatStart(m_value); break;
    default: return;
    }
    m_value = static_cast<int32_t>(std::clamp<int64_t>(v, m_min, m_max));
}
