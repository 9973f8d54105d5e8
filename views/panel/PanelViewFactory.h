// The factory of panel views, registered under View > Panelcraft: a new panel of the selected
// tracks in its own song window each time; window layouts and panel files bring theirs back.
#pragma once

#include "views/base/AppViewFactory.h"

class CPanelViewFactory : public CAppViewFactory {
public:
    static const GUID kGuid; // {8DAE1E00-8003-11D0-B2A5-00AA0061EA5D}, the panel body's tag too
    static constexpr int kCommand = 32877;

    void GetGuid(GUID& guid) override { guid = kGuid; }
    CView* CreateViewObject(CTunemillDoc* doc) override;
    QMdiSubWindow* CreateFrameObject(CTunemillDoc* doc, QWidget* view) override;
    int GetIconId() override { return 419; }
    QIcon GetFrameIcon() override;
    // Every layout mode, panel files included.
    bool ShouldCreate(int) override { return true; }
    // A view whose creation failed is taken down and the user told; null then.
    CAppView* CreateView(CTunemillDoc* doc) override;
};

CPanelViewFactory* GetPanelViewFactory();
// Enters it in the factory registry (once; later calls change nothing).
void RegisterPanelViewFactory();
