// A named value of a panel (an alias): reference-counted, it deletes itself when the last
// link or code item that names it lets go.
#pragma once

#include "panels/model/Dependent.h"

#include <string>

class CVariable : public CDependent {
public:
    // Registers with the panel, which keeps its variables sorted by name.
    CVariable(CPanel* panel, const char* name);
    ~CVariable() override;

    int AddRef() override;
    int Release() override;
    int SetValue(int32_t value, int notify, CDependent* source, int force) override;
    CVariable* GetVariable() override { return this; }
    CVariable* GetSharedVariable() override { return this; }
    int IsVariable() override { return 1; }
    int32_t GetKind() const override { return kKindVariable; }
    const char* GetName() const override { return m_name.c_str(); }
    int GetRefCount() const { return m_refCount; }

    // Passes a new value on to what reads this variable, by kind.
    void NotifyDependents(int notify, int force);
    // Takes the variable's slot in the panel's value block (compile-all).
    void PrepareCode();
    // Forgets the slot: the panel's variables moved.
    void ForgetSlot() { m_blockOffset = -1; }
    int GetBlockOffset() const { return m_blockOffset; }
    int GetCodeEntry() const { return m_codeEntry; }

private:
    int32_t m_codeEntry = -1;  // a variable has no code of its own
    int32_t m_blockOffset = -1;
    std::string m_name;
    int32_t m_refCount = 0;
    bool m_destroying = false;
};
