/*
 * Provides an empty child window for a song and the factory that creates it, which is registered
 * once under the view's menu command.
 */
#include "plugins/ui/EffectsView.h"

// Ours: the view keeps no state but its frame's placement.
const GUID CEffectsViewFactory::kGuid = {0x5E1F7C3A, 0x2B44, 0x4C6D, {0x9A, 0x0E, 0x31, 0x7B, 0x62, 0xD4, 0x08, 0xC1}};

CEffectsView::CEffectsView(CTunemillDoc* doc, QWidget* parent) : CView(doc, parent)
{
    resize(240, 120);
}

CAppViewFactory* CEffectsView::GetFactory()
{
    return CEffectsViewFactory::Instance();
}

int CEffectsView::GetViewCommandId()
{
    return CEffectsViewFactory::kCommand;
}

void CEffectsView::GetFrameTitle(std::string& title)
{
    // Appended, so that whatever the caller already put in the title stays in front.
    title += " - Effects";
}

CEffectsViewFactory* CEffectsViewFactory::Instance()
{
    static CEffectsViewFactory factory;
    return &factory;
}

void RegisterEffectsViewFactory()
{
    if (!CAppViewFactory::Find(CEffectsViewFactory::kCommand))
        CAppViewFactory::Register(CEffectsViewFactory::kCommand, CEffectsViewFactory::Instance());
}
