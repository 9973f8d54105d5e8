/*
 * Ties a view to its MDI frame and document, and carries its state to and from the settings. Each
 * object enters a shared set when constructed and leaves it when destroyed. The frame is found by
 * climbing from the widget and the CView by searching down from the frame; placement, show state
 * and closing build on the frame lookup. The settings calls run the same virtual SaveState and
 * LoadState over a memory file, so a view needs only one format.
 */
#include "views/base/AppView.h"

#include "views/base/AppViewFactory.h"
#include "views/base/AppViews.h"
#include "views/base/ChildFrame.h"
#include "views/base/FramePlacement.h"
#include "views/base/View.h"
#include "document/Guid.h"
#include "settings/RegKey.h"
#include "platform/sys/File.h"
#include "song/Track.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cstring>
#include <vector>

namespace {

std::set<CAppView*>& AllViews()
{
    // Created on first use, so it exists even if a view is constructed during static
    // initialisation.
    static std::set<CAppView*> views;
    return views;
}

constexpr const char* kViewDataKey = "View Data";

QRect RectOf(const SWindowPlacement& wp)
{
    // Built from width and height: left 10 and right 110 give 100, where QRect's two-corner
    // constructor would count 101.
    return QRect(wp.left, wp.top, wp.right - wp.left, wp.bottom - wp.top);
}

void MoveRect(SWindowPlacement& wp, int dx, int dy)
{
    wp.left += dx;
    wp.right += dx;
    wp.top += dy;
    wp.bottom += dy;
}

} // namespace

CAppView::CAppView()
{
    AllViews().insert(this);
}

CAppView::~CAppView()
{
    AllViews().erase(this);
}

const std::set<CAppView*>& CAppView::GetAllViews()
{
    return AllViews();
}

QMdiSubWindow* CAppView::GetChildFrame()
{
    // CAppView is no widget itself, so this casts across to the widget base of the complete
    // object. It finds that base only once the derived object is constructed.
    auto* self = dynamic_cast<QWidget*>(this);
    if (!self)
        return nullptr;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(self))
        return frame;
    // The climb ends at the main window, so a view docked there outside the MDI area has no frame
    // and gets null.
    for (QWidget* w = self->parentWidget(); w && !qobject_cast<QMainWindow*>(w); w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w))
            return frame;
    return nullptr;
}

CView* CAppView::GetView()
{
    if (auto* view = dynamic_cast<CView*>(this))
        return view;
    QMdiSubWindow* frame = GetChildFrame();
    // CView has no meta-object of its own, so findChild<CView*> would take any widget for one.
    if (frame)
        for (QWidget* child : frame->findChildren<QWidget*>())
            if (auto* view = dynamic_cast<CView*>(child))
                return view;
    return nullptr;
}

CTunemillDoc* CAppView::GetViewDocument()
{
    // The view's own document comes first; the frame's is asked only when no CView is found.
    if (CView* view = GetView())
        return view->GetDocument();
    if (auto* frame = dynamic_cast<CChildFrame*>(GetChildFrame()))
        return frame->GetDocument();
    return nullptr;
}

// Adds to what the set already holds and returns true even when no track was found, so a caller
// must look at the set itself.
bool CAppView::GetTrackNumbers(CTunemillDoc* doc, std::set<int>& numbers)
{
    std::set<CTrack*> tracks;
    if (!GetTracks(1, tracks) || tracks.empty()) {
        tracks.clear();
        CAppView* trackView = FindTrackAppView(doc);
        // When this view is the track view, it has already been asked and is not asked again.
        if (trackView && trackView != this)
            trackView->GetTracks(1, tracks);
    }
    for (CTrack* track : tracks)
        if (track)
            numbers.insert(track->GetNumber());
    return true;
}

// Writes nothing, so SaveStateToRegistry sees an empty file and stores nothing for a view that
// does not override this.
bool CAppView::SaveState(CFile&)
{
    return true;
}

bool CAppView::LoadState(CFile&, const GUID&, uint32_t, bool)
{
    return true;
}

bool CAppView::GetPlacement(SWindowPlacement& placement)
{
    QMdiSubWindow* frame = GetChildFrame();
    if (!frame)
        return false;
    placement = GetFramePlacement(frame);
    return true;
}

bool CAppView::WritePlacement(CFile& file)
{
    SWindowPlacement wp;
    if (!GetPlacement(wp))
        return false;
    file.Write(&wp, sizeof wp);
    return true;
}

