// A text "name = expression": computes the expression and assigns it to the named variable.
#pragma once

#include "panels/model/Dependent.h"
#include "panels/model/ExprCode.h"

#include <memory>

class CFormula : public CDependent {
public:
    explicit CFormula(CPanel* panel);
    ~CFormula() override;

    // 1 and, when out is given, a new registered formula; 0 with the error state set.
    static int Compile(CPanel* panel, const char* text, CFormula** out);
    // Replaces the target: the variable reads the formula, the formula holds a reference.
    void SetTarget(CVariable* variable);
    CVariable* GetTarget() const { return m_target; }

    CVariable* GetVariable() override { return m_target; }
    int32_t GetKind() const override { return kKindFormula; }
    int Recalc() override;
    int32_t GetValue() override;

    CExprCode* GetCode() const { return m_code.get(); }
    int GetCodeEntry() const { return m_code ? m_code->GetCodeEntry() : -1; }
    int CompileCode();

private:
    CVariable* m_target = nullptr;
    std::unique_ptr<CExprCode> m_code;
};
