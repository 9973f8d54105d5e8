// A song time in ticks shown as measure:beat:tick through the song's meter/key map.
#pragma once

#include "props/Property.h"

// Pairs a tick count with its limits; the song is not stored but passed to each call that needs
// its map, so the same value can read differently under another meter. The constructor tests
// nothing, and Step clamps to the limits, so min must not exceed max.
class CPropMBT : public CProperty {
public:
    CPropMBT(int32_t value, int32_t min, int32_t max) : m_value(value), m_min(min), m_max(max) {}

    CProperty* Clone() const override { return new CPropMBT(*this); }
    bool CopyFrom(const CProperty& other) override;
    bool IsTime() const override { return true; }
    void GetVariant(CVariant& out) const override { out = CVariant::FromI4(m_value); }
    bool SetVariant(const CVariant& in) override;
    bool IsValidChar(int ch) const override;
    void Format(std::string& out, CSeq* song) const override;
    bool Parse(const char* text, CSeq* song) override;
    void Step(int key, CSeq* song) override;
    void FormatRaw(std::string& out, CSeq* song) const override;

    int32_t m_value;
    int32_t m_min;
    int32_t m_max;
};
