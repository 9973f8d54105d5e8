// Small helpers the property kinds share: integer reading as atoi does, and clamped steps.
#pragma once

#include <cstdint>
#include <string>

// Leading blanks, an optional sign, digits up to the first other character; no digits read as 0.
// Numbers beyond 32 bits saturate.
int32_t AtoI(const char* text);
inline int32_t AtoI(const std::string& s) { return AtoI(s.c_str()); }

// value moved by +small, -small, +large or -large for '+', '-', ']' or '[' and clamped to
// [min, max] without overflowing; other keys leave it.
int32_t StepClamped(int32_t value, int key, int32_t small, int32_t large, int32_t min, int32_t max);

inline bool IsAsciiDigit(int ch) { return ch >= '0' && ch <= '9'; }

std::string FormatInt(int32_t v);
