/*
 * Takes a view command from its id to a window and does the walks over the open views. OpenView
 * looks up the factory, lets it make, activate or toggle a view, and starts a new one with the
 * state of another of its kind. The walks use the set of live views, copied before calls that may
 * change it, and the child windows of the MDI area. That area comes from the installed view host;
 * without a host, lookups that need it find nothing.
 */
#include "views/base/AppViews.h"

#include "resources/CommandIds.h"
#include "views/base/AppView.h"
#include "views/base/AppViewFactory.h"
#include "views/base/View.h"
#include "views/base/ViewTrace.h"
#include "document/WindowLayout.h"
#include "views/base/ViewHost.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <vector>

namespace {

bool g_closingViews = false;
bool g_opening = false;
CAppView* g_opener = nullptr;

// The views of kinds that exist once per document close when chosen again while active.
bool TogglesClosed(int id)
{
    switch (id) {
    case ID_VIEW_CONSOLE: // console
    case ID_VIEW_VIDEO: // video
    case ID_VIEW_BIG_TIME: // big time
    case ID_VIEW_MARKERS: // markers
    case ID_VIEW_TEMPO: // tempo
    case ID_VIEW_METER_KEY: // meter/key
    case ID_VIEW_SYSX: // system-exclusive banks
        return true;
    default:
        return false;
    }
}

// Holds back the main window's painting for a scope. Only a lock that found updates enabled turns
// them on again, so an inner lock does not end an outer one early.
class CMainLock {
public:
    CMainLock()
    {
        IViewHost* host = IViewHost::GetInstalled();
        m_frame = host ? host->GetMainWindow() : nullptr;
        if (m_frame) {
            m_wasEnabled = m_frame->updatesEnabled();
            m_frame->setUpdatesEnabled(false);
        }
    }
    ~CMainLock()
    {
        if (m_frame && m_wasEnabled)
            m_frame->setUpdatesEnabled(true);
    }

private:
    QWidget* m_frame = nullptr;
    bool m_wasEnabled = true;
};

} // namespace

QMdiArea* GetAppMdiArea()
{
    IViewHost* host = IViewHost::GetInstalled();
    return host ? host->GetMdiArea() : nullptr;
}

CAppView* FindAppView(QWidget* window)
{
    if (!window)
        return nullptr;
    if (auto* view = dynamic_cast<CAppView*>(window))
        return view;
    if (auto* view = dynamic_cast<CAppView*>(window->parentWidget()))
        return view;
    for (QWidget* child : window->findChildren<QWidget*>())
        if (auto* view = dynamic_cast<CAppView*>(child))
            return view;
    return nullptr;
}

CAppView* GetActiveAppView()
{
    QMdiArea* area = GetAppMdiArea();
    return area ? FindAppView(area->currentSubWindow()) : nullptr;
}

CAppView* FindTrackAppView(CTunemillDoc* doc)
{
    CAppViewFactory* factory = CAppViewFactory::Find(CAppViewFactory::kTrackViewKey);
    if (!factory || !doc)
        return nullptr;
    for (CAppView* view : CAppView::GetAllViews())
        if (view->GetFactory() == factory && view->GetViewDocument() == doc)
            return view;
    return nullptr;
}

bool GetTracksForCommand(CTunemillDoc* doc, int flag, std::set<CTrack*>& tracks)
{
    // During an opening a null g_opener counts too: the active view is then passed over and the
    // document's track view answers.
    CAppView* active = g_opening ? g_opener : GetActiveAppView();
    if (active && active->GetTracks(flag, tracks))
        return true;
    CAppView* trackView = FindTrackAppView(doc);
    return trackView && trackView->GetTracks(flag, tracks);
}

