// The tokens of the panel formula language; single characters are their own codes.
#pragma once

#include <cstdint>

enum : int32_t {
    kTokEqual = 256,        // ==
    kTokLessEqual = 257,    // <=
    kTokGreaterEqual = 258, // >=
    kTokNotEqual = 259,     // !=
    kTokLogicalAnd = 260,   // &&
    kTokLogicalOr = 261,    // ||
    kTokShiftLeft = 262,    // <<
    kTokShiftRight = 263,   // >>
    kTokNegate = 264,       // unary minus, in code only; the scanner answers '-'
    kTokIdentifier = 265,
    kTokNumber = 266,
};

// Identifiers are cut after this many characters; the rest scans as a further token.
constexpr int kExprMaxName = 47;

struct CExprToken {
    int32_t type = 0;  // 0 = none
    int32_t value = 0; // numbers only
    char text[48] = {}; // identifiers and numbers
};
