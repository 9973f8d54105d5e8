// A number in hundredths shown with two decimals: 12345 is 123.45.
#pragma once

#include "props/Property.h"

// Holds the number as an integer together with its own limits, so no floating-point rounding
// enters. The constructor stores its arguments untested; Parse, SetVariant and Step apply the
// limits afterwards. GetVariant and SetVariant exchange the raw hundredths, Format and Parse the
// decimal text.
class CPropIntFix100 : public CProperty {
public:
    CPropIntFix100(int32_t value, int32_t min, int32_t max) : m_value(value), m_min(min), m_max(max) {}

    CProperty* Clone() const override { return new CPropIntFix100(*this); }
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
