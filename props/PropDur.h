// A duration in ticks (0 to 65535), shown as ticks below one beat and as beats:ticks above.
#pragma once

#include "props/Property.h"

class CPropDur : public CProperty {
public:
    explicit CPropDur(uint16_t ticks) : m_value(ticks) {}

    CProperty* Clone() const override { return new CPropDur(*this); }
    bool CopyFrom(const CProperty& other) override;
    void GetVariant(CVariant& out) const override { out = CVariant::FromI4(m_value); }
    bool SetVariant(const CVariant& in) override;
    bool IsValidChar(int ch) const override;
    void Format(std::string& out, CSeq* song) const override;
    bool Parse(const char* text, CSeq* song) override;
    void Step(int key, CSeq* song) override;

    uint16_t m_value;
};

// Digits and the separators of musical time: ':', ' ', '|', '.'.
bool IsTimeChar(int ch);
