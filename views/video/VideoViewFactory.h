// The factory of the video view, registered under View > Video (ID_VIEW_VIDEO): one view per
// document; a second View > Video toggles or activates it. It also installs the view's side of
// the video commands (IVideoViewLink).
#pragma once

#include "resources/CommandIds.h"
#include "views/base/AppViewFactory.h"

class CVideoViewFactory : public CAppViewFactory {
public:
    static const GUID kGuid;  // {010332E3-339B-11D2-9701-00E0290A0397}
    static constexpr int kCommand = ID_VIEW_VIDEO;

    void GetGuid(GUID& guid) override { guid = kGuid; }
    CView* CreateViewObject(CTunemillDoc* doc) override;
    int GetIconId() override { return 551; }
    CAppView* CreateView(CTunemillDoc* doc) override;
    bool HasViewFor(CTunemillDoc* doc) override;
};

CVideoViewFactory* GetVideoViewFactory();
// Enters it in the factory registry and installs the view link (once).
void RegisterVideoViewFactory();
