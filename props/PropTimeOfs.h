// A signed time offset in ticks: plain ticks up to one beat, measure:beat:tick beyond.
#pragma once

#include "props/Property.h"

// Holds the offset and its limits in ticks; the song comes in with each call and is not kept.
// Negative offsets are possible as far as min allows. The constructor stores its arguments
// unchecked, and Step needs min not above max for its clamp.
class CPropTimeOfs : public CProperty {
public:
    CPropTimeOfs(int32_t value, int32_t min, int32_t max) : m_value(value), m_min(min), m_max(max) {}

    CProperty* Clone() const override { return new CPropTimeOfs(*this); }
    bool CopyFrom(const CProperty& other) override;
    void GetVariant(CVariant& out) const override { out = CVariant::FromI4(m_value); }
    bool SetVariant(const CVariant& in) override;
    bool IsValidChar(int ch) const override;
    void Format(std::string& out, CSeq* song) const override;
    bool Parse(const char* text, CSeq* song) override;
    void Step(int key, CSeq* song) override;

    int32_t m_value;
    int32_t m_min;
    int32_t m_max;
};
