// A property over an enumeration, for radio-button groups and edit fields; each enumeration is its
// own kind, so copies never cross between enumerations.
#pragma once

#include "props/PropInt.h"

#include <typeinfo>

// Wraps a CPropInt and hands it the range checks, text and stepping, so an enumeration is shown
// and typed as its number, not its name.
template <typename TEnum>
class CPropEnum : public CProperty {
public:
    CPropEnum(int32_t value, int32_t min, int32_t max) : m_int(value, min, max) {}

    TEnum GetValue() const { return static_cast<TEnum>(m_int.m_value); }
    // Stores the number directly, without the range check that SetVariant and Parse go through.
    void SetValue(TEnum v) { m_int.m_value = static_cast<int32_t>(v); }

    CProperty* Clone() const override { return new CPropEnum(*this); }
    bool CopyFrom(const CProperty& other) override
    {
        // Tested before the cast, because static_cast checks nothing. The copy takes over the
        // limits as well as the value.
        if (typeid(other) != typeid(*this))
            return false;
        *this = static_cast<const CPropEnum&>(other);
        return true;
    }
    // The limits become the values of two new properties, to which this one keeps no pointer. For
    // a range of 0 to 3 they hold 0 and 3, and each accepts any int32_t itself.
    bool GetRangeProps(CProperty** low, CProperty** high) const override
    {
        *low = new CPropEnum(m_int.m_min, INT32_MIN, INT32_MAX);
        *high = new CPropEnum(m_int.m_max, INT32_MIN, INT32_MAX);
        return true;
    }
    void GetVariant(CVariant& out) const override { m_int.GetVariant(out); }
    bool SetVariant(const CVariant& in) override { return m_int.SetVariant(in); }
    bool IsValidChar(int ch) const override { return m_int.IsValidChar(ch); }
    void Format(std::string& out, CSeq* song) const override { m_int.Format(out, song); }
    bool Parse(const char* text, CSeq* song) override { return m_int.Parse(text, song); }
    void Step(int key, CSeq* song) override { m_int.Step(key, song); }

    CPropInt m_int;
};
