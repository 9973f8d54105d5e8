// The panel's registers, value block and compile-all.
#include "panels/model/Panel.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "panels/model/Action.h"
#include "panels/model/Expression.h"
#include "panels/model/Formula.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/Variable.h"
#include "song/Seq.h"

#include <new>
#include <strings.h>

CPanel::CPanel(IPanelcraftHostApp* host, CSeq* song) : m_host(host), m_song(song), m_actions(16), m_formulas(16), m_expressions(16) {}

CPanel::~CPanel()
{
    // Dependents that outlive the panel must not reach back into it.
    for (int i = 0; i < m_variables.GetCount(); ++i)
        m_variables.GetAt(i)->m_panel = nullptr;
    for (int i = 0; i < m_formulas.GetCount(); ++i)
        m_formulas.GetAt(i)->m_panel = nullptr;
    for (int i = 0; i < m_expressions.GetCount(); ++i)
        m_expressions.GetAt(i)->m_panel = nullptr;
    for (int i = 0; i < m_actions.GetCount(); ++i)
        m_actions.GetAt(i)->m_panel = nullptr;
}

int32_t CPanel::GetNow() const
{
    return m_song ? m_song->GetNow() : 0;
}

void CPanel::VariablesMoved()
{
    FreeValueBlock();
    m_compiler.Disable();
    for (int i = 0; i < m_variables.GetCount(); ++i)
        m_variables.GetAt(i)->ForgetSlot();
}

void CPanel::AddVariable(CVariable* variable)
{
    if (!variable)
        return;
    VariablesMoved();
    int at = 0;
    const int n = m_variables.GetCount();
    while (at < n && strcasecmp(m_variables.GetAt(at)->GetName(), variable->GetName()) < 0)
        ++at;
    m_variables.InsertAt(at < n ? at : -1, variable);
}

void CPanel::RemoveVariable(CVariable* variable)
{
    if (!variable || !m_variables.Remove(variable))
        return;
    VariablesMoved();
}

void CPanel::AddFormula(CFormula* formula)
{
    if (formula)
        m_formulas.Add(formula);
}

void CPanel::RemoveFormula(CFormula* formula)
{
    if (formula)
        m_formulas.Remove(formula);
}

void CPanel::AddExpression(CExpression* expression)
{
    if (expression)
        m_expressions.Add(expression);
}

void CPanel::RemoveExpression(CExpression* expression)
{
    if (expression)
        m_expressions.Remove(expression);
}

void CPanel::AddAction(CAction* action)
{
    if (action)
        m_actions.Add(action);
}

void CPanel::RemoveAction(CAction* action)
{
    if (action)
        m_actions.Remove(action);
}

CVariable* CPanel::FindVariable(const char* name) const
{
    if (!name)
        return nullptr;
    for (int i = 0; i < m_variables.GetCount(); ++i) {
        CVariable* v = m_variables.GetAt(i);
        if (strcasecmp(v->GetName(), name) == 0)
            return v;
    }
    return nullptr;
}

CVariable* CPanel::GetVariable(const char* name)
{
    if (CVariable* v = FindVariable(name))
        return v;
    return new (std::nothrow) CVariable(this, name);
}

CVariable* CPanel::GetVariableAt(int index) const
{
    return index >= 0 && index < m_variables.GetCount() ? m_variables.GetAt(index) : nullptr;
}

int32_t* CPanel::GetValueBlock()
{
    if (m_valueBlock.empty()) {
        const int n = m_variables.GetCount();
        // At least one slot, so that an empty panel still has a block.
        m_valueBlock.assign(n > 0 ? n : 1, 0);
        for (int i = 0; i < n; ++i)
            m_valueBlock[i] = m_variables.GetAt(i)->GetStoredValue();
    }
    return m_valueBlock.data();
}

void CPanel::FreeValueBlock()
{
    std::vector<int32_t>().swap(m_valueBlock);
}

int CPanel::GetValueSlot(CVariable* variable) const
{
    int i = 0;
    return m_variables.Find(variable, i) ? i * 4 : 0;
}

void CPanel::StoreSlot(int offset, int32_t value)
{
    if (offset >= 0 && size_t(offset / 4) < m_valueBlock.size())
        m_valueBlock[offset / 4] = value;
}

void CPanel::CompileAll(int showProgress)
{
    m_compiler.Reset();
    if (!m_host || !m_host->IsCompilationEnabled())
        return;
    const int total = m_variables.GetCount() + m_formulas.GetCount() + m_expressions.GetCount();
    const char* caption = GetResString(GetResourceModule(), kStrCompilingPanelcraft);
    if (showProgress)
        m_host->ShowProgress(nullptr, 0, total, caption, 0);
    // The block is laid out afresh in list order, filled from the variables.
    FreeValueBlock();
    int done = 0;
    auto step = [&]() {
        ++done;
        if (showProgress && !m_host->ShowProgress(nullptr, done, total, caption, 0)) {
            m_compiler.Reset();
            return false;
        }
        return true;
    };
    for (int i = 0; i < m_variables.GetCount(); ++i) {
        m_variables.GetAt(i)->PrepareCode();
        if (!step())
            return;
    }
    for (int i = 0; i < m_formulas.GetCount(); ++i) {
        m_formulas.GetAt(i)->CompileCode();
        if (!step())
            return;
    }
    for (int i = 0; i < m_expressions.GetCount(); ++i) {
        m_expressions.GetAt(i)->CompileCode();
        if (!step())
            return;
    }
    if (showProgress)
        m_host->ShowProgress(nullptr, 0, 0, caption, 0);
    GetValueBlock();
    m_compiler.Finish();
}
