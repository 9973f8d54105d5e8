/*
 * Opens the meters view for a document, or hands an already open one to ToggleOrActivateView, and
 * enters one shared factory object under its command during static initialisation.
 */
#include "views/audio/AudioMetersViewFactory.h"

#include "views/audio/AudioMetersView.h"
#include "views/base/AppViews.h"

// Our own identifier: the view keeps nothing but its placement in layouts.
const GUID CAudioMetersViewFactory::kGuid = {0x6D3B51A0, 0x3C2E, 0x4B8A, {0x9E, 0x41, 0x5A, 0x27, 0x10, 0x8C, 0x33, 0x87}};

CView* CAudioMetersViewFactory::CreateViewObject(CTunemillDoc* doc)
{
    return new CAudioMetersView(doc);
}

CAppView* CAudioMetersViewFactory::CreateView(CTunemillDoc* doc)
{
    if (CAudioMetersView* view = CAudioMetersView::FindFor(doc))
        return ToggleOrActivateView(view);
    return CAppViewFactory::CreateView(doc);
}

bool CAudioMetersViewFactory::HasViewFor(CTunemillDoc* doc)
{
    return CAudioMetersView::FindFor(doc) != nullptr;
}

CAudioMetersViewFactory* GetAudioMetersViewFactory()
{
    // Built on the first call, so the registration below gets a finished object whenever its
    // initialiser runs.
    static CAudioMetersViewFactory factory;
    return &factory;
}

void RegisterAudioMetersViewFactory()
{
    // A second call finds the command taken and leaves that entry alone.
    if (!CAppViewFactory::Find(CAudioMetersViewFactory::kCommand))
        CAppViewFactory::Register(CAudioMetersViewFactory::kCommand, GetAudioMetersViewFactory());
}

namespace {

const bool g_audioMetersRegistered = (RegisterAudioMetersViewFactory(), true);

} // namespace
