// Insert Time/Measures: opens a gap at a time by moving what follows (events, and optionally
// markers, meter/key and tempo changes); a clip that straddles the time is split in two.
#pragma once

#include "editing/CmdInsertTimeProps.h"
#include "editing/Command.h"
#include "editing/Selection.h"
#include "resources/CommandIds.h"

class CCmdInsertTime : public CCommand, public CCmdInsertTimeProps, public IForEachStream, public IForEachMarker {
public:
    static constexpr int kCommandId = ID_INSERT_TIME;

    int GetCommandId() override { return kCommandId; }
    bool Execute(CSelection* selection) override;
    // at, amount, units (0 measures, 1 ticks, 2 seconds, 3 frames), events, markers, meters, tempos,
    // and locked (whether markers locked to SMPTE move too).
    bool SetOption(const std::string& name, const std::string& value, std::string& error) override;
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;
    int OnStream(CSelection* selection, CStream* clip) override;
    int OnMarker(CSelection* selection, int index) override;

    // The options Execute proposes for a selection (before the dialog).
    void ProposeFor(CSelection* selection);
    int64_t GetOffset() const { return m_offset; }

private:
    bool MoveClip(CStream* clip);

    int64_t m_offset = 0;
    bool m_moveLocked = false;
};
