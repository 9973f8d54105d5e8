// The factory of the track view: registered under the track view's key rather than a menu
// command, since every song opens with this view; it makes the frame and grid of a new song's
// window and otherwise creates nothing.
#pragma once

#include "views/base/AppViewFactory.h"

class CTrackViewFactory : public CAppViewFactory {
public:
    static const GUID kGuid;     // {8EA627E0-304B-11D2-AF6A-00104BC9200C}, 68-byte states
    static const GUID kOldGuid;  // {14646780-F781-11CF-B2A5-00AA0061EA5D}, 60-byte states

    void GetGuid(GUID& guid) override { guid = kGuid; }
    bool IsGuid(const GUID& guid, uint32_t size) override;
    CView* CreateViewObject(CTunemillDoc* doc) override;
    QMdiSubWindow* CreateFrameObject(CTunemillDoc* doc, QWidget* view) override;
    // The document's existing track view; a second one is never made.
    CAppView* CreateView(CTunemillDoc* doc) override;
};

// The one factory of the run.
CTrackViewFactory* GetTrackViewFactory();
// Enters it in the factory registry (once; later calls change nothing).
void RegisterTrackViewFactory();
