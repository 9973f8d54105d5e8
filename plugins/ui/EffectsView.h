// The effects view (ID_VIEW_EFFECTS): a plain, empty window of the song; the effects themselves
// are edited in the console's bins and their property views.
#pragma once

#include "resources/CommandIds.h"
#include "views/base/AppView.h"
#include "views/base/AppViewFactory.h"
#include "views/base/View.h"

class CEffectsView : public CView, public CAppView {
public:
    explicit CEffectsView(CTunemillDoc* doc, QWidget* parent = nullptr);

    CAppViewFactory* GetFactory() override;
    int GetViewCommandId() override;
    void GetFrameTitle(std::string& title) override;
};

class CEffectsViewFactory : public CAppViewFactory {
public:
    static const GUID kGuid;
    static constexpr int kCommand = ID_VIEW_EFFECTS;

    static CEffectsViewFactory* Instance();
    void GetGuid(GUID& guid) override { guid = kGuid; }
    CView* CreateViewObject(CTunemillDoc* doc) override { return new CEffectsView(doc); }
};

// Enters it in the factory registry (once; later calls change nothing).
void RegisterEffectsViewFactory();
