/*
 * Turns mouse gestures on the tempo graph into time selections, lasso zooms and edits of the tempo
 * map. A gesture starts at the press, which sets the view's capture flag; without that flag a move
 * only sets the cursor and a release does nothing. While it runs, the tool shows its progress
 * through the view's feedback, and the release clears both before it acts. A cancel arrives as a
 * release with special flags, so each release handler tests for it before changing anything. The
 * drawing tools share ApplyEdit, which makes each gesture one undo step.
 */
#include "views/aux/TempoTools.h"

#include "document/TunemillDoc.h"
#include "editing/EditMessages.h"
#include "editing/SelectionHolder.h"
#include "editing/TempoEdits.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoDupeAndSwap.h"
#include "platform/ui/SysColor.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandIds.h"
#include "song/TempoMap.h"
#include "ui/ScreenColors.h"
#include "views/aux/TempoView.h"
#include "views/aux/TempoViewFrame.h"
#include "views/timeline/TimeRulerView.h"
#include "views/timeline/TimeZoom.h"

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

constexpr int kDrawTempos = 16543;
constexpr int kOutOfMemory = 17146;
// The select tool's drag starts this many pixels sideways from the press.
constexpr int kDragThreshold = 3;

} // namespace

// The tools hand the cursor's address to CTool, so the object must outlive them. A function static
// does, and it is built only on first use, when the application exists.
const QCursor& CGridTool::ArrowCursor()
{
    static const QCursor cursor(Qt::ArrowCursor);
    return cursor;
}

const QCursor& CGridTool::LassoCursor()
{
    static const QCursor cursor(Qt::CrossCursor);
    return cursor;
}

const QCursor& CGridTool::PencilCursor()
{
    static const QCursor cursor(Qt::UpArrowCursor);
    return cursor;
}

const QCursor& CGridTool::CrossCursor()
{
    static const QCursor cursor(Qt::CrossCursor);
    return cursor;
}

const QCursor& CGridTool::EraserCursor()
{
    static const QCursor cursor(Qt::PointingHandCursor);
    return cursor;
}

CTempoView* CGridTool::View(QWidget* view)
{
    // An unchecked cast: the tools may be driven only by a CTempoView.
    return static_cast<CTempoView*>(view);
}

int CGridTool::BottomLimit(CTempoView* view)
{
    return std::min(CTempoGraph::kTop / view->Graph().GetZoom(), view->height());
}

// --- select and lasso ------------------------------------------------------------------------

void CGridToolSelect::ShowBand(CTempoView* view)
{
    // Direction -1 marks a plain selection band; the lasso's 0, 1 and 2 stand for both axes, tempo
    // only and time only.
    CTempoView::SFeedback f;
    f.kind = CTempoView::SFeedback::kBand;
    f.band = QRect(m_press, m_corner);
    f.lassoDirection = view->IsLassoMode() ? view->GetLassoDirection() : -1;
    view->SetFeedback(f);
}

void CGridToolSelect::OnLButtonDown(QWidget* w, unsigned flags, QPoint pt)
{
    CTempoView* view = View(w);
    CTunemillDoc* doc = view->GetDocument();
    CTrkEvtSelection* selection = doc ? doc->GetSelection() : nullptr;
    if (!selection)
        return;
    m_press = m_corner = pt;
    m_from = selection->GetFrom();
    m_thru = selection->GetThru();
    if (!view->IsLassoMode() && (flags & (MK_SHIFT | MK_CONTROL))) {
        // Extends the selection: the nearer end moves to the click.
        const int32_t t = view->TimeAtX(pt.x());
        // The stored ends may come in either order, so they are sorted first. With 100 and 200, a
        // click at 80 or 250 extends that side, 149 moves the start, and the tie at 150 moves the
        // end.
        const int32_t s = std::min(m_from, m_thru), e = std::max(m_from, m_thru);
        if (t <= s)
            m_from = t, m_thru = e;
        else if (t >= e)
            m_from = s, m_thru = t;
        else if (t - s >= e - t)
            m_from = s, m_thru = t;
        else
            m_from = t, m_thru = e;
        selection->SelectTimeRange(m_from, m_thru);
        doc->GetSelectionHolder()->NotifyChanged(view);
        view->update();
        // No capture was taken, so the release of this press leaves the new selection alone.
        return;
    }
    if (view->IsLassoMode())
        ShowBand(view);
    // Only armed so far: the anchor is set once the pointer has moved kDragThreshold pixels
    // sideways, and a release before that counts as a click.
    m_armed = true;
    view->SetCapture(true);
}