bool CAppView::ReadPlacement(CFile& file, uint32_t size, SWindowPlacement& placement)
{
    if (size < sizeof placement || file.Read(&placement, sizeof placement) != sizeof placement)
        return false;
    // The length read from the file gives way to the structure's real size.
    placement.length = sizeof placement;
    return true;
}

void CAppView::RestorePlacement(const SWindowPlacement& placement)
{
    QMdiSubWindow* frame = GetChildFrame();
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (!frame || !area)
        return;
    SWindowPlacement wp = placement;
    const QRect client = area->viewport()->rect();
    const int border = FrameBorderWidth(frame);
    const int caption = FrameCaptionHeight(frame);

    // A second view of a kind opened at the first one's place steps off it.
    if (CAppView* other = FindOtherViewOfFactory(GetFactory(), this)) {
        SWindowPlacement theirs;
        // Only an identical top left corner counts as the same place. With a border of 4 and a
        // caption of 26, a frame at 100,100 moves to 130,130.
        if (other->GetPlacement(theirs) && theirs.left == wp.left && theirs.top == wp.top) {
            MoveRect(wp, border + caption, border + caption);
            // A frame that the step leaves partly outside goes back to the area's corner; one
            // wholly outside is left to the caption check below.
            const QRect moved = RectOf(wp);
            if (moved.intersects(client) && !client.contains(moved))
                MoveRect(wp, client.left() - wp.left, client.top() - wp.top);
        }
    }
    // The caption must stay where the mouse can take it.
    const QRect strip(wp.left + border, wp.top + border, wp.right - wp.left - 2 * border, caption);
    // One shared pixel is enough to pass. Otherwise the caption's corner, not the frame's, lands
    // on the area's corner: with a border of 4 the frame's left edge ends at -4.
    if (!strip.intersects(client))
        MoveRect(wp, client.left() - strip.left(), client.top() - strip.top());
    // A minimised position outside the area is replaced by the bottom left corner.
    if (!client.contains(QPoint(wp.minX, wp.minY))) {
        wp.minX = 0;
        wp.minY = client.top() + client.height() - MinimizedFrameHeight(frame);
    }
    if (wp.showCmd == 3)
        ShowFrameState(3);
    SetFramePlacement(frame, wp);
}

void CAppView::ShowFrameState(int state)
{
    QMdiSubWindow* frame = GetChildFrame();
    if (!frame)
        return;
    QMdiArea* area = frame->mdiArea();
    switch (state) {
    case 1:
        frame->showNormal();
        break;
    case 2:
        frame->showMinimized();
        break;
    case 3:
        // Over its normal rectangle, which it comes back to when restored.
        ShowFrameMaximized(frame);
        break;
    default:
        frame->show();
        break;
    }
    // Runs for each state, so a minimised frame is made the active one too.
    if (area)
        area->setActiveSubWindow(frame);
}

// The caller must not use the view after this. Without a frame the delete does nothing.
void CAppView::DestroyFrame()
{
    // Deleting the frame deletes this view with it.
    delete GetChildFrame();
}

ILayoutViewFactory* CAppView::GetLayoutFactory()
{
    return GetFactory();
}

void CAppView::SaveStateToRegistry()
{
    CAppViewFactory* factory = GetFactory();
    if (!factory)
        return;
    // The state is gathered in memory first, so a refusal, a file exception or an empty result
    // leaves the stored value as it was.
    CMemFile file;
    try {
        if (!SaveState(file) || file.GetLength() <= 0)
            return;
    } catch (const CFileException&) {
        return;
    }
    GUID guid{};
    factory->GetGuid(guid);
    CRegKey key(kViewDataKey, CRegKey::modeCreate);
    const std::vector<uint8_t>& data = file.Data();
    key.SetBinary(GuidToString(guid).c_str(), data.data(), uint32_t(data.size()));
}

void CAppView::LoadStateFromRegistry()
{
    CAppViewFactory* factory = GetFactory();
    if (!factory)
        return;
    GUID guid{};
    factory->GetGuid(guid);
    const std::string name = GuidToString(guid);
    CRegKey key(kViewDataKey);
    // Size 0 means there is nothing to restore, and the view keeps the state it opened with.
    const uint32_t size = key.GetBinarySize(name.c_str());
    if (size == 0)
        return;
    std::vector<uint8_t> data(size);
    if (key.GetBinary(name.c_str(), data.data(), size) != size)
        return;
    CMemFile file(std::move(data));
    // A file exception ends the restore quietly; the view keeps whatever it had taken over by
    // then.
    try {
        LoadState(file, guid, size, true);
    } catch (const CFileException&) {
    }
}
