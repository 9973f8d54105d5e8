// The factory of the tempo view, registered under View > Tempo (ID_VIEW_TEMPO): one tempo frame per
// document; a second View > Tempo toggles or activates the one that is open.
#pragma once

#include "resources/CommandIds.h"
#include "views/base/AppViewFactory.h"

class CTempoViewFactory : public CAppViewFactory {
public:
    static const GUID kGuid;  // {604AF580-6980-11D0-9D8D-00AA00A351BE}, 60-byte states
    static constexpr int kCommand = ID_VIEW_TEMPO;

    void GetGuid(GUID& guid) override { guid = kGuid; }
    CView* CreateViewObject(CTunemillDoc* doc) override;
    QMdiSubWindow* CreateFrameObject(CTunemillDoc* doc, QWidget* view) override;
    int GetIconId() override { return 418; }
    QIcon GetFrameIcon() override;
    CAppView* CreateView(CTunemillDoc* doc) override;
    bool HasViewFor(CTunemillDoc* doc) override;
};

CTempoViewFactory* GetTempoViewFactory();
// Enters it in the factory registry (once; later calls change nothing).
void RegisterTempoViewFactory();