void CGridToolSelect::OnRButtonDown(QWidget* w, unsigned, QPoint pt)
{
    CTempoView* view = View(w);
    if (!view->IsLassoMode() || !view->HasCapture())
        return;
    // Steps from both axes to tempo only, then time only, and round again, while the left button's
    // drag goes on.
    view->SetLassoDirection((view->GetLassoDirection() + 1) % 3);
    m_corner = pt;
    ShowBand(view);
}

void CGridToolSelect::OnMouseMove(QWidget* w, unsigned, QPoint pt)
{
    CTempoView* view = View(w);
    view->setCursor(view->IsLassoMode() ? LassoCursor() : ArrowCursor());
    if (!view->HasCapture())
        return;
    // Outside the pane: one line of scrolling that way, and the point back inside.
    const int W = view->width(), H = view->height();
    // The low byte of the code is horizontal and the next one vertical; 0xFF in either leaves that
    // axis alone.
    if (pt.x() < 0)
        view->OnScroll(0xFF00u | CTimeZoom::kLineLeft, 0, true);
    else if (pt.x() >= W)
        view->OnScroll(0xFF00u | CTimeZoom::kLineRight, 0, true);
    if (pt.y() < 0)
        view->OnScroll(0xFFu | (SB_LINEUP << 8), 0, true);
    else if (pt.y() >= H)
        view->OnScroll(0xFFu | (SB_LINEDOWN << 8), 0, true);
    // Clamped after the scroll, so the time below is read at the pane's edge with the new left
    // time and the range grows with each move outside the pane.
    pt.setX(std::clamp(pt.x(), 0, std::max(0, W - 1)));
    pt.setY(std::clamp(pt.y(), 0, std::max(0, H - 1)));
    if (m_armed) {
        // From a press at x 100, a move to 102 is still a click and 103 starts the drag.
        if (std::abs(pt.x() - m_press.x()) < kDragThreshold)
            return;
        // The anchor is kept as a time and not as a pixel, so it holds its place when the drag
        // scrolls the pane sideways.
        m_anchor = m_current = m_from = m_thru = view->TimeAtX(m_press.x());
        m_corner = pt;
        m_armed = false;
    }
    const int32_t t = view->TimeAtX(pt.x());
    // A move within the same tick changes nothing for a time range, but a lasso band also follows
    // y.
    if (t == m_current && !view->IsLassoMode())
        return;
    m_from = std::min(m_anchor, t);
    m_thru = std::max(m_anchor, t);
    m_corner = pt;
    m_current = t;
    if (!view->IsLassoMode())
        view->SetBandRange(m_from, m_thru);
    ShowBand(view);
}

void CGridToolSelect::OnLButtonUp(QWidget* w, unsigned flags, QPoint pt)
{
    CTempoView* view = View(w);
    if (!view->HasCapture())
        return;
    ReleaseCaptureOf(view);
    view->SetCapture(false);
    // A range with from above thru means no band, and painting goes back to the document's
    // selection.
    view->SetBandRange(1, 0);
    view->SetFeedback({});
    if (IsCancel(flags)) {
        m_armed = false;
        view->update();
        return;
    }
    if (view->IsLassoMode()) {
        // LassoZoom reads m_armed to tell a click from a drag, so the flag is cleared only after
        // the call.
        LassoZoom(view, pt, flags);
        m_armed = false;
        return;
    }
    if (m_armed) {
        m_armed = false;
        // A click without a drag collapses the selection to the press time.
        m_from = m_thru = view->TimeAtX(m_press.x());
    }
    CTunemillDoc* doc = view->GetDocument();
    if (CTrkEvtSelection* selection = doc ? doc->GetSelection() : nullptr) {
        selection->SelectTimeRange(m_from, m_thru);
        doc->GetSelectionHolder()->NotifyChanged(view);
    }
    view->update();
}

