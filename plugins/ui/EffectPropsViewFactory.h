// The factory of the effect property views: one view per live effect, opened from an effects
// bin (a second opening of the active one closes it, of another one raises it), closed when its
// effect leaves its chain, stored in window layouts. It has no menu command of its own.
#pragma once

#include "plugins/AudFxFactory.h"
#include "views/base/AppViewFactory.h"

#include <cstdint>

class CEffectPropsViewFactory : public CAppViewFactory {
public:
    static const GUID kGuid;       // {0A8A0C00-C30F-11D1-A8E0-0000A0090DAF}
    static const GUID kOlderGuid;  // {55383100-57FE-11D0-B2A5-00AA0061EA5D}: kind 1 or 0 as a boolean
    // Its key in the registry (no menu command opens it).
    static constexpr int kKey = 2147483645;

    static CEffectPropsViewFactory* Instance();

    void GetGuid(GUID& guid) override { guid = kGuid; }
    // 72-byte records of either identifier.
    bool IsGuid(const GUID& guid, uint32_t size) override;
    CView* CreateViewObject(CTunemillDoc* doc) override;
    int GetIconId() override { return 411; }
    QIcon GetFrameIcon() override;

    // The view of the effect (CAudFxChain::GetEffect, in the chain of kind 0 track, 1 aux bus,
    // 2 output): toggled or raised when one is open, else made and shown as the active child was
    // (maximised or not). Null when the effect has no view.
    static CAppView* OpenPropsView(CTunemillDoc* doc, uint64_t effect, const FxInfo& info, int kind);
    // Closes the effect's view, when one is open (the effect left its chain).
    static void CloseViewOf(uint64_t effect);
};

// Enters it in the factory registry (once; later calls change nothing).
void RegisterEffectPropsViewFactory();
