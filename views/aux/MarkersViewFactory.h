// The factory of the markers view, registered under View > Markers (ID_VIEW_MARKERS): one view per
// document in a plain child frame; a second View > Markers toggles or activates it.
#pragma once

#include "resources/CommandIds.h"
#include "views/base/AppViewFactory.h"

class CMarkersViewFactory : public CAppViewFactory {
public:
    static const GUID kGuid;  // {14646789-F781-11CF-B2A5-00AA0061EA5D}, 44-byte states
    static constexpr int kCommand = ID_VIEW_MARKERS;

    void GetGuid(GUID& guid) override { guid = kGuid; }
    CView* CreateViewObject(CTunemillDoc* doc) override;
    int GetIconId() override { return 413; }
    QIcon GetFrameIcon() override;
    CAppView* CreateView(CTunemillDoc* doc) override;
    bool HasViewFor(CTunemillDoc* doc) override;
    // Installs the marker dialogs (InstallMarkerDialogs).
    bool OnAppInit() override;
};

CMarkersViewFactory* GetMarkersViewFactory();
// Enters it in the factory registry (once; later calls change nothing).
void RegisterMarkersViewFactory();
// The marker dialog of the time ruler and the Markers pick dialog of time fields (F5), installed
// as the program starts.
void InstallMarkerDialogs();