void CGridToolSelect::LassoZoom(CTempoView* view, QPoint release, unsigned)
{
    CTempoGraph& g = view->Graph();
    // Read before the zoom commands below change the axis, because the gesture's rows belong to
    // the old one: with T 20000 and u 50, row 100 is tempo 15000.
    const int T = g.GetTop(), u = g.GetZoom(), H = view->height();
    const int bandTop = std::min(m_press.y(), release.y());
    const int bandBottom = std::max(m_press.y(), release.y());
    // A band without width or height gives no range to zoom to, so it counts as a click as well.
    const bool click = m_armed || m_press.x() == release.x() || m_press.y() == release.y();
    CTempoViewFrame* frame = view->GetFrame();
    CTimeRulerView* ruler = view->GetRuler();
    const int direction = view->GetLassoDirection();
    if (click) {
        const bool out = QApplication::keyboardModifiers() & Qt::AltModifier;
        if (frame) {
            frame->OnCommand(out ? ID_ZOOM_OUT_V : ID_ZOOM_IN_V, 2, nullptr);
            frame->OnCommand(out ? ID_ZOOM_OUT_H : ID_ZOOM_IN_H, 2, nullptr);
        }
        view->CenterOnTempo(T - u * release.y() + 1);
        // Centred on the clicked time.
        if (ruler)
            ruler->CenterOnTime(view->TimeAtX(release.x()));
    } else {
        if ((direction == 0 || direction == 2) && ruler)
            ruler->ZoomToRange(view->TimeAtX(std::min(m_press.x(), release.x())),
                               view->TimeAtX(std::max(m_press.x(), release.x())));
        if (direction == 0 || direction == 1) {
            const int a = T - u * bandTop;
            // The lower tempo is held at 800 or above: with T 12000 and u 50, row 230 gives 500
            // and is raised to 800.
            const int b = std::max(T - u * bandBottom, 800);
            if (view->ZoomToTempoRange(T, T - H * u, a, b))
                view->CenterOnTempo((a + b) / 2);
        }
    }
    if (frame)
        frame->EndLassoAfterZoom();
    view->TempoAxisChanged();
}

// --- drawing tools ---------------------------------------------------------------------------

template <class Edit>
bool CGridToolDraw::ApplyEdit(CTempoView* view, Edit edit)
{
    // The edit gets the undo step's copy and not the live map. When it returns false the step is
    // destroyed uncommitted. The result is true only after the step has been committed and pushed.
    CTunemillDoc* doc = view->GetDocument();
    CTempoMap* map = view->GetTempoMap();
    if (!doc || !map)
        return false;
    CTempoMap* copy = nullptr;
    std::unique_ptr<CUndoDupeAndSwap> step(
        CUndoDupeAndSwap::CreateForTempoMap(kDrawTempos, doc->GetSelection(), map, &copy));
    if (!step || !copy)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A snapshot of the old tempos for the audio stretch, taken before the commit; it is null when
    // stretching is off, which skips the stretch. It is freed through Destroy, the deleter given
    // here.
    std::unique_ptr<CTempoMap, void (*)(CTempoMap*)> before(
        view->GetStretchAudio() ? map->Clone(nullptr) : nullptr, CTempoMap::Destroy);
    const bool edited = edit(*copy);
    bool done = false;
    if (edited && step->CommitAndPush()) {
        step.release();
        done = true;
        // The same map pointer serves as the new state here, so the commit must keep the song's
        // map object in place.
        if (before)
            StretchAudioForTempoEdit(doc->GetSong(), *before, *map);
    } else if (!edited) {
        EditWarning(kOutOfMemory);
    }
    QApplication::restoreOverrideCursor();
    return done;
}

