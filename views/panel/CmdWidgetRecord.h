// The commit of a widget recording: the recorded moves written into their tracks as the one undo
// step "Recording"; the undo restores every track of the song.
#pragma once

#include "editing/Command.h"

class CWidgetRecorder;

class CCmdWidgetRecord : public CCommand {
public:
    // The recorder stays the caller's; the command reads it only while it runs.
    explicit CCmdWidgetRecord(const CWidgetRecorder* recorder) : m_recorder(recorder) {}
    const char* GetName() override;
    int GetCommandId() override { return -1; }
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;

private:
    const CWidgetRecorder* m_recorder;
};
