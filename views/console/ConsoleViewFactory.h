// The factory of the console view, registered under View > Console: one console per document in a
// plain song-window frame; a second View > Console closes or activates it.
#pragma once

#include "resources/CommandIds.h"
#include "views/base/AppViewFactory.h"

class CConsoleViewFactory : public CAppViewFactory {
public:
    static const GUID kGuid;       // {B9B97F00-20A5-11D2-8CE5-00C04FF6549D}
    static const GUID kOlderGuid;  // {332DC840-D840-11D1-9134-00600817CDCA}, layouts of the older console
    static constexpr int kCommand = ID_VIEW_CONSOLE;

    void GetGuid(GUID& guid) override { guid = kGuid; }
    bool IsGuid(const GUID& guid, uint32_t size) override;
    CView* CreateViewObject(CTunemillDoc* doc) override;
    int GetIconId() override { return 420; }
    QIcon GetFrameIcon() override;
    CAppView* CreateView(CTunemillDoc* doc) override;
    bool HasViewFor(CTunemillDoc* doc) override;
    bool OnAppInit() override;
    bool OnAppExit() override;
};

class CScheduleThread;
// The program-wide schedule thread, started with the program.
CScheduleThread& GetConsoleScheduleThread();

CConsoleViewFactory* GetConsoleViewFactory();
// Enters it in the factory registry (once; later calls change nothing).
void RegisterConsoleViewFactory();
