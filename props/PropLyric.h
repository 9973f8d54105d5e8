// Lyric syllables, which may hold line breaks: a break shows as a pilcrow so that the whole lyric
// fits in a one-line edit, and a pilcrow typed there becomes a break.
#pragma once

#include "props/Property.h"

class CPropLyric : public CProperty {
public:
    CPropLyric(std::string text, unsigned maxLength) : m_text(std::move(text)), m_maxLength(maxLength) {}

    // The pilcrow (U+00B6) in UTF-8.
    static constexpr const char* kBreakMark = "\xC2\xB6";

    CProperty* Clone() const override { return new CPropLyric(*this); }
    bool CopyFrom(const CProperty& other) override;
    bool CanStep() const override { return false; }
    bool IsText() const override { return true; }
    void GetVariant(CVariant& out) const override { out = CVariant::FromString(m_text); }
    bool SetVariant(const CVariant& in) override;
    bool IsValidChar(int) const override { return true; }
    void Format(std::string& out, CSeq* song) const override;
    bool Parse(const char* text, CSeq* song) override;
    void Step(int, CSeq*) override {}

    std::string m_text;  // UTF-8, line feeds as breaks
    unsigned m_maxLength;
};
