// The base of every typed dialog value: it formats itself as text, parses text back, keeps to its
// range, steps by keys and travels as a variant. A refused Parse or SetVariant changes nothing.
#pragma once

#include "props/Variant.h"

#include <string>

class CSeq;

class CProperty {
public:
    virtual ~CProperty() = default;

    // A new property of exactly this kind with the same value and other fields; the caller owns it.
    virtual CProperty* Clone() const = 0;
    // Copies every field from a property of exactly this kind; false (and unchanged) otherwise.
    virtual bool CopyFrom(const CProperty& other) = 0;
    // Whether key steps and a spin control apply.
    virtual bool CanStep() const { return true; }
    // Two new properties of this kind holding the minimum and the maximum; false (both null) when
    // the kind has no range to show. The caller deletes them.
    virtual bool GetRangeProps(CProperty** low, CProperty** high) const;
    virtual bool IsTime() const { return false; }
    virtual bool IsText() const { return false; }
    virtual void GetVariant(CVariant& out) const = 0;
    virtual bool SetVariant(const CVariant& in) = 0;
    virtual bool IsValidChar(int ch) const = 0;
    // The song gives the context for musical time; the numeric kinds accept null.
    virtual void Format(std::string& out, CSeq* song) const = 0;
    virtual bool Parse(const char* text, CSeq* song) = 0;
    // '+' one unit up, '-' one down, ']' a large step up, '[' a large step down; clamped to the range.
    virtual void Step(int key, CSeq* song) = 0;
    virtual void FormatRaw(std::string& out, CSeq* song) const { Format(out, song); }

protected:
    CProperty() = default;
    CProperty(const CProperty&) = default;
    CProperty& operator=(const CProperty&) = default;
};
