/*
 * One static map ties a document to its open meters view: the constructor enters it, the
 * destructor takes it out, and FindFor reads it without creating an entry.
 */
#include "views/audio/AudioMetersView.h"

#include "views/audio/AudioMetersViewFactory.h"
#include "views/timeline/TimelineFrame.h"

#include <map>

namespace {

std::map<const CTunemillDoc*, CAudioMetersView*>& MetersViews()
{
    static std::map<const CTunemillDoc*, CAudioMetersView*> views;
    return views;
}

} // namespace

CAudioMetersView::CAudioMetersView(CTunemillDoc* doc, QWidget* parent) : CView(doc, parent)
{
    MetersViews()[doc] = this;
}

CAudioMetersView::~CAudioMetersView()
{
    auto it = MetersViews().find(GetDocument());
    // The second test keeps the entry when a later view of the same document has taken it over.
    if (it != MetersViews().end() && it->second == this)
        MetersViews().erase(it);
}

CAudioMetersView* CAudioMetersView::FindFor(const CTunemillDoc* doc)
{
    auto it = MetersViews().find(doc);
    return it == MetersViews().end() ? nullptr : it->second;
}

CAppViewFactory* CAudioMetersView::GetFactory()
{
    return GetAudioMetersViewFactory();
}

void CAudioMetersView::GetFrameTitle(std::string& title)
{
    BeginTimelineFrameTitle(GetViewDocument(), title);
    title += "Audio Meters";
}
