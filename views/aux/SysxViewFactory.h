// The factory of the sysx view, registered under View > Sysx (ID_VIEW_SYSX): one view per document in
// a plain song-window frame; a second View > Sysx toggles or activates it.
#pragma once

#include "resources/CommandIds.h"
#include "views/base/AppViewFactory.h"

class CSysxViewFactory : public CAppViewFactory {
public:
    static const GUID kGuid;  // {1464678E-F781-11CF-B2A5-00AA0061EA5D}, 44-byte states
    static constexpr int kCommand = ID_VIEW_SYSX;

    void GetGuid(GUID& guid) override { guid = kGuid; }
    CView* CreateViewObject(CTunemillDoc* doc) override;
    QMdiSubWindow* CreateFrameObject(CTunemillDoc* doc, QWidget* view) override;
    int GetIconId() override { return 417; }
    QIcon GetFrameIcon() override;
    CAppView* CreateView(CTunemillDoc* doc) override;
    bool HasViewFor(CTunemillDoc* doc) override;
};

CSysxViewFactory* GetSysxViewFactory();
// Enters it in the factory registry (once; later calls change nothing).
void RegisterSysxViewFactory();
