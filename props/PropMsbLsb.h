// A 14-bit number shown as two 7-bit halves msb:lsb, or -1 for none when the minimum allows it.
#pragma once

#include "props/Property.h"

class CPropMsbLsb : public CProperty {
public:
    CPropMsbLsb(int32_t value, int32_t min) : m_value(value), m_min(min) {}

    CProperty* Clone() const override { return new CPropMsbLsb(*this); }
    bool CopyFrom(const CProperty& other) override;
    void GetVariant(CVariant& out) const override { out = CVariant::FromI4(m_value); }
    bool SetVariant(const CVariant& in) override;
    bool IsValidChar(int ch) const override;
    void Format(std::string& out, CSeq* song) const override;
    bool Parse(const char* text, CSeq* song) override;
    void Step(int key, CSeq* song) override;

    int32_t m_value;  // msb * 128 + lsb, or -1
    int32_t m_min;    // 0, or -1 when none is allowed
};
