// Parsing by the grammar table: each row is tried in order; a row whose token was consumed
// and whose rest fails reports its error at the scanner's position.
#include "panels/model/ExprParser.h"

#include "panels/model/ExprArith.h"
#include "panels/model/ExprCode.h"
#include "panels/model/ExprError.h"
#include "panels/model/ExprGrammar.h"

#include <cstring>

namespace {

// The first row of each nonterminal 267..296.
struct FirstRows {
    int row[kExprNone - kExprStart + 1];
    FirstRows()
    {
        for (int& r : row)
            r = -1;
        // Runs backwards so that the lowest index is written last: 268 owns rows 0 to 2 and ends
        // up with 0.
        for (int i = kExprGrammarRows - 1; i >= 0; --i)
            row[kExprGrammar[i].nonterminal - kExprStart] = i;
    }
};

int FirstRowOf(int nonterminal)
{
    static const FirstRows rows;
    if (nonterminal < kExprStart || nonterminal > kExprNone)
        return -1;
    return rows.row[nonterminal - kExprStart];
}

} // namespace

void CExprParser::Init(CPanel* panel, const char* text, CExprCode* code)
{
    m_panel = panel;
    m_scanner.Init(text);
    m_code = code;
    m_nesting = 0;
    m_items = 0;
    m_overflow = false;
}

// Picks a row by one peeked token and recurses for the row's symbol and next. The opcode is
// emitted after the rest of the row, which gives postfix order: 1+2*3 becomes 1, 2, 3, *, +.
int CExprParser::Parse(int nonterminal)
{
    int r = FirstRowOf(nonterminal);
    if (r < 0 || nonterminal == kExprNone)
        return 0;
    CExprToken t;
    // Type 0 matches no terminal row, so at the end of the text only nonterminal and empty rows
    // can still apply.
    if (!m_scanner.PeekToken(&t))
        t = CExprToken{};
    for (; r < kExprGrammarRows && kExprGrammar[r].nonterminal == nonterminal; ++r) {
        const ExprGrammarRow& row = kExprGrammar[r];
        const bool isNonterminal = IsExprNonterminal(row.symbol);
        const bool isTerminal = !isNonterminal && row.symbol != 0;
        if (isTerminal && row.symbol != t.type)
            continue;
        bool nests = false;
        if (isTerminal) {
            // Every token that emits becomes one item: past 1024 the code cannot hold the text.
            if (row.opcode != 0 && ++m_items > kExprMaxItems) {
                m_overflow = true;
                return 0;
            }
            // Binary operators recurse too, but they emit items and are bounded by the item limit.
            // The depth is given back once the row's rest is parsed, so (1)+(2) never counts more
            // than one.
            if (row.symbol == '(' || IsUnaryOpcode(row.opcode)) {
                if (m_nesting >= kExprMaxNesting) {
                    ReportExprError(&m_scanner, kExprErrIllegalCharacter);
                    return 0;
                }
                ++m_nesting;
                nests = true;
            }
            m_scanner.Consume();
        } else if (isNonterminal && !Parse(row.symbol)) {
            return 0;
        }
        const bool ok = row.next == kExprNone || Parse(row.next);
        if (nests)
            --m_nesting;
        if (m_overflow)
            return 0;
        if (ok) {
            if (row.opcode != 0 && !m_code->Emit(row.opcode, t)) {
                m_overflow = true;
                return 0;
            }
            return 1;
        }
        // The token is already consumed, so no later row can be tried. The reported position lies
        // after it: "3*" gives 29216 at offset 2.
        if (isTerminal) {
            ReportExprError(&m_scanner, row.error ? row.error : kExprErrIllegalCharacter);
            return 0;
        }
    }
    return 0;
}

// The text x == 1 is no formula, because == scans as one token and not as '='. Failure rewinds
// only the scanner; emitted items and recorded errors stay for the caller to clear.
int CExprParser::ParseFormula(char name[48])
{
    CExprToken id, eq;
    if (m_scanner.NextToken(&id) && id.type == kTokIdentifier && m_scanner.NextToken(&eq) && eq.type == '=' &&
        Parse(kExprStart) && m_scanner.AtEnd()) {
        std::memcpy(name, id.text, sizeof id.text);
        return 1;
    }
    m_scanner.Rewind();
    return 0;
}
