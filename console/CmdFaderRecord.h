// The recorded movements of a console's controls committed into the song as one undo step
// "Recording": every segment becomes a clip of controller events on its strip's track (the
// controller's old events in its range removed), and tracks without an initial volume or pan take
// the first controller 7 or 10 of their events.
#pragma once

#include "editing/Command.h"

#include <cstdint>
#include <vector>

class CConsoleModel;
class CSeq;

class CCmdFaderRecord : public CCommand {
public:
    CCmdFaderRecord(CConsoleModel* console, int32_t commitTime) : m_console(console), m_commitTime(commitTime) {}

    const char* GetName() override;
    int GetCommandId() override { return -1; }
    bool CanAudition() override { return false; }
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;

private:
    CConsoleModel* m_console;
    int32_t m_commitTime;
    CDuperSwapper* m_swapper = nullptr;
};

// Gives every track of the song whose initial volume or pan is unset the value of its first
// controller 7 or 10 (any channel).
void FillInitialVolumePan(CSeq* song);
