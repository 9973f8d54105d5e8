// The formula scanner: numbers in four notations, identifiers, operators.
#include "panels/model/ExprScanner.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Cuts a zero-terminated formula text into tokens. PeekToken does the scanning and keeps the token
// and its end; Consume then moves the position there, and NextToken does both. A non-null
// m_peekEnd means a token is waiting, so repeated peeks answer the same one. The text is not
// copied and must stay alive while the scanner is in use.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Larger than the bases used here, so a character that is no digit ends the number loop.
    return 99;
}

} // namespace

void CExprScanner::Init(const char* text)
{
    m_start = text ? text : "";
    Rewind();
}

void CExprScanner::Rewind()
{
    m_pos = m_start;
    m_peekEnd = nullptr;
    m_peeked = CExprToken{};
}

void CExprScanner::SkipSpace()
{
    while (*m_pos && IsSpace(*m_pos))
        ++m_pos;
}

bool CExprScanner::AtEnd()
{
    // A waiting token is unread text, even though m_pos has not moved past it.
    if (m_peekEnd)
        return false;
    SkipSpace();
    return *m_pos == 0;
}

int CExprScanner::PeekToken(CExprToken* token)
{
    if (m_peekEnd) {
        if (token)
            *token = m_peeked;
        return 1;
    }
    // Moves m_pos even when no token follows, so GetOffset then points at the offending character
    // and not at the blanks before it.
    SkipSpace();
    const char* p = m_pos;
    CExprToken t;
    // Must precede the strchr calls, which would also find the terminating zero and take the end
    // of the text for an operator.
    if (*p == 0)
        return 0;
    if (IsAlpha(*p) || *p == '_') {
        int n = 0;
        while (n < kExprMaxName && (IsAlpha(*p) || IsDigit(*p) || *p == '_'))
            t.text[n++] = *p++;
        t.type = kTokIdentifier;
    } else if (IsDigit(*p) || *p == '$' || *p == '#') {
        int base = 10;
        if (*p == '$' || *p == '#') {
            base = 16;
            ++p;
        } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
            base = 16;
            p += 2;
        } else if (p[0] == '0' && (p[1] == 'b' || p[1] == 'B')) {
            base = 2;
            p += 2;
        }
        // Only digits of the base are read; the value stops at the 32-bit limit.
        int64_t v = 0;
        // Clamping after every digit keeps the product within 64 bits however long the number is.
        // $FFFFFFFF gives 2147483647, and 0b12 gives 1 with 2 left as the next token.
        while (DigitValue(*p) < base) {
            v = v * base + DigitValue(*p++);
            if (v > INT32_MAX)
                v = INT32_MAX;
        }
        t.type = kTokNumber;
        t.value = int32_t(v);
        std::snprintf(t.text, sizeof t.text, "%d", t.value);
    } else if (std::strchr(":?~()-+*/%^", *p)) {
        t.type = static_cast<unsigned char>(*p++);
    } else if (std::strchr("!><&|=", *p)) {
        char c = *p++;
        char d = *p;
        t.type = static_cast<unsigned char>(c);
        if (c == '=' && d == '=')
            t.type = kTokEqual;
        else if (c == '!' && d == '=')
            t.type = kTokNotEqual;
        else if (c == '&' && d == '&')
            t.type = kTokLogicalAnd;
        else if (c == '|' && d == '|')
            t.type = kTokLogicalOr;
        else if (c == '>' && d == '>')
            t.type = kTokShiftRight;
        else if (c == '>' && d == '=')
            t.type = kTokGreaterEqual;
        else if (c == '<' && d == '<')
            t.type = kTokShiftLeft;
        else if (c == '<' && d == '=')
            t.type = kTokLessEqual;
        // Types from 256 up were made from two characters here, so the second one is passed as
        // well.
        if (t.type >= 256)
            ++p;
    } else {
        return 0;
    }
    m_peeked = t;
    m_peekEnd = p;
    if (token)
        *token = t;
    return 1;
}

void CExprScanner::Consume()
{
    if (m_peekEnd)
        m_pos = m_peekEnd;
    m_peekEnd = nullptr;
    m_peeked = CExprToken{};
    // Leaves the offset at the next token, so an error reported after "1 +" in "1 +  )" points at
    // 5, the parenthesis.
    SkipSpace();
}

int CExprScanner::NextToken(CExprToken* token)
{
    if (!PeekToken(token))
        return 0;
    Consume();
    return 1;
}
