// A panel field's value as the program's edit controls see a property, so that the edit control
// filters typed characters by the field's kind, steps with the keys and the spin, and (for pitch
// fields) shows the notes played. Shared by the dialogs' edit fields and the in-place editor.
#pragma once

#include "panels/dialogs/FieldValue.h"
#include "props/PropInt.h"
#include "props/PropPitch.h"
#include "props/Variant.h"

#include <cstdint>
#include <string>
#include <utility>

// A text that does not read counts as 0 when stepped.
template <class Base>
class TPanelFieldProp : public Base {
public:
    template <class... A>
    TPanelFieldProp(int kind, int lo, int hi, int32_t value, A&&... a)
        : Base(std::forward<A>(a)...), m_kind(kind), m_lo(lo), m_hi(hi), m_v(value)
    {
    }
    CProperty* Clone() const override { return new TPanelFieldProp(*this); }
    bool CopyFrom(const CProperty& other) override
    {
        const auto* p = dynamic_cast<const TPanelFieldProp*>(&other);
        if (!p)
            return false;
        m_v = p->m_v;
        return true;
    }
    bool CanStep() const override { return true; }
    void GetVariant(CVariant& out) const override { out = CVariant::FromI4(m_v); }
    bool SetVariant(const CVariant& in) override
    {
        CVariant v = in;
        if (!v.ChangeType(VT_I4))
            return false;
        m_v = v.lVal;
        return true;
    }
    bool IsValidChar(int ch) const override { return IsFieldChar(ch, m_kind); }
    void Format(std::string& out, CSeq*) const override { FormatFieldValue(m_v, m_kind, out, m_lo); }
    void FormatRaw(std::string& out, CSeq* song) const override { Format(out, song); }
    bool Parse(const char* text, CSeq*) override
    {
        if (ParseFieldValue(text, m_kind, &m_v, m_lo, m_hi))
            return true;
        m_v = 0;
        return false;
    }
    void Step(int key, CSeq*) override { StepFieldValue(key, m_kind, m_lo, m_hi, &m_v); }

private:
    int m_kind, m_lo, m_hi;
    int32_t m_v;
};

using CPanelFieldProp = TPanelFieldProp<CPropInt>;
// Pitch fields poll the notes played, as the program's pitch edits do.
using CPanelPitchProp = TPanelFieldProp<CPropPitch>;
