// A text that computes a value its owner reads; a plain name is an alias of that variable.
#pragma once

#include "panels/model/Dependent.h"
#include "panels/model/ExprCode.h"

#include <memory>

class CExpression : public CDependent {
public:
    explicit CExpression(CPanel* panel);
    ~CExpression() override;

    // 1 and, when out is given, a new registered expression; 0 with the error state set.
    // Without out nothing is left behind.
    static int Compile(CPanel* panel, const char* text, CExpression** out);

    CVariable* GetVariable() override;
    CVariable* GetSharedVariable() override;
    int IsConstant() override;
    int32_t GetKind() const override { return kKindExpression; }
    int Recalc() override;
    int32_t GetValue() override;

    CExprCode* GetCode() const { return m_code.get(); }
    int GetCodeEntry() const { return m_code ? m_code->GetCodeEntry() : -1; }
    // Generates the machine code of the expression (compile-all); 0 when it has none.
    int CompileCode();

private:
    std::unique_ptr<CExprCode> m_code;
};

// Parses text as an expression into code (the scratch buffer); the compile entry points share it.
// Answers whether the parse reached the end; reports 29208 or 29207 otherwise.
bool ParseExpressionText(CPanel* panel, const char* text, CExprCode& code);

// The dependent a widget's or an action's text compiles to: a formula, else an expression; an
// expression that only names a variable gives the variable itself, linked to owner both ways
// (before the expression lets go of it). Null for a text that compiles to neither.
CDependent* CompileOwnedText(CPanel* panel, const char* text, CDependent* owner);