bool CTempoToolFreeDraw::Apply(CTempoView* view, int32_t from, int32_t thru)
{
    // Replaces what lies in from..thru by the drawn profile: the old changes are cut first, then
    // one entry is made wherever the drawn height differs from the last one.
    const CTempoGraph& g = view->Graph();
    CTimeRulerView* ruler = view->GetRuler();
    const bool snap = ruler && ruler->GetSnapGrid().IsEnabled();
    const int32_t left = view->GetLeftTime();
    return ApplyEdit(view, [&](CTempoMap& map) {
        if (!map.CutRange(nullptr, from, thru, false, nullptr))
            return false;
        std::vector<TempoEntry> entries;
        int last = 0;
        for (int i = m_leftmost; i <= m_rightmost && i < static_cast<int>(m_columns.size()); ++i) {
            const int drawn = m_columns[static_cast<size_t>(i)];
            // Columns 41, 41, 0, 51 give two entries, for the first and the fourth: 0 is a column
            // that was not drawn, and a repeated height adds no change.
            if (drawn == 0 || drawn == last)
                continue;
            last = drawn;
            TempoEntry e;
            // The - 1 takes back the offset that tells row 0 from "not drawn". With top 25000 and
            // zoom 50, a stored 41 is row 40, tempo 23000 before the clamp.
            e.tempo = std::clamp(g.TempoAt(drawn - 1), kTempoMin, kTempoMax);
            e.tick = left + view->PixelsToTicks(i);
            if (snap)
                e.tick = ruler->GetSnapGrid().SnapTime(e.tick);
            entries.push_back(e);
        }
        // One merge: a column at a time would move the map once per column.
        return InsertTempoEntries(map, std::move(entries));
    });
}

void CTempoToolFreeDraw::OnLButtonDown(QWidget* w, unsigned flags, QPoint pt)
{
    CTempoView* view = View(w);
    try {
        // One slot per pixel column, sized at the press. Moves clamp x to this size and not to the
        // current width, so a resize during the drag cannot index past the end.
        m_columns.assign(static_cast<size_t>(std::max(1, view->width())), 0);
    } catch (const std::bad_alloc&) {
        EditWarning(kOutOfMemory);
        return;
    }
    m_leftmost = view->width() - 1;
    m_rightmost = 0;
    m_prevX = m_prevY = INT_MIN;
    m_bottom = BottomLimit(view);
    view->SetCapture(true);
    m_active = true;
    // Draws the press point too, so a click without a move still sets one column. Capture and
    // m_active must be set before this, or the move would return early.
    OnMouseMove(w, flags, pt);
}

void CTempoToolFreeDraw::OnMouseMove(QWidget* w, unsigned, QPoint pt)
{
    CTempoView* view = View(w);
    ApplyCursor(view);
    if (!view->HasCapture() || !m_active)
        return;
    const int x = std::clamp(pt.x(), 0, static_cast<int>(m_columns.size()) - 1);
    const int y = std::clamp(pt.y(), 0, m_bottom);
    // The first point is its own predecessor, which makes its bar one column wide.
    if (m_prevX == INT_MIN) {
        m_prevX = x;
        m_prevY = y;
    }
    m_columns[static_cast<size_t>(x)] = y + 1;
    m_leftmost = std::min(m_leftmost, x);
    m_rightmost = std::max(m_rightmost, x);
    view->AddFeedbackBar(QRect(QPoint(std::min(m_prevX, x), y), QPoint(std::max(m_prevX, x), m_bottom)),
                         ToQColor(GetScreenColor(scDrawing)));
    m_prevX = x;
    m_prevY = y;
}

void CTempoToolFreeDraw::OnLButtonUp(QWidget* w, unsigned flags, QPoint)
{
    CTempoView* view = View(w);
    if (!view->HasCapture() || !m_active)
        return;
    // Cleared before the capture is let go: a cancel coming back in from there would find the tool
    // idle and return.
    m_active = false;
    ReleaseCaptureOf(view);
    view->SetCapture(false);
    view->SetFeedback({});
    if (!IsCancel(flags) && m_rightmost >= m_leftmost)
        Apply(view, view->TimeAtX(m_leftmost), view->TimeAtX(m_rightmost));
    m_columns.clear();
    m_columns.shrink_to_fit();
    view->update();
}

bool CTempoToolLineDraw::Apply(CTempoView* view, int32_t from, int32_t thru, int ex, int ey)
{
    const CTempoGraph& g = view->Graph();
    const int32_t left = view->GetLeftTime();
    const int ax = m_anchor.x(), ay = m_anchor.y();
    return ApplyEdit(view, [&](CTempoMap& map) {
        if (!map.CutRange(nullptr, from, thru, false, nullptr))
            return false;
        std::vector<TempoEntry> entries;
        int previous = INT_MIN;
        // Columns run left to right whichever way the line was drawn, so the entries come in time
        // order. From (10, 100) to (20, 50), column 13 gets 100 + (-50 * 3 / 10) = 85. A vertical
        // line takes the press height, which also avoids a division by zero.
        for (int i = std::min(ax, ex); i <= std::max(ax, ex); ++i) {
            // Heights come from the press point, whichever way the line was drawn.
            const int y = ex != ax && ey != ay ? ay + (ey - ay) * (i - ax) / (ex - ax) : ay;
            // A shallow line gives an entry only where its row changes, and a level one gives a
            // single entry.
            if (y == previous)
                continue;
            previous = y;
            TempoEntry e;
            e.tick = left + view->PixelsToTicks(i);
            e.tempo = std::clamp(g.TempoAt(y), kTempoMin, kTempoMax);
            entries.push_back(e);
        }
        return InsertTempoEntries(map, std::move(entries));
    });
}

