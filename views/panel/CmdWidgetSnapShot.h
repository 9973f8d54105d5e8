// Snapshot: every widget's current value written into its track at the song's Now time, as one
// undo step; the undo restores every track of the song.
#pragma once

#include "editing/Command.h"

class CPanel;

class CCmdWidgetSnapShot : public CCommand {
public:
    explicit CCmdWidgetSnapShot(CPanel* panel) : m_panel(panel) {}
    const char* GetName() override { return "Snapshot"; }
    int GetCommandId() override { return -1; }
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;

private:
    CPanel* m_panel;
};

// The panel view's Snapshot: nothing while the transport runs; otherwise the command runs on the
// document and becomes an undo step when done. False when nothing was done.
class CTunemillDoc;
bool TakePanelSnapshot(CTunemillDoc* document, CPanel* panel);

// Both panel commands duplicate every track of the song with all its clips and their linked ones.
bool DuplicateEveryTrack(CSelection* selection, CDuperSwapper* swapper);
