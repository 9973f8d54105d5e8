// Postfix formula code: items emitted by the parser, detached into an exact-size folded copy,
// evaluated by a stack interpreter or by the panel's generated code.
#pragma once

#include "panels/model/ExprToken.h"

#include <cstdint>
#include <string>

class CDependent;
class CPanel;
class CVariable;

struct CExprItem {
    int32_t opcode = 0;
    union {
        int32_t value;        // kTokNumber
        CVariable* variable;  // kTokIdentifier; the item holds a reference
    };
    CExprItem() : variable(nullptr) {}
};

constexpr int kExprMaxItems = 1024;  // the scratch buffer's size
constexpr int kExprStackSize = 256;  // entries of the interpreter's stack

class CExprCode {
public:
    CExprCode() = default;
    ~CExprCode();
    CExprCode(const CExprCode&) = delete;
    CExprCode& operator=(const CExprCode&) = delete;

    // Makes this the parser's target: the program-wide scratch buffer of 1024 items.
    void Reset(CPanel* panel);
    // Appends one item; 0 when the buffer is full or the variable cannot be had.
    int Emit(int32_t opcode, const CExprToken& token);
    // A new folded code owning the items and their references; this one is left empty.
    CExprCode* Detach();
    // Releases the variables of the items and frees them.
    void Clear();
    void Fold();

    // 1 and the value, or 0 when the code cannot be evaluated.
    int Evaluate(int32_t* out);
    // Evaluates items first .. last - 1 (last -1: to the end).
    int Run(int32_t* out, int first = 0, int last = -1);
    // The interpreter alone, whatever the panel's compiled code says.
    int Interpret(int32_t* out, int first = 0, int last = -1) const;

    void SetDirectVariable(CVariable* variable) { m_directVariable = variable; }
    CVariable* GetDirectVariable() const { return m_directVariable; }
    bool IsConstant() const { return m_count == 1 && m_items[0].opcode == kTokNumber; }
    // Links the owner to every variable the code reads, in item order.
    void LinkVariables(CDependent* owner);

    int GetCount() const { return m_count; }
    const CExprItem& GetItem(int i) const { return m_items[i]; }
    CPanel* GetPanel() const { return m_panel; }
    int GetCodeEntry() const { return m_codeEntry; }
    void SetCodeEntry(int entry) { m_codeEntry = entry; }

    // The items' display texts separated by blanks ("6 x +").
    std::string GetDisplayText() const;
    static std::string GetOpcodeText(const CExprItem& item);

private:
    void RemoveItems(int at, int n);

    int m_codeEntry = -1;
    CPanel* m_panel = nullptr;
    CExprItem* m_items = nullptr;
    int m_capacity = 0;
    int m_count = 0;
    CVariable* m_directVariable = nullptr;
    bool m_scratch = false;
    bool m_wellFormed = false;  // set when detached; folding keeps it
};
