/*
 * Keeps the view factories under integer keys and builds a view together with its MDI frame.
 * CreateView makes the widget, wraps it in a frame, shows that and runs the initial update, then
 * looks up the CAppView to return. The calls for program start and exit walk the registry by
 * position and stop at the first factory that answers false, so those after it are not called.
 */
#include "views/base/AppViewFactory.h"

#include "views/base/AppView.h"
#include "views/base/AppViews.h"
#include "views/base/ChildFrame.h"
#include "views/base/FramePlacement.h"
#include "views/base/View.h"
#include "document/WindowLayoutOptions.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

CDict<int, CAppViewFactory*>& Registry()
{
    // Created on first use, so factories can register during static initialisation.
    static CDict<int, CAppViewFactory*> registry(16);
    return registry;
}

} // namespace

QMdiSubWindow* CAppViewFactory::CreateFrameObject(CTunemillDoc* doc, QWidget* view)
{
    return new CChildFrame(doc, view);
}

bool CAppViewFactory::IsGuid(const GUID& guid, uint32_t)
{
    GUID mine{};
    GetGuid(mine);
    return mine == guid;
}

CAppView* CAppViewFactory::CreateView(CTunemillDoc* doc)
{
    QMdiArea* area = GetAppMdiArea();
    if (!area)
        return nullptr;
    CView* view = CreateViewObject(doc);
    if (!view)
        return nullptr;
    QMdiSubWindow* frame = CreateFrameObject(doc, view);
    if (!frame) {
        // No frame has taken the view over yet, so it must be deleted here.
        delete view;
        return nullptr;
    }
    if (GetIconId())
        if (const QIcon icon = GetFrameIcon(); !icon.isNull())
            frame->setWindowIcon(icon);
    // The frame's help context.
    if (GetHelpId())
        frame->setProperty("hdHelpId", GetHelpId());
    TrackFramePlacement(frame);
    // Read before the new frame is added and shown, since that can change which view is active.
    CAppView* opener = GetActiveAppView();
    area->addSubWindow(frame);
    frame->show();
    // The opener is set only around OnInitialUpdate and cleared right after it.
    SetOpeningView(opener, true);
    view->OnInitialUpdate();
    SetOpeningView(nullptr, false);
    // The area placed the frame at the size it had before the view sized it.
    KeepFrameInsideArea(frame);
    if (auto* child = dynamic_cast<CChildFrame*>(frame))
        child->OnUpdateFrameTitle();
    return FindAppView(frame);
}

ILayoutView* CAppViewFactory::CreateLayoutView(CTunemillDoc* doc)
{
    return CreateView(doc);
}

bool CAppViewFactory::Register(int key, CAppViewFactory* factory)
{
    // The first registration of a key stands; a second one, or a null factory, gets false.
    if (!factory || Registry().Contains(key))
        return false;
    return Registry().Add(key, factory);
}

void CAppViewFactory::Unregister(int key)
{
    Registry().RemoveKey(key);
}

CAppViewFactory* CAppViewFactory::Find(int key)
{
    CAppViewFactory* factory = nullptr;
    return Registry().Lookup(key, factory) ? factory : nullptr;
}

const CDict<int, CAppViewFactory*>& CAppViewFactory::GetRegistry()
{
    return Registry();
}

bool CAppViewFactory::InitAll()
{
    const CDict<int, CAppViewFactory*>& registry = Registry();
    for (int i = 0; i < registry.GetCount(); ++i)
        if (!registry.GetValueAt(i)->OnAppInit())
            return false;
    return true;
}

bool CAppViewFactory::AfterInitAll()
{
    // Read before the first OnAppInitDone, so each factory finds the layout options loaded.
    CWindowLayoutOptions::Read();
    const CDict<int, CAppViewFactory*>& registry = Registry();
    for (int i = 0; i < registry.GetCount(); ++i)
        if (!registry.GetValueAt(i)->OnAppInitDone())
            return false;
    return true;
}

bool CAppViewFactory::ExitAll()
{
    // Views go before the factories' exit calls, because a view still asks its factory for its
    // GUID when saving state.
    CloseDocumentViews(nullptr);
    const CDict<int, CAppViewFactory*>& registry = Registry();
    for (int i = 0; i < registry.GetCount(); ++i)
        if (!registry.GetValueAt(i)->OnAppExit())
            return false;
    return true;
}
