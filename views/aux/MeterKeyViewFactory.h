// The factory of the meter/key view, registered under View > Meter/Key (ID_VIEW_METER_KEY): one view per
// document in a plain child frame; a second View > Meter/Key toggles or activates it.
#pragma once

#include "resources/CommandIds.h"
#include "views/base/AppViewFactory.h"

class CMeterKeyViewFactory : public CAppViewFactory {
public:
    static const GUID kGuid;  // {14646785-F781-11CF-B2A5-00AA0061EA5D}, 44-byte states
    static constexpr int kCommand = ID_VIEW_METER_KEY;

    void GetGuid(GUID& guid) override { guid = kGuid; }
    CView* CreateViewObject(CTunemillDoc* doc) override;
    int GetIconId() override { return 414; }
    QIcon GetFrameIcon() override;
    CAppView* CreateView(CTunemillDoc* doc) override;
    bool HasViewFor(CTunemillDoc* doc) override;
};

CMeterKeyViewFactory* GetMeterKeyViewFactory();
// Enters it in the factory registry (once; later calls change nothing).
void RegisterMeterKeyViewFactory();
