// Expressions: compiling a text, the alias rule, recalculation.
#include "panels/model/Expression.h"

#include "panels/model/ExprError.h"
#include "panels/model/ExprGrammar.h"
#include "panels/model/ExprParser.h"
#include "panels/model/Formula.h"
#include "panels/model/Panel.h"
#include "panels/model/Variable.h"

#include <cctype>
#include <new>

namespace {

// Compiles expression texts into CExpression objects and recalculates them. The text is parsed
// into scratch code first, and an object is created only when that succeeds and the caller wants
// one. Recalc stores the result and marks dependents when it changed, while GetValue evaluates
// afresh. CompileOwnedText tries a text as a formula first and then as an expression.
bool IsBlank(const char* text)
{
    if (!text)
        return true;
    for (; *text; ++text) {
        if (!std::isspace(static_cast<unsigned char>(*text)))
            return false;
    }
    return true;
}

} // namespace

bool ParseExpressionText(CPanel* panel, const char* text, CExprCode& code)
{
    CExprParser parser;
    code.Reset(panel);
    parser.Init(panel, text, &code);
    const bool ok = parser.Parse(kExprStart) && parser.Scanner().AtEnd();
    // The reset has to come before the report: without a scanner, an error is dropped once a
    // position is recorded.
    if (parser.Overflowed()) {
        code.Clear();
        ResetExprError();
        ReportExprError(nullptr, kExprErrOutOfMemory);
        return false;
    }
    if (!ok) {
        // Covers text left over after a complete expression: in "1 2" no row failed, and this
        // records 29208 at offset 2. An error already recorded there or further on stays.
        ReportExprError(&parser.Scanner(), kExprErrIllegalCharacter);
        code.Clear();
    }
    return ok;
}

CExpression::CExpression(CPanel* panel) : CDependent(panel)
{
    if (m_panel)
        m_panel->AddExpression(this);
}

CExpression::~CExpression()
{
    m_code.reset();
    if (m_panel)
        m_panel->RemoveExpression(this);
}

int CExpression::Compile(CPanel* panel, const char* text, CExpression** out)
{
    if (out)
        *out = nullptr;
    if (IsBlank(text)) {
        ReportExprError(nullptr, kExprErrMissingParameter);
        return 0;
    }
    CExprCode scratch;
    if (!ParseExpressionText(panel, text, scratch))
        return 0;
    // Without out the call is only a check of the text, and no expression is created.
    if (!out)
        return 1;
    auto* expr = new (std::nothrow) CExpression(panel);
    std::unique_ptr<CExprCode> code(scratch.Detach());
    if (!expr || !code) {
        delete expr;
        ReportExprError(nullptr, kExprErrOutOfMemory);
        return 0;
    }
    // A text that is a name alone is that variable itself; (x) and x + 0 only read it.
    CExprScanner scanner;
    // The text is scanned again because (x) and x both compile to a single identifier item; only
    // the first token tells them apart.
    scanner.Init(text);
    CExprToken first;
    if (scanner.PeekToken(&first) && first.type == kTokIdentifier && code->GetCount() == 1 &&
        code->GetItem(0).opcode == kTokIdentifier)
        code->SetDirectVariable(code->GetItem(0).variable);
    expr->m_code = std::move(code);
    expr->m_code->LinkVariables(expr);
    *out = expr;
    return 1;
}

CVariable* CExpression::GetVariable()
{
    return m_code ? m_code->GetDirectVariable() : nullptr;
}

CVariable* CExpression::GetSharedVariable()
{
    return GetVariable();
}

int CExpression::IsConstant()
{
    return m_code && m_code->IsConstant();
}

int CExpression::Recalc()
{
    // Both flags change before the evaluation, so a failed one also counts as done: a repeated
    // call answers 0 until the flags are set anew, and m_value keeps its old result.
    if (!m_queued || m_recalculated || !m_code)
        return 0;
    m_queued = 0;
    m_recalculated = 1;
    int32_t v = 0;
    if (!m_code->Evaluate(&v))
        return 0;
    if (v != m_value) {
        m_value = v;
        MarkDependentsPending();
    }
    return 1;
}

int32_t CExpression::GetValue()
{
    int32_t v = 0;
    if (!m_code || !m_code->Evaluate(&v))
        return 0;
    return v;
}

int CExpression::CompileCode()
{
    if (!m_code || !m_panel)
        return 0;
    int entry = m_panel->GetCodeBuffer().Generate(*m_code);
    // Stored even when it is -1, so an entry from an earlier generation does not remain.
    m_code->SetCodeEntry(entry);
    return entry >= 0;
}

CDependent* CompileOwnedText(CPanel* panel, const char* text, CDependent* owner)
{
    CFormula* formula = nullptr;
    if (CFormula::Compile(panel, text, &formula))
        return formula;
    // An error left by the formula attempt could lie further into the text and would then win over
    // the errors of this attempt.
    ResetExprError();
    CExpression* expression = nullptr;
    if (!CExpression::Compile(panel, text, &expression))
        return nullptr;
    // A text that is just a name yields the existing variable, not a new object. The owner is
    // linked to it here, so owner must not be null; in the other successful cases no link is made
    // and the new object is returned.
    if (CVariable* shared = expression->GetSharedVariable()) {
        owner->AddLink(shared, kDepBoth);
        delete expression;
        return shared;
    }
    return expression;
}
