// The factory of the piano roll, registered under View > Piano Roll (ID_VIEW_PIANO_ROLL): a new piano roll of
// the tracks the active view names, its frame made around the note pane. It also accepts the
// state records of the older kind (96 bytes).
#pragma once

#include "resources/CommandIds.h"
#include "views/base/AppViewFactory.h"

class CPianoRollViewFactory : public CAppViewFactory {
public:
    static const GUID kGuid;     // {AF938601-3055-11D2-AF6A-00104BC9200C}, 100-byte states
    static const GUID kOldGuid;  // {3C01CA00-9009-11D0-BBF3-00AA00A864A5}, 96-byte states
    static constexpr int kCommand = ID_VIEW_PIANO_ROLL;

    void GetGuid(GUID& guid) override { guid = kGuid; }
    bool IsGuid(const GUID& guid, uint32_t size) override;
    CView* CreateViewObject(CTunemillDoc* doc) override;
    QMdiSubWindow* CreateFrameObject(CTunemillDoc* doc, QWidget* view) override;
    int GetIconId() override { return 415; }
    QIcon GetFrameIcon() override;
};

CPianoRollViewFactory* GetPianoRollViewFactory();
// Enters it in the factory registry (once; later calls change nothing).
void RegisterPianoRollViewFactory();
// The console's "Edit Automation Data...": a piano roll of the active song as the controller
// editor of one track's control.
bool OpenAutomationEditor(CTunemillDoc* doc, int trackNumber, int controller, int channel);
