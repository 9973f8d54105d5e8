// A probe that asks the update handlers whether a command is enabled before a script, a key
// binding or a list fires it. A command that no target handles answers false.
#pragma once

#include "views/base/CmdUI.h"

class CCanDoCmdUI : public CCmdUI {
public:
    void Enable(bool on = true) override;
    void SetCheck(int) override {}
    void SetText(const char*) override {}

    bool CanDo(int id);

private:
    bool m_answer = false;
};
