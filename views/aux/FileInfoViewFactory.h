// The factory of the file information view, registered under File > Info (ID_FILE_INFO): one view per
// document; a second press toggles or activates it.
#pragma once

#include "resources/CommandIds.h"
#include "views/base/AppViewFactory.h"

class CFileInfoViewFactory : public CAppViewFactory {
public:
    static const GUID kGuid; // {35E187C0-0A3D-11D0-B2A5-00AA0061EA5D}, 44-byte states
    static constexpr int kCommand = ID_FILE_INFO;

    void GetGuid(GUID& guid) override { guid = kGuid; }
    CView* CreateViewObject(CTunemillDoc* doc) override;
    int GetIconId() override { return 422; }
    QIcon GetFrameIcon() override;
    CAppView* CreateView(CTunemillDoc* doc) override;
    bool HasViewFor(CTunemillDoc* doc) override;
};

CFileInfoViewFactory* GetFileInfoViewFactory();
// Enters it in the factory registry (once; later calls change nothing).
void RegisterFileInfoViewFactory();
