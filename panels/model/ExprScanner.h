// Cuts a formula text into tokens, one token of look-ahead.
#pragma once

#include "panels/model/ExprToken.h"

class CExprScanner {
public:
    void Init(const char* text);
    // Answers 1 and the next token without moving past it; 0 at the end of the text or at a
    // character that begins no token.
    int PeekToken(CExprToken* token);
    void Consume();
    int NextToken(CExprToken* token);
    void Rewind();
    bool AtEnd();
    int GetOffset() const { return int(m_pos - m_start); }
    // The end of the peeked token, or the position when none is peeked.
    int GetTokenEnd() const { return int((m_peekEnd ? m_peekEnd : m_pos) - m_start); }
    int GetTokenType() const { return m_peeked.type; }
    const char* GetTokenText() const { return m_peeked.text; }

private:
    void SkipSpace();

    const char* m_start = "";
    const char* m_pos = m_start;
    const char* m_peekEnd = nullptr;
    CExprToken m_peeked;
};
