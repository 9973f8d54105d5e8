// The active song document's Step Record and Auto Shuttle commands.
#pragma once

#include "resources/CommandIds.h"
#include "views/base/CmdTarget.h"

class CTunemillDoc;
class QWidget;

class CDocRecordCommands : public CCmdTarget {
public:
    static constexpr int kStepRecordId = ID_STEP_RECORD;
    static constexpr int kAutoShuttleId = ID_AUTO_SHUTTLE;

    bool OnCmdMsg(int id, CCmdUI* ui) override;

    // The dialogs on a document, as the commands run them.
    static void RunStepRecord(CTunemillDoc* doc, QWidget* parent);
    static void RunAutoShuttle(CTunemillDoc* doc, QWidget* parent);

private:
    void OnStepRecord(int id);
    void OnUpdateStepRecord(CCmdUI* ui);
    void OnAutoShuttle(int id);
    void OnUpdateAutoShuttle(CCmdUI* ui);
    static const SCmdEntry<CDocRecordCommands> kCommands[];
};
