// The factory of the event list, registered under View > Event List (ID_VIEW_EVENT_LIST): a new list of the
// tracks the active view names, in its own frame.
#pragma once

#include "resources/CommandIds.h"
#include "views/base/AppViewFactory.h"

class CEventViewFactory : public CAppViewFactory {
public:
    static const GUID kGuid;  // {14646781-F781-11CF-B2A5-00AA0061EA5D}
    static constexpr int kCommand = ID_VIEW_EVENT_LIST;

    void GetGuid(GUID& guid) override { guid = kGuid; }
    CView* CreateViewObject(CTunemillDoc* doc) override;
    QMdiSubWindow* CreateFrameObject(CTunemillDoc* doc, QWidget* view) override;
    int GetIconId() override { return 410; }
    QIcon GetFrameIcon() override;
};

CEventViewFactory* GetEventViewFactory();
// Enters it in the factory registry (once; later calls change nothing).
void RegisterEventViewFactory();
