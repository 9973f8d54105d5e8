// Literal typing: a number's tag follows from its size and its sign.
#include "ksp/KspLiteral.h"

#include "ksp/KspError.h"
#include "ksp/KspHeap.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kMaxNumberLength = 19;

int HexDigit(char c)
{
    // The three ranges are tested apart because the letters do not follow the digits in the
    // character set; -1 marks a character that is no hexadecimal digit.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The leading decimal number as a 32-bit conversion reads it: clamped to the signed 32-bit range.
int32_t DecimalValue(const char* token)
{
    const char* p = token;
    bool negative = *p == '-';
    if (negative)
        ++p;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Clamping after each digit to 2147483648 keeps the 64-bit value from overflowing and
        // still leaves room for the lowest negative number. "-3000000000" thus gives -2147483648,
        // while "3000000000" is cut once more below to 2147483647.
        if (value > int64_t(INT32_MAX) + 1)
            value = int64_t(INT32_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<int32_t>(value);
}

}  // namespace

KspValue KspParseLiteral(const char* token, CKspHeap& heap)
{
    size_t length = std::strlen(token);
    char first = token[0];
    if (first == '"') {
        // The text ends at the next quote, as there is no escape character. The copy lives in the
        // run's heap, not in the token.
        const char* close = std::strchr(token + 1, '"');
        if (!close)
            KspRaise(KSP_ERR_SYNTAX, token);
        KspValue v;
        v.type = KSP_STRING;
        v.text = heap.CopyText(token + 1, static_cast<size_t>(close - token - 1));
        if (!v.text)
            KspRaise(KSP_ERR_OUT_OF_MEMORY, nullptr);
        return v;
    }
    if (first == '0' && (token[1] == 'x' || token[1] == 'X')) {
        if (length > kMaxNumberLength)
            KspRaise(KSP_ERR_SYNTAX, token);
        uint32_t value = 0;
        for (const char* p = token + 2; *p; ++p) {
            int digit = HexDigit(*p);
            if (digit < 0)
                KspRaise(KSP_ERR_SYNTAX, token);
            value = value * 16 + static_cast<uint32_t>(digit);
        }
        // The size of the value decides, not the number of digits: "0x001F" is the word 31,
        // "0x10000" a dword.
        return value <= 0xFFFF ? KspValue::Word(value) : KspValue::Dword(value);
    }
    if ((first >= '0' && first <= '9') || first == '-') {
        if (length > kMaxNumberLength)
            KspRaise(KSP_ERR_SYNTAX, token);
        uint32_t value = static_cast<uint32_t>(DecimalValue(token));
        bool negative = first == '-';
        // The test sees the unsigned bits, so "5" becomes a word and "70000" a dword, while "-5"
        // is 0xFFFFFFFB here and becomes a long.
        if (value <= 0xFFFF)
            return KspValue::Make(negative ? KSP_INT : KSP_WORD, value);
        return KspValue::Make(negative ? KSP_LONG : KSP_DWORD, value);
    }
    // The length test comes first so that token[2] is within the text. The code is taken as
    // signed: the byte 0xE9 gives -23.
    if (first == '\'' && length >= 3 && token[2] == '\'')
        return KspValue::Int(static_cast<signed char>(token[1]));
    KspRaise(KSP_ERR_SYNTAX, token);
}
