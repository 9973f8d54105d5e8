// The table-driven parser of the formula language: one token of look-ahead, postfix emission.
#pragma once

#include "panels/model/ExprScanner.h"

class CExprCode;
class CPanel;

// Texts come from files: nesting of "(" and unary operators is refused beyond this depth.
constexpr int kExprMaxNesting = 256;

class CExprParser {
public:
    void Init(CPanel* panel, const char* text, CExprCode* code);
    // Parses one nonterminal; errors go to the error state.
    int Parse(int nonterminal);
    // A name, "=" and an expression up to the end of the text; the name (at most 47 characters)
    // is copied to name. Otherwise rewinds and answers 0.
    int ParseFormula(char name[48]);
    // The code would exceed 1024 items, or a variable could not be had: the text must fail
    // with 29207 whatever else was reported.
    bool Overflowed() const { return m_overflow; }
    CExprScanner& Scanner() { return m_scanner; }

private:
    CPanel* m_panel = nullptr;
    CExprScanner m_scanner;
    CExprCode* m_code = nullptr;
    int m_nesting = 0;
    int m_items = 0;
    bool m_overflow = false;
};
