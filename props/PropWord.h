// An unsigned 16-bit number within a range.
#pragma once

#include "props/Property.h"

// Value and bounds are plain 16-bit fields. SetVariant and Parse compare in 32 bits before they
// narrow into m_value.
class CPropWord : public CProperty {
public:
    // The value is stored as given, without a check against min and max.
    CPropWord(uint16_t value, uint16_t min, uint16_t max) : m_value(value), m_min(min), m_max(max) {}

    CProperty* Clone() const override { return new CPropWord(*this); }
    bool CopyFrom(const CProperty& other) override;
    bool GetRangeProps(CProperty** low, CProperty** high) const override;
    // Every 16-bit value fits a signed 32-bit one, so 65535 stays positive.
    void GetVariant(CVariant& out) const override { out = CVariant::FromI4(m_value); }
    bool SetVariant(const CVariant& in) override;
    bool IsValidChar(int ch) const override;
    void Format(std::string& out, CSeq* song) const override;
    bool Parse(const char* text, CSeq* song) override;
    void Step(int key, CSeq* song) override;

    uint16_t m_value;
    uint16_t m_min;
    uint16_t m_max;
};
