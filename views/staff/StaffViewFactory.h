// The factory of the staff view, registered under View > Staff (ID_VIEW_STAFF): a staff view of the
// tracks the active view names, in its own frame; none for a song with a meter the view cannot
// show. It also reads the state records of the older kind.
#pragma once

#include "resources/CommandIds.h"
#include "views/base/AppViewFactory.h"

class CStaffViewFactory : public CAppViewFactory {
public:
    static const GUID kGuid;     // {1365EEE0-934C-11D1-BBF3-00AA00B62E51}, 76 + 4N bytes
    static const GUID kOldGuid;  // {474F3600-58DB-11D0-9D8D-00AA00A351BE}, 68 + 4N bytes
    static constexpr int kCommand = ID_VIEW_STAFF;

    void GetGuid(GUID& guid) override { guid = kGuid; }
    bool IsGuid(const GUID& guid, uint32_t size) override;
    CView* CreateViewObject(CTunemillDoc* doc) override;
    QMdiSubWindow* CreateFrameObject(CTunemillDoc* doc, QWidget* view) override;
    CAppView* CreateView(CTunemillDoc* doc) override;
    int GetIconId() override { return 416; }
    QIcon GetFrameIcon() override;
};

CStaffViewFactory* GetStaffViewFactory();
// Enters it in the factory registry (once; later calls change nothing).
void RegisterStaffViewFactory();
