// What a widget does with its value. Here: the dependent kind and the check every text field
// of the property dialogs runs; sending comes with the panel model.
#pragma once

#include "panels/model/Dependent.h"

class CAction : public CDependent {
public:
    explicit CAction(CPanel* panel);
    ~CAction() override;

    int32_t GetKind() const override { return kKindAction; }
    // 1 when the text is acceptable: a formula, else an expression; a blank text only when not
    // required. The error state tells the dialog what failed and where. Leaves nothing behind.
    int CheckText(const char* text, int required);
    int GetCodeEntry() const { return m_codeEntry; }

private:
    int32_t m_codeEntry = -1;
};
