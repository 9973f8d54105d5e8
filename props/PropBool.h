// A yes/no value shown as 1 or 0 (check boxes, flags of commands).
#pragma once

#include "props/Property.h"

// Keeps the flag as an int32_t and reads any nonzero number as true. SetVariant, Parse and Step
// store only 0 or 1, while the constructor and the public field take any number unchanged.
class CPropBool : public CProperty {
public:
    explicit CPropBool(int32_t value = 0) : m_value(value) {}

    CProperty* Clone() const override { return new CPropBool(*this); }
    bool CopyFrom(const CProperty& other) override;
    bool GetRangeProps(CProperty** low, CProperty** high) const override;
    void GetVariant(CVariant& out) const override { out = CVariant::FromBool(m_value != 0); }
    bool SetVariant(const CVariant& in) override;
    // Judges single characters only; Parse still refuses "10".
    bool IsValidChar(int ch) const override { return ch == '0' || ch == '1'; }
    void Format(std::string& out, CSeq* song) const override;
    bool Parse(const char* text, CSeq* song) override;
    void Step(int key, CSeq* song) override;

    int32_t m_value;
};
