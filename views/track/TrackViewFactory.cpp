/*
 * Makes the grid and the frame around it for a document, and enters the factory in the registry
 * during static initialization, before main runs. Asking for a view only looks up the document's
 * existing one.
 */
#include "views/track/TrackViewFactory.h"

#include "views/base/AppViews.h"
#include "views/track/TrackPortDlg.h"
#include "views/track/TrackView.h"
#include "views/track/TrackViewFrame.h"

const GUID CTrackViewFactory::kGuid = {0x8EA627E0, 0x304B, 0x11D2, {0xAF, 0x6A, 0x00, 0x10, 0x4B, 0xC9, 0x20, 0x0C}};
const GUID CTrackViewFactory::kOldGuid = {0x14646780, 0xF781, 0x11CF, {0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D}};

bool CTrackViewFactory::IsGuid(const GUID& guid, uint32_t)
{
    // Both identifiers are accepted whatever the size passed in, so states stored under the older
    // one still find this factory.
    return guid == kGuid || guid == kOldGuid;
}

CView* CTrackViewFactory::CreateViewObject(CTunemillDoc* doc)
{
    return new CTrackView(doc);
}

QMdiSubWindow* CTrackViewFactory::CreateFrameObject(CTunemillDoc* doc, QWidget* view)
{
    return new CTrackViewFrame(doc, dynamic_cast<CTrackView*>(view));
}

CAppView* CTrackViewFactory::CreateView(CTunemillDoc* doc)
{
    return FindTrackAppView(doc);
}

CTrackViewFactory* GetTrackViewFactory()
{
    // Built on the first call, so it is ready even when the static initializer below asks for it.
    static CTrackViewFactory factory;
    return &factory;
}

void RegisterTrackViewFactory()
{
    InstallTrackPortDialog();
    if (!CAppViewFactory::Find(CAppViewFactory::kTrackViewKey))
        CAppViewFactory::Register(CAppViewFactory::kTrackViewKey, GetTrackViewFactory());
}

namespace {

// The program links this library whole, so that the track view is there from the start.
const bool g_registered = (RegisterTrackViewFactory(), true);

} // namespace
