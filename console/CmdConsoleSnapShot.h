// Every console control's value written as a controller event at Now, as one undo step "Snapshot".
#pragma once

#include "editing/Command.h"

class CConsoleModel;

class CCmdConsoleSnapShot : public CCommand {
public:
    explicit CCmdConsoleSnapShot(CConsoleModel* console) : m_console(console) {}

    const char* GetName() override;
    int GetCommandId() override { return -1; }
    bool CanAudition() override { return false; }
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;

private:
    CConsoleModel* m_console;
    CDuperSwapper* m_swapper = nullptr;
};
