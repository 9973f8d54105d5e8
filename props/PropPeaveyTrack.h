// The first track of the group of eight that a hardware control surface drives, shown "9 - 16".
#pragma once

#include "props/Property.h"

class CPropPeaveyTrack : public CProperty {
public:
    CPropPeaveyTrack(int32_t value, int32_t min, int32_t max) : m_value(value), m_min(min), m_max(max) {}

    CProperty* Clone() const override { return new CPropPeaveyTrack(*this); }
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
