// Formulas: compiling "name = expression", the target link, recalculation.
#include "panels/model/Formula.h"

#include "panels/model/ExprError.h"
#include "panels/model/ExprGrammar.h"
#include "panels/model/ExprParser.h"
#include "panels/model/Panel.h"
#include "panels/model/Variable.h"

#include <new>

// Turns a text "name = expression" into a formula that keeps the named variable at the
// expression's value. Compile parses into a scratch buffer; a text that passes gives a registered
// formula, which takes over the code and is linked to its target and its code's variables. Recalc
// evaluates the code at most once per queueing and hands the result to the target.
CFormula::CFormula(CPanel* panel) : CDependent(panel)
{
    if (m_panel)
        m_panel->AddFormula(this);
}

CFormula::~CFormula()
{
    SetTarget(nullptr);
    m_code.reset();
    if (m_panel)
        m_panel->RemoveFormula(this);
}

int CFormula::Compile(CPanel* panel, const char* text, CFormula** out)
{
    if (out)
        *out = nullptr;
    CExprCode scratch;
    scratch.Reset(panel);
    CExprParser parser;
    parser.Init(panel, text, &scratch);
    char name[48] = {};
    const int parsed = parser.ParseFormula(name);
    // Tested before the parse result, so an overflow is reported as out of memory even if the
    // parse failed too.
    if (parser.Overflowed()) {
        scratch.Clear();
        ResetExprError();
        ReportExprError(nullptr, kExprErrOutOfMemory);
        return 0;
    }
    if (!parsed) {
        scratch.Clear();
        ReportExprError(&parser.Scanner(), kExprErrIllegalCharacter);
        return 0;
    }
    // Without out this is a syntax check; no formula is made.
    if (!out)
        return 1;
    auto* formula = new (std::nothrow) CFormula(panel);
    CVariable* target = panel ? panel->GetVariable(name) : nullptr;
    std::unique_ptr<CExprCode> code(scratch.Detach());
    if (!formula || !target || !code) {
        code.reset();
        delete formula;
        // A target that others already hold has a count above 0 and stays.
        if (target && target->GetRefCount() == 0) {
            target->AddRef();  // a target made for nothing goes again
            target->Release();
        }
        ReportExprError(nullptr, kExprErrOutOfMemory);
        return 0;
    }
    formula->SetTarget(target);
    formula->m_code = std::move(code);
    formula->m_code->LinkVariables(formula);
    *out = formula;
    return 1;
}

void CFormula::SetTarget(CVariable* variable)
{
    // Going on with the same variable could release its last reference before taking the new one.
    if (variable == m_target)
        return;
    if (CVariable* old = m_target) {
        m_target = nullptr;
        // Unlinked before Release, which may destroy the variable.
        RemoveLink(old);
        old->Release();
    }
    m_target = variable;
    if (variable) {
        variable->AddRef();
        variable->AddLink(this, kDepSource);
    }
}

int CFormula::Recalc()
{
    if (!m_queued || m_recalculated || !m_code || !m_target)
        return 0;
    m_queued = 0;
    m_recalculated = 1;
    int32_t v = 0;
    if (!m_code->Evaluate(&v))
        return 1;  // the target keeps its value; the propagation goes on
    m_value = v;
    m_target->SetValue(v, 0, nullptr, 0);
    return 1;
}

int32_t CFormula::GetValue()
{
    // Evaluates afresh and leaves m_value and the target alone; a failed evaluation reads as 0.
    int32_t v = 0;
    if (!m_code || !m_code->Evaluate(&v))
        return 0;
    return v;
}

int CFormula::CompileCode()
{
    if (!m_code || !m_panel)
        return 0;
    int entry = m_panel->GetCodeBuffer().Generate(*m_code);
    m_code->SetCodeEntry(entry);
    return entry >= 0;
}
