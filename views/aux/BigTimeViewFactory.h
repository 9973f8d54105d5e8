// The factory of the big time view, registered under View > Big Time (ID_VIEW_BIG_TIME): one view per
// document in a plain song-window frame; a second View > Big Time toggles or activates it.
#pragma once

#include "resources/CommandIds.h"
#include "views/base/AppViewFactory.h"

class CBigTimeViewFactory : public CAppViewFactory {
public:
    static const GUID kGuid;  // {1464678B-F781-11CF-B2A5-00AA0061EA5D}, 44-byte states
    static constexpr int kCommand = ID_VIEW_BIG_TIME;

    void GetGuid(GUID& guid) override { guid = kGuid; }
    CView* CreateViewObject(CTunemillDoc* doc) override;
    QMdiSubWindow* CreateFrameObject(CTunemillDoc* doc, QWidget* view) override;
    int GetIconId() override { return 421; }
    QIcon GetFrameIcon() override;
    CAppView* CreateView(CTunemillDoc* doc) override;
    bool HasViewFor(CTunemillDoc* doc) override;
};

CBigTimeViewFactory* GetBigTimeViewFactory();
// Enters it in the factory registry (once; later calls change nothing).
void RegisterBigTimeViewFactory();
