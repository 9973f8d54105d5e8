// An RPN or NRPN parameter number, shown as msb:lsb or plain as the display option says.
#pragma once

#include "props/Property.h"

class CPropRPN : public CProperty {
public:
    CPropRPN(int32_t value, int32_t min) : m_value(value), m_min(min) {}

    CProperty* Clone() const override { return new CPropRPN(*this); }
    bool CopyFrom(const CProperty& other) override;
    void GetVariant(CVariant& out) const override { out = CVariant::FromI4(m_value); }
    bool SetVariant(const CVariant& in) override;
    bool IsValidChar(int ch) const override;
    void Format(std::string& out, CSeq* song) const override;
    bool Parse(const char* text, CSeq* song) override;
    void Step(int key, CSeq* song) override;

    int32_t m_value;
    int32_t m_min;
};