void CTempoToolLineDraw::OnLButtonDown(QWidget* w, unsigned, QPoint pt)
{
    CTempoView* view = View(w);
    m_anchor = pt;
    m_bottom = BottomLimit(view);
    view->SetCapture(true);
    m_active = true;
}

void CTempoToolLineDraw::OnMouseMove(QWidget* w, unsigned, QPoint pt)
{
    CTempoView* view = View(w);
    ApplyCursor(view);
    if (!view->HasCapture() || !m_active)
        return;
    CTempoView::SFeedback f;
    f.kind = CTempoView::SFeedback::kLine;
    f.line = QLine(m_anchor, pt);
    view->SetFeedback(f);
}

void CTempoToolLineDraw::OnLButtonUp(QWidget* w, unsigned flags, QPoint pt)
{
    CTempoView* view = View(w);
    if (!view->HasCapture() || !m_active)
        return;
    m_active = false;
    ReleaseCaptureOf(view);
    view->SetCapture(false);
    view->SetFeedback({});
    if (!IsCancel(flags)) {
        // The end point is held inside the pane, since the release may come from outside it.
        const int x = std::clamp(pt.x(), 0, std::max(0, view->width() - 1));
        const int y = std::clamp(pt.y(), 0, m_bottom);
        const int leftmost = std::min(m_anchor.x(), x), rightmost = std::max(m_anchor.x(), x);
        Apply(view, view->TimeAtX(leftmost), view->TimeAtX(rightmost), x, y);
    }
    view->update();
}

bool CTempoToolErase::Apply(CTempoView* view, int32_t from, int32_t thru)
{
    // The same cut the other two tools start with, but with nothing inserted after it.
    return ApplyEdit(view, [&](CTempoMap& map) { return map.CutRange(nullptr, from, thru, false, nullptr); });
}

void CTempoToolErase::OnLButtonDown(QWidget* w, unsigned flags, QPoint pt)
{
    CTempoView* view = View(w);
    // The span starts out inverted, and the move below takes in the press column, so a single
    // click already erases.
    m_leftmost = view->width();
    m_rightmost = 0;
    m_prevX = INT_MIN;
    view->SetCapture(true);
    m_active = true;
    OnMouseMove(w, flags, pt);
}

void CTempoToolErase::OnMouseMove(QWidget* w, unsigned, QPoint pt)
{
    CTempoView* view = View(w);
    ApplyCursor(view);
    if (!view->HasCapture() || !m_active)
        return;
    const int x = std::max(pt.x(), 0);
    if (m_prevX == INT_MIN)
        m_prevX = x;
    m_leftmost = std::min(m_leftmost, x);
    m_rightmost = std::max(m_rightmost, x);
    // The bar starts at the pointer's height, but only its columns count: the cut goes by time and
    // ignores how high a change lies.
    view->AddFeedbackBar(QRect(QPoint(std::min(m_prevX, x), std::max(pt.y(), 0)), QPoint(std::max(m_prevX, x), view->height())),
                         ToQColor(GetScreenColor(scErasing)));
    m_prevX = x;
}

void CTempoToolErase::OnLButtonUp(QWidget* w, unsigned flags, QPoint)
{
    CTempoView* view = View(w);
    if (!view->HasCapture() || !m_active)
        return;
    m_active = false;
    ReleaseCaptureOf(view);
    view->SetCapture(false);
    view->SetFeedback({});
    if (!IsCancel(flags) && m_rightmost >= m_leftmost)
        Apply(view, view->TimeAtX(m_leftmost), view->TimeAtX(m_rightmost));
    view->update();
}
