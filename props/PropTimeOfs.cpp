// Time offset property.
#include "props/PropTimeOfs.h"

#include "song/MeterKeyMap.h"
#include "song/TempoMap.h"
#include "props/PropDur.h"
#include "props/PropUtil.h"
#include "props/SongTime.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

// Keeps an offset in ticks and uses two notations for it: signed ticks for small or negative
// values, the song's measure:beat:tick for larger ones. The sign is what tells them apart when
// Parse reads a text. Format and Step need the song's map and leave their target unchanged without
// it, while Parse refuses. SetVariant takes ticks directly.
bool CPropTimeOfs::CopyFrom(const CProperty& other)
{
    if (typeid(other) != typeid(*this))
        return false;
    *this = static_cast<const CPropTimeOfs&>(other);
    return true;
}

bool CPropTimeOfs::SetVariant(const CVariant& in)
{
    CVariant v = in;
    if (!v.ChangeType(VT_I4) || v.lVal < m_min || v.lVal > m_max)
        return false;
    m_value = v.lVal;
    return true;
}

bool CPropTimeOfs::IsValidChar(int ch) const
{
    return IsTimeChar(ch) || ch == '-' || ch == '+';
}

void CPropTimeOfs::Format(std::string& out, CSeq* song) const
{
    const int t = SongTimebase(song);
    CMeterKeyMap* mk = SongMeterKeyMap(song);
    // The timebase marks the change of notation, so it must be positive, and the map is needed
    // beyond it.
    if (t <= 0 || !mk)
        return;
    if (m_value <= 0)
        out = FormatInt(m_value);
    else if (m_value <= t)
        out = "+" + FormatInt(m_value);
    else
        out = mk->FormatMBT(m_value, true);
}

bool CPropTimeOfs::Parse(const char* text, CSeq* song)
{
    CMeterKeyMap* mk = SongMeterKeyMap(song);
    if (!mk || !text)
        return false;
    const std::string copy(text);
    int64_t v;
    // A sign anywhere in the text selects plain ticks.
    if (copy.find_first_of("-+") != std::string::npos)
        v = AtoI(copy);
    else
        v = mk->MBTToTicks(CMeterKeyMap::ParseMBT(copy.c_str()));
    if (v < m_min || v > m_max)
        return false;
    m_value = static_cast<int32_t>(v);
    return true;
}

void CPropTimeOfs::Step(int key, CSeq* song)
{
    CMeterKeyMap* mk = SongMeterKeyMap(song);
    if (!mk)
        return;
    int64_t v = m_value;
    switch (key) {
    case '+':
        if (m_value < m_max)
            ++v;
        break;
    case '-':
        if (m_value > m_min)
            --v;
        break;
    case ']':
        // Ten ticks at a time within the song's first beat, beat by beat beyond.
        v = (v + 10 < mk->MBTToTicks(1, 2, 0)) ? v + 10 : mk->NextBeatStart(m_value);
        break;
    case '[':
        // Downward the ten-tick steps last until 1:3:0, one beat further than upward.
        v = (v < mk->MBTToTicks(1, 3, 0)) ? v - 10 : mk->PrevBeatStart(m_value);
        break;
    default: return;
    }
    // Ten-tick and beat steps do not test the limits themselves, so this clamp keeps them in
    // range.
    m_value = static_cast<int32_t>(std::clamp<int64_t>(v, m_min, m_max));
}
