#include "views/video/VideoViewFactory.h"

#include "document/TunemillDoc.h"
#include "video/VideoResult.h"
#include "video/edits/VideoSongHost.h"
#include "video/edits/VideoViewLink.h"
#include "views/base/AppViews.h"
#include "views/video/VideoView.h"

const GUID CVideoViewFactory::kGuid = {0x010332E3, 0x339B, 0x11D2, {0x97, 0x01, 0x00, 0xE0, 0x29, 0x0A, 0x03, 0x97}};

namespace {

// What the video commands and the audio view's scrub ask of the document's video view.
class CVideoViewLinkImpl : public IVideoViewLink {
public:
    static CVideoView* ViewOf(ISongDocument* doc)
    {
        return CVideoView::FindVideoView(dynamic_cast<CTunemillDoc*>(doc));
    }
    bool HasVideoView(ISongDocument* doc) override { return ViewOf(doc) != nullptr; }
    int32_t DetachVideoWindow(ISongDocument* doc) override
    {
        CVideoView* view = ViewOf(doc);
        return view ? view->DetachVideoWindow() : vidFail;
    }
    int32_t AttachVideoWindow(ISongDocument* doc) override
    {
        CVideoView* view = ViewOf(doc);
        return view ? view->AttachVideoWindow() : vidFail;
    }
    void DrawTimeAt(ISongDocument* doc, int32_t ticks) override
    {
        if (CVideoView* view = ViewOf(doc))
            view->DrawTimeAt(ticks);
    }
};

}  // namespace

CView* CVideoViewFactory::CreateViewObject(CTunemillDoc* doc) { return new CVideoView(doc); }

CAppView* CVideoViewFactory::CreateView(CTunemillDoc* doc)
{
    if (CVideoView* view = CVideoView::FindVideoView(doc))
        return ToggleOrActivateView(view);
    return CAppViewFactory::CreateView(doc);
}

bool CVideoViewFactory::HasViewFor(CTunemillDoc* doc) { return CVideoView::FindVideoView(doc) != nullptr; }

CVideoViewFactory* GetVideoViewFactory()
{
    static CVideoViewFactory factory;
    return &factory;
}

void RegisterVideoViewFactory()
{
    static CVideoViewLinkImpl link;
    if (!IVideoViewLink::Get())
        IVideoViewLink::Install(&link);
    // The program that shows video reads and writes the project's video through it.
    InstallVideoSongHost();
    if (!CAppViewFactory::Find(CVideoViewFactory::kCommand))
        CAppViewFactory::Register(CVideoViewFactory::kCommand, GetVideoViewFactory());
}

namespace {

// The program links this library whole, so that the view is there from the start.
const bool g_videoViewRegistered = (RegisterVideoViewFactory(), true);

}  // namespace
