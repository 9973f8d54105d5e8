#include "views/base/DocViewList.h"

#include "views/base/AppView.h"
#include "views/base/AppViewFactory.h"
#include "views/base/AppViews.h"
#include "views/base/ChildFrame.h"
#include "views/base/View.h"
#include "document/TunemillDoc.h"
#include "song/Track.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

std::map<CTunemillDoc*, std::unique_ptr<CDocViewList>>& Lists()
{
    static std::map<CTunemillDoc*, std::unique_ptr<CDocViewList>> lists;
    return lists;
}

template <class T>
void Erase(std::vector<T*>& items, T* item)
{
    items.erase(std::remove(items.begin(), items.end(), item), items.end());
}

} // namespace

CDocViewList* CDocViewList::Find(CTunemillDoc* doc, bool make)
{
    if (!doc)
        return nullptr;
    auto& lists = Lists();
    auto it = lists.find(doc);
    if (it != lists.end())
        return it->second.get();
    if (!make)
        return nullptr;
    auto* list = new CDocViewList(doc);
    lists.emplace(doc, std::unique_ptr<CDocViewList>(list));
    doc->SetViews(list);
    return list;
}

void CDocViewList::DropIfEmpty()
{
    if (!m_views.empty() || !m_frames.empty())
        return;
    m_doc->SetViews(nullptr);
    Lists().erase(m_doc); // deletes this
}

void CDocViewList::AddView(CTunemillDoc* doc, CView* view)
{
    if (CDocViewList* list = Find(doc, true))
        list->m_views.push_back(view);
}

void CDocViewList::RemoveView(CTunemillDoc* doc, CView* view)
{
    if (CDocViewList* list = Find(doc, false)) {
        Erase(list->m_views, view);
        list->DropIfEmpty();
    }
}

void CDocViewList::ForgetViews(CTunemillDoc* doc)
{
    CDocViewList* list = Find(doc, false);
    if (!list)
        return;
    // Forgetting the last one may drop the list.
    const std::vector<CView*> views = list->m_views;
    for (CView* view : views)
        view->ForgetDocument();
}

void CDocViewList::AddFrame(CTunemillDoc* doc, CChildFrame* frame)
{
    if (CDocViewList* list = Find(doc, true))
        list->m_frames.push_back(frame);
}

void CDocViewList::RemoveFrame(CTunemillDoc* doc, CChildFrame* frame)
{
    if (CDocViewList* list = Find(doc, false)) {
        Erase(list->m_frames, frame);
        list->DropIfEmpty();
    }
}

std::vector<CChildFrame*> CDocViewList::GetFrames(CTunemillDoc* doc)
{
    CDocViewList* list = Find(doc, false);
    return list ? list->m_frames : std::vector<CChildFrame*>{};
}

void CDocViewList::UpdateAllViews(CView* sender, int hint, intptr_t arg)
{
    // A view's answer may close views; each is asked only while it is still in the list.
    const std::vector<CView*> views = m_views;
    for (CView* view : views)
        if (view != sender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(sender, hint, arg);
    // A frame without views repaints whole. CView has no meta-object of its own, so the views
    // inside are found by their type, not with findChild. A frame that holds one of the listed
    // views has one: the walk over all its widgets (at every Now hint of playback) is only for
    // the others.
    for (CChildFrame* frame : std::vector<CChildFrame*>(m_frames)) {
        QWidget* widget = frame->widget();
        if (!widget || dynamic_cast<CView*>(widget))
            continue;
        if (std::any_of(m_views.begin(), m_views.end(), [widget](CView* view) { return widget->isAncestorOf(view); }))
            continue;
        const QList<QWidget*> children = widget->findChildren<QWidget*>();
        if (std::none_of(children.begin(), children.end(), [](QWidget* w) { return dynamic_cast<CView*>(w); }))
            widget->update();
    }
}

void CDocViewList::OnModifiedChanged(bool)
{
    for (CChildFrame* frame : std::vector<CChildFrame*>(m_frames))
        frame->OnUpdateFrameTitle();
}

bool CDocViewList::IsTrackViewActive()
{
    CAppView* view = GetActiveAppView();
    return view && view->GetViewDocument() == m_doc &&
           view->GetFactory() == CAppViewFactory::Find(CAppViewFactory::kTrackViewKey);
}

bool CDocViewList::GetActiveViewTracks(std::vector<int>& tracks)
{
    CAppView* view = GetActiveAppView();
    if (!view || view->GetViewDocument() != m_doc || view->GetFactory() == CAppViewFactory::Find(CAppViewFactory::kTrackViewKey))
        return false;
    std::set<CTrack*> shown;
    if (!view->GetTracks(1, shown))
        return false;
    for (CTrack* track : shown)
        if (track)
            tracks.push_back(track->GetNumber());
    return true;
}
