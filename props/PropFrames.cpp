// SMPTE frame-count property.
#include "props/PropFrames.h"

#include "song/MeterKeyMap.h"
#include "song/TempoMap.h"
#include "props/PropDur.h"
#include "props/PropUtil.h"
#include "props/SongTime.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

bool CPropFrames::CopyFrom(const CProperty& other)
{
    if (typeid(other) != typeid(*this))
        return false;
    *this = static_cast<const CPropFrames&>(other);
    return true;
}

bool CPropFrames::SetVariant(const CVariant& in)
{
    CVariant v = in;
    // The limits are inclusive, and a refused number leaves the old value in place.
    if (!v.ChangeType(VT_I4) || v.lVal < m_min || v.lVal > m_max)
        return false;
    m_value = v.lVal;
    return true;
}

// The two ends get 0 to INT32_MAX as their own limits, not the range of this property.
bool CPropFrames::GetRangeProps(CProperty** low, CProperty** high) const
{
    *low = new CPropFrames(m_min, 0, INT32_MAX);
    *high = new CPropFrames(m_max, 0, INT32_MAX);
    return true;
}

bool CPropFrames::IsValidChar(int ch) const
{
    return IsTimeChar(ch);
}

void CPropFrames::Format(std::string& out, CSeq* song) const
{
    CTempoMap* tm = SongTempoMap(song);
    // Without a tempo map, out keeps the text it had.
    if (!tm)
        return;
    int h, m, s, f;
    tm->FramesToHMSF(m_value, h, m, s, f);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u:%02u", unsigned(h), unsigned(m), unsigned(s), unsigned(f));
    out = buf;
}

bool CPropFrames::Parse(const char* text, CSeq* song)
{
    CTempoMap* tm = SongTempoMap(song);
    if (!tm || !text)
        return false;
    const std::string copy(text);
    int h, m, s, f;
    tm->ParseSmpte(copy.c_str(), h, m, s, f);
    // The four fields become one frame count, and that count is what the limits are checked
    // against, not the single fields.
    const int frames = tm->HMSFToFrames(h, m, s, f, false);
    if (frames < m_min || frames > m_max)
        return false;
    m_value = frames;
    return true;
}

void CPropFrames::Step(int key, CSeq* song)
{
    CTempoMap* tm = SongTempoMap(song);
    if (!tm)
        return;
    int h, m, s, f;
    tm->FramesToHMSF(m_value, h, m, s, f);
    switch (key) {
    // Comparing before the increment keeps m_value from overflowing even when m_max is INT32_MAX.
    case '+':
        if (m_value < m_max)
            ++m_value;
        break;
    case '-':
        if (m_value > m_min)
            --m_value;
        break;
    // Seconds are not carried here: at second 59, HMSFToFrames is given 60. Only the upper limit
    // can be passed in this direction.
    case ']': m_value = std::min(tm->HMSFToFrames(h, m, s + 1, f, false), m_max); break;
    // The borrow is done by hand so that no field goes below zero: 01:00:00:05 becomes
    // 00:59:59:05. Within the first second there is nothing to borrow from, and the inner break
    // leaves the value unchanged. The lower limit is applied after the borrow.
    case '[':
        // One second back, keeping the frame number.
        if (s > 0)
            m_value = tm->HMSFToFrames(h, m, s - 1, f, false);
        else if (m > 0)
            m_value = tm->HMSFToFrames(h, m - 1, 59, f, false);
        else if (h > 0)
            m_value = tm->HMSFToFrames(h - 1, 59, 59, f, false);
        else
            break;
        m_value = std::max(m_value, m_min);
        break;
    default: break;
    }
}
