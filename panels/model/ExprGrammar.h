// The grammar of the formula language as a table that drives the parser.
#pragma once

#include <cstdint>

struct ExprGrammarRow {
    int32_t nonterminal;
    int32_t symbol;  // a token type, a nonterminal, or 0 for the empty alternative
    int32_t next;    // the nonterminal that follows, or kExprNone
    int32_t opcode;  // emitted after the row is parsed; 0 emits nothing
    int32_t error;   // reported when the rest fails after a consumed token; 0: 29208
};

constexpr int32_t kExprStart = 267;  // an expression
constexpr int32_t kExprNone = 296;   // no next; as a nonterminal the end of the table
constexpr int kExprGrammarRows = 54;

extern const ExprGrammarRow kExprGrammar[kExprGrammarRows];

inline bool IsExprNonterminal(int32_t v) { return v >= 267 && v <= 295; }
inline bool IsExprTerminal(int32_t v) { return v >= 1 && v <= 266; }
