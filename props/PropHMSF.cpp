// SMPTE time property over song ticks.
#include "props/PropHMSF.h"

#include "song/MeterKeyMap.h"
#include "song/TempoMap.h"
#include "props/PropDur.h"
#include "props/PropUtil.h"
#include "props/SongTime.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

bool CPropHMSF::CopyFrom(const CProperty& other)
{
    if (typeid(other) != typeid(*this))
        return false;
    *this = static_cast<const CPropHMSF&>(other);
    return true;
}

bool CPropHMSF::SetVariant(const CVariant& in)
{
    CVariant v = in;
    // The limits are in ticks, like the value, not in frames.
    if (!v.ChangeType(VT_I4) || v.lVal < m_min || v.lVal > m_max)
        return false;
    m_value = v.lVal;
    return true;
}

bool CPropHMSF::IsValidChar(int ch) const
{
    return IsTimeChar(ch);
}

// Only the display goes through the tempo map, so the same tick can show another time once the
// tempo differs.
void CPropHMSF::Format(std::string& out, CSeq* song) const
{
    if (CTempoMap* tm = SongTempoMap(song))
        out = tm->FormatSmpte(m_value);
}

// The bare tick number, which needs no song.
void CPropHMSF::FormatRaw(std::string& out, CSeq*) const
{
    out = FormatInt(m_value);
}

bool CPropHMSF::Parse(const char* text, CSeq* song)
{
    CTempoMap* tm = SongTempoMap(song);
    CMeterKeyMap* mk = SongMeterKeyMap(song);
    // Both maps are needed: the tempo map turns the SMPTE text into measure, beat and tick, and
    // the meter map turns those into ticks.
    if (!tm || !mk || !text)
        return false;
    const std::string copy(text);
    int m = 1, b = 1, t = 0;
    if (!tm->ParseSmpteToMBT(copy.c_str(), m, b, t))
        return false;
    const int ticks = mk->MBTToTicks(m, b, t);
    if (ticks < m_min || ticks > m_max)
        return false;
    m_value = ticks;
    return true;
}

void CPropHMSF::Step(int key, CSeq* song)
{
    CTempoMap* tm = SongTempoMap(song);
    if (!tm)
        return;
    // Steps are made in frames and converted back to the nearest tick, so a value lying between
    // two frames does not keep its distance from them.
    const int f = tm->TicksToFrames(m_value);
    auto tickOf = [tm](int frames) { return tm->FramesToTicks(frames, CTempoMap::roundNearest); };
    int h, m, s, fr;
    tm->FramesToHMSF(f, h, m, s, fr);
    switch (key) {
    case '+': m_value = std::min(tickOf(f + 1), m_max); break;
    case '-':
        // Stepping back ends at the SMPTE offset: with an offset of 100 frames, frame 101 goes to
        // 100 and frame 100 stays.
        if (f > tm->GetSmpteOffset())
            m_value = std::max(tickOf(f - 1), m_min);
        break;
    // Unlike in CPropFrames, a step by seconds sets the frame field to 0: from 00:00:05:12, ']'
    // aims at 00:00:06:00 and '[' at 00:00:04:00.
    case ']': m_value = std::min(tickOf(tm->HMSFToFrames(h, m, s + 1, 0, true)), m_max); break;
    case '[': {
        // Stays 0 when hours, minutes and seconds are all zero, so '[' then goes to tick 0, or to
        // m_min if that is higher.
        int t = 0;
        if (s > 0)
            t = tickOf(tm->HMSFToFrames(h, m, s - 1, 0, true));
        else if (m > 0)
            t = tickOf(tm->HMSFToFrames(h, m - 1, 59, 0, true));
        else if (h > 0)
            t = tickOf(tm->HMSFToFrames(h - 1, 59, 59, 0, true));
        m_value = std::max(t, m_min);
        break;
    }
    default: break;
    }
}
