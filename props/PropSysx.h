// A system-exclusive message of at most 255 bytes, F0 and F7 included, edited as hex bytes.
#pragma once

#include "props/Property.h"

#include <array>

class CPropSysx : public CProperty {
public:
    static constexpr int kMaxBytes = 255;

    CPropSysx(int32_t count, const uint8_t* bytes);

    CProperty* Clone() const override { return new CPropSysx(*this); }
    bool CopyFrom(const CProperty& other) override;
    bool CanStep() const override { return false; }
    bool IsText() const override { return true; }
    void GetVariant(CVariant& out) const override;
    // Accepts only a text that parses; anything else leaves the message and is refused.
    bool SetVariant(const CVariant& in) override;
    bool IsValidChar(int) const override { return true; }
    void Format(std::string& out, CSeq* song) const override;
    bool Parse(const char* text, CSeq* song) override;
    void Step(int, CSeq*) override {}

    int32_t m_count;
    std::array<uint8_t, kMaxBytes> m_bytes{};
};
