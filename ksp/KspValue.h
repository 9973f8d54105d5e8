// A KSP value: a type tag and a 32-bit payload (a heap text for strings), with the conversions
// between the four numeric tags and the unification the operators apply to their operands.
#pragma once

#include <cstdint>

enum EKspType : int32_t {
    KSP_INT = 0,     // low 16 bits, signed
    KSP_WORD = 1,    // low 16 bits, unsigned
    KSP_LONG = 2,    // 32 bits, signed
    KSP_DWORD = 3,   // 32 bits, unsigned (times in ticks)
    KSP_STRING = 4,  // a text on the run's private heap
    KSP_NIL = 5,
};

struct KspValue {
    EKspType type = KSP_NIL;
    // An int or word keeps whatever lies in the upper 16 bits; readings take the low 16 only.
    uint32_t bits = 0;
    char* text = nullptr;

    bool IsNumeric() const { return type <= KSP_DWORD; }
    int16_t AsInt() const { return static_cast<int16_t>(bits & 0xFFFF); }
    uint16_t AsWord() const { return static_cast<uint16_t>(bits & 0xFFFF); }
    int32_t AsLong() const { return static_cast<int32_t>(bits); }
    uint32_t AsDword() const { return bits; }
    // The value's number as its own tag reads it (0 for strings and nil).
    int64_t Number() const;

    static KspValue Int(int32_t v) { return Make(KSP_INT, static_cast<uint32_t>(v)); }
    static KspValue Word(uint32_t v) { return Make(KSP_WORD, v); }
    static KspValue Long(int32_t v) { return Make(KSP_LONG, static_cast<uint32_t>(v)); }
    static KspValue Dword(uint32_t v) { return Make(KSP_DWORD, v); }
    static KspValue Nil() { return KspValue{}; }
    static KspValue Make(EKspType type, uint32_t bits)
    {
        KspValue v;
        v.type = type;
        v.bits = bits;
        return v;
    }
};

// Converts a numeric value to a numeric tag in place; false (and unchanged) for strings, nil or a
// non-numeric target.
bool KspConvert(KspValue& value, EKspType tag);
// Brings two operands to one numeric tag: a 32-bit left operand decides, a 16-bit left one gives
// way to a 32-bit right one, between two 16-bit ones the left decides. Raises error 10 when either
// is not numeric.
void KspUnify(KspValue& left, KspValue& right);
