// A signed 32-bit number within a range.
#pragma once

#include "props/Property.h"

#include <climits>

// Holds a number with inclusive limits. SetVariant and Parse refuse what lies outside them, but
// the constructor and the public fields check nothing, so a value can start out of range.
class CPropInt : public CProperty {
public:
    CPropInt() : CPropInt(0, INT32_MIN, INT32_MAX) {}
    CPropInt(int32_t value, int32_t min, int32_t max) : m_value(value), m_min(min), m_max(max) {}

    void GetRange(int32_t& min, int32_t& max) const { min = m_min; max = m_max; }
    // Leaves m_value alone, even if it now lies outside the new limits.
    void SetRange(int32_t min, int32_t max) { m_min = min; m_max = max; }

    CProperty* Clone() const override { return new CPropInt(*this); }
    // Takes over the other's limits along with its value.
    bool CopyFrom(const CProperty& other) override;
    bool GetRangeProps(CProperty** low, CProperty** high) const override;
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
