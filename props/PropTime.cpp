// Song time property in the program-wide display unit.
#include "props/PropTime.h"

#include "song/MeterKeyMap.h"
#include "song/TempoMap.h"
#include "props/DisplayOptions.h"
#include "props/PropDur.h"
#include "props/PropHMSF.h"
#include "props/PropMBT.h"

#include <memory>
#include "props/PropUtil.h"
#include "props/SongTime.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

// Keeps a song time in ticks and passes display, reading and stepping to a short-lived property of
// the kind that DisplayTimeMBT selects. Parse and Step give that temporary the value and limits,
// let it work, and fetch the ticks back through its variant. SetVariant and FormatRaw bypass it
// and use ticks in either display unit.
bool CPropTime::CopyFrom(const CProperty& other)
{
    if (typeid(other) != typeid(*this))
        return false;
    *this = static_cast<const CPropTime&>(other);
    return true;
}

bool CPropTime::SetVariant(const CVariant& in)
{
    CVariant v = in;
    if (!v.ChangeType(VT_I4) || v.lVal < m_min || v.lVal > m_max)
        return false;
    m_value = v.lVal;
    return true;
}

namespace {
// The kind that does the work in the current display unit.
std::unique_ptr<CProperty> Temp(int32_t value, int32_t min, int32_t max)
{
    // The unit is looked up on every call, so a switch changes the text at the next Format while
    // m_value stays the same.
    if (DisplayTimeMBT)
        return std::make_unique<CPropMBT>(value, min, max);
    return std::make_unique<CPropHMSF>(value, min, max);
}
// Both kinds hand out their value through GetVariant, so the caller need not know which one it
// has.
int32_t Ticks(const CProperty& p)
{
    CVariant v;
    p.GetVariant(v);
    return v.lVal;
}
}  // namespace

bool CPropTime::IsValidChar(int ch) const
{
    return IsTimeChar(ch);
}

void CPropTime::Format(std::string& out, CSeq* song) const
{
    // Showing a time is not bound by m_min and m_max, so the temporary gets a wide range in their
    // place.
    Temp(m_value, 0, INT32_MAX)->Format(out, song);
}

void CPropTime::FormatRaw(std::string& out, CSeq*) const
{
    out = FormatInt(m_value);
}

bool CPropTime::Parse(const char* text, CSeq* song)
{
    auto t = Temp(m_value, m_min, m_max);
    // If the temporary refuses the text, its value is dropped and m_value stays.
    if (!t->Parse(text, song))
        return false;
    m_value = Ticks(*t);
    return true;
}

void CPropTime::Step(int key, CSeq* song)
{
    // The real limits go in here because the temporary has to keep its step within them.
    auto t = Temp(m_value, m_min, m_max);
    t->Step(key, song);
    m_value = Ticks(*t);
}
