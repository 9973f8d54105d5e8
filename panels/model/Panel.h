// The document of one panel. So far: its registers of dependents, the value block compiled
// code reads, the code buffer and compile-all; widgets and files come with the panel model.
#pragma once

#include "QRVUtil/Set.h"
#include "QRVUtil/WList.h"
#include "panels/model/ExprCompiler.h"

#include <cstdint>
#include <vector>

class CAction;
class CExpression;
class CFormula;
class CSeq;
class CVariable;
class IPanelcraftHostApp;

constexpr int kStrCompilingPanelcraft = 29028;

class CPanel {
public:
    CPanel(IPanelcraftHostApp* host, CSeq* song);
    virtual ~CPanel();
    CPanel(const CPanel&) = delete;
    CPanel& operator=(const CPanel&) = delete;

    IPanelcraftHostApp* GetHostApp() const { return m_host; }
    CSeq* GetSeq() const { return m_song; }
    // The song's Now time, 0 without a song.
    int32_t GetNow() const;

    // Registers; called by the dependents' constructors and destructors; null is ignored.
    void AddVariable(CVariable* variable);
    void RemoveVariable(CVariable* variable);
    void AddFormula(CFormula* formula);
    void RemoveFormula(CFormula* formula);
    void AddExpression(CExpression* expression);
    void RemoveExpression(CExpression* expression);
    void AddAction(CAction* action);
    void RemoveAction(CAction* action);

    // Names compare without regard to case.
    CVariable* FindVariable(const char* name) const;
    // The variable of that name, made (and registered) when missing; null without memory.
    CVariable* GetVariable(const char* name);
    CVariable* GetVariableAt(int index) const;
    int GetVariableCount() const { return m_variables.GetCount(); }
    int GetFormulaCount() const { return m_formulas.GetCount(); }
    int GetExpressionCount() const { return m_expressions.GetCount(); }
    int GetActionCount() const { return m_actions.GetCount(); }

    // One 32-bit value per variable in list order, made (filled from the variables) on first use.
    int32_t* GetValueBlock();
    bool HasValueBlock() const { return !m_valueBlock.empty(); }
    void FreeValueBlock();
    // The byte offset of the variable's slot (position times 4); 0 when it is not listed.
    int GetValueSlot(CVariable* variable) const;
    // A variable's new value reaches the block only when the variable is laid out in it.
    void StoreSlot(int offset, int32_t value);
    CExprCompiler& GetCodeBuffer() { return m_compiler; }

    // Generates the code of every formula and expression when the host's setting asks for it,
    // with the host's progress when showProgress; a cancel leaves the buffer empty.
    void CompileAll(int showProgress);

private:
    // Variables added or removed move every slot: the block and the compiled code go until
    // the next compile-all.
    void VariablesMoved();

    IPanelcraftHostApp* m_host = nullptr;
    CSeq* m_song = nullptr;
    CExprCompiler m_compiler;
    std::vector<int32_t> m_valueBlock;
    CSet<CAction*> m_actions;
    CWList<CVariable*> m_variables;
    CSet<CFormula*> m_formulas;
    CSet<CExpression*> m_expressions;
};
