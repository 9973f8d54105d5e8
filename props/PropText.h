// A free text with a maximum length in characters.
#pragma once

#include "props/Property.h"

class CPropText : public CProperty {
public:
    CPropText(std::string text, unsigned maxLength) : m_text(std::move(text)), m_maxLength(maxLength) {}

    CProperty* Clone() const override { return new CPropText(*this); }
    bool CopyFrom(const CProperty& other) override;
    bool CanStep() const override { return false; }
    bool IsText() const override { return true; }
    void GetVariant(CVariant& out) const override { out = CVariant::FromString(m_text); }
    // Stores the text without the length test (texts from presets and scripts are kept whole).
    bool SetVariant(const CVariant& in) override;
    bool IsValidChar(int) const override { return true; }
    void Format(std::string& out, CSeq*) const override { out = m_text; }
    bool Parse(const char* text, CSeq* song) override;
    void Step(int, CSeq*) override {}

    std::string m_text;  // UTF-8
    unsigned m_maxLength;
};

// Number of characters (code points) of a UTF-8 text.
size_t Utf8Length(const std::string& s);