void CloseDocumentViews(CTunemillDoc* doc)
{
    // The earlier value is put back at the end, so a nested call does not clear the flag for the
    // outer one.
    const bool wasClosing = g_closingViews;
    g_closingViews = true;
    const std::set<CAppView*>& all = CAppView::GetAllViews();
    // DestroyFrame may change the live set, so the loop runs over a copy and looks each pointer up
    // in the set before using it.
    const std::vector<CAppView*> views(all.rbegin(), all.rend());
    for (CAppView* view : views) {
        // A view may take others down with its frame.
        if (!all.count(view) || !view->ClosesWithDocument())
            continue;
        if (view->GetViewDocument() == doc)
            view->DestroyFrame();
    }
    g_closingViews = wasClosing;
}

void SetOpeningView(CAppView* opener, bool opening)
{
    g_opener = opening ? opener : nullptr;
    g_opening = opening;
}

bool IsClosingDocumentViews()
{
    return g_closingViews;
}

bool StoreViewsInSong(CTunemillDoc* doc)
{
    const std::set<CAppView*>& all = CAppView::GetAllViews();
    // Views of every document store their state here; doc counts only for the layout below.
    for (CAppView* view : std::vector<CAppView*>(all.begin(), all.end()))
        if (all.count(view))
            view->StoreInSong();
    return StoreLayoutInSong(doc);
}

namespace {
AutomationEditorOpener g_automationEditorOpener = nullptr;
} // namespace

void SetAutomationEditorOpener(AutomationEditorOpener opener)
{
    g_automationEditorOpener = opener;
}

bool OpenAutomationEditorView(CTunemillDoc* doc, int trackNumber, int controller, int channel)
{
    return g_automationEditorOpener && doc && g_automationEditorOpener(doc, trackNumber, controller, channel);
}

bool OpenView(CTunemillDoc* doc, int id)
{
    CAppViewFactory* factory = CAppViewFactory::Find(id);
    if (!factory)
        return false;
    QMdiArea* area = GetAppMdiArea();
    QMdiSubWindow* active = area ? area->currentSubWindow() : nullptr;
    // Read before CreateView, which may make another frame the current one.
    const bool maximized = active && active->isMaximized();
    CMainLock lock;
    // Asked before CreateView, after which the new view itself could count as existing.
    const bool existed = factory->HasViewFor(doc);
    CAppView* view = factory->CreateView(doc);
    if (view && !existed) {
        // A new view starts like the most recent one of its kind.
        if (CAppView* other = FindOtherViewOfFactory(factory, view))
            other->SaveStateToRegistry();
        // The registry carries the state across, so the other view has to save before the new one
        // loads.
        view->LoadStateFromRegistry();
        view->ShowFrameState(maximized ? 3 : 1);
    }
    if (view && area)
        TraceViewFrame(id, view->GetChildFrame(), area->viewport());
    // True means that a factory was found for the command, even if CreateView gave no view back.
    return true;
}

CAppView* ToggleOrActivateView(CAppView* view)
{
    QMdiSubWindow* frame = view ? view->GetChildFrame() : nullptr;
    if (!frame)
        return view;
    QMdiArea* area = frame->mdiArea();
    // Tested first, so a minimised frame is restored even when it is the current one of a kind
    // that toggles.
    if (frame->isMinimized()) {
        frame->showNormal();
    } else if (TogglesClosed(view->GetViewCommandId()) && area && area->currentSubWindow() == frame) {
        view->DestroyFrame();
        // Null tells the caller not to go on using the view whose frame was just destroyed.
        return nullptr;
    } else if (area) {
        area->setActiveSubWindow(frame);
    }
    return view;
}

CAppView* FindOtherViewOfFactory(CAppViewFactory* factory, CAppView* skip)
{
    QMdiArea* area = GetAppMdiArea();
    if (!area || !factory)
        return nullptr;
    // Qt lists the topmost window last in this order, so the walk below runs backwards.
    const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        CAppView* view = FindAppView(*it);
        if (view && view != skip && view->GetFactory() == factory)
            return view;
    }
    return nullptr;
}
