// The 32-bit rules of every formula operator, shared by the interpreter and the folding; the
// generated code follows them too. Arithmetic wraps (through unsigned values), shift counts take
// their low 5 bits, x / 0 and x % 0 give 2147483647, and -2147483648 / -1 gives -2147483648
// with remainder 0, so no operand pair is undefined.
#pragma once

#include "panels/model/ExprToken.h"

#include <cstdint>

inline int32_t ExprUnary(int32_t opcode, int32_t v)
{
    switch (opcode) {
    case kTokNegate: return int32_t(0u - uint32_t(v));
    case '!': return v == 0;
    case '~': return ~v;
    default: return v;
    }
}

inline int32_t ExprBinary(int32_t opcode, int32_t l, int32_t r)
{
    const uint32_t ul = uint32_t(l), ur = uint32_t(r);
    switch (opcode) {
    case '*': return int32_t(ul * ur);
    case '/':
        if (r == 0)
            return INT32_MAX;
        if (r == -1)
            return int32_t(0u - ul);
        return l / r;
    case '%':
        if (r == 0)
            return INT32_MAX;
        if (r == -1)
            return 0;
        return l % r;
    case '+': return int32_t(ul + ur);
    case '-': return int32_t(ul - ur);
    case kTokShiftLeft: return int32_t(ul << (ur & 31));
    case kTokShiftRight: return l >> (ur & 31);
    case '<': return l < r;
    case '>': return l > r;
    case kTokLessEqual: return l <= r;
    case kTokGreaterEqual: return l >= r;
    case kTokEqual: return l == r;
    case kTokNotEqual: return l != r;
    case '&': return l & r;
    case '^': return l ^ r;
    case '|': return l | r;
    case kTokLogicalAnd: return l != 0 && r != 0;
    case kTokLogicalOr: return l != 0 || r != 0;
    default: return 0;
    }
}

inline bool IsUnaryOpcode(int32_t op) { return op == '!' || op == '~' || op == kTokNegate; }
inline bool IsConditionalOpcode(int32_t op) { return op == '?'; }
inline bool IsFoldableBinaryOpcode(int32_t op)
{
    return op >= 1 && op <= kTokNegate && !IsUnaryOpcode(op) && !IsConditionalOpcode(op);
}
