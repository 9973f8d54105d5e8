// A note pitch with the enharmonic spelling it was typed with, named through the program's
// pitch names; 128 to 139 stand for a pitch class in any octave.
#pragma once

#include "props/Property.h"

class CPropPitch : public CProperty {
public:
    CPropPitch(int32_t value, int32_t keySig) : m_value(value), m_keySig(keySig) {}

    int Pitch() const { return m_value & 0xFF; }
    int Spelling() const { return (m_value >> 8) & 0xFF; }

    CProperty* Clone() const override { return new CPropPitch(*this); }
    bool CopyFrom(const CProperty& other) override;
    void GetVariant(CVariant& out) const override { out = CVariant::FromI4(m_value); }
    bool SetVariant(const CVariant& in) override;
    bool IsValidChar(int ch) const override;
    void Format(std::string& out, CSeq* song) const override;
    bool Parse(const char* text, CSeq* song) override;
    void Step(int key, CSeq* song) override;
    void FormatRaw(std::string& out, CSeq* song) const override;

    int32_t m_value;   // bits 0-7 the pitch, bits 8-15 the spelling
    int32_t m_keySig;  // sharps positive, flats negative
};
