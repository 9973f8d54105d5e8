/*
 * Turns mouse presses, moves and releases over the controller pane into selected events, drawn or
 * erased columns, and lines. A press that starts a gesture records its state in the tool and sets
 * the pane's capture flag; moves without that flag only give hover feedback, and a release without
 * it edits nothing. A cancel comes through the same OnLButtonUp with a special flags value, so
 * each release handler must clean up its gesture before it tests IsCancel. The tools mostly hold
 * pixels, while the pane converts them to times and values and carries out the edits.
 */
#include "views/piano/ValueTools.h"

#include "document/TunemillDoc.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "ui/ScreenColors.h"
#include "views/piano/ControllerView.h"
#include "views/piano/NoteTools.h"
#include "views/timeline/TimeZoom.h"

#include <QApplication>
#include <algorithm>
#include <cstdlib>

namespace {

// Does nothing when the pane has no document or the document no selection holder, so callers need
// not check. It is called once after a whole click or band, not per event.
void NotifySelection(CControllerView* pane)
{
    if (CTunemillDoc* doc = pane->GetDocument())
        if (CSelectionHolder* holder = doc->GetSelectionHolder())
            holder->NotifyChanged(pane);
}

// The pane keeps the moves of a held button (the window system's implicit grab); the flag says
// a gesture is on.
void Capture(CControllerView* pane)
{
    pane->SetCapture(true);
}

// Ends a gesture's capture; false when the pane held none.
bool Release(CControllerView* pane, QWidget* view)
{
    if (!pane->HasCapture())
        return false;
    // The flag is cleared before the grab is released, so whatever runs because of the release
    // already finds the gesture over.
    pane->SetCapture(false);
    // The mouse grabber is one for the whole application; a grab held by another widget must be
    // left alone.
    if (QWidget::mouseGrabber() == view)
        view->releaseMouse();
    return true;
}

} // namespace

// --- shared ------------------------------------------------------------------------------------

const QCursor& CValueTool::CrossCursor()
{
    // Built on the first call, since a QCursor needs the application object to exist. The static
    // lifetime keeps valid the pointer that CValueToolLine gives its base class.
    static const QCursor cursor(Qt::CrossCursor);
    return cursor;
}

const QCursor& CValueTool::NoDropCursor()
{
    static const QCursor cursor(Qt::ForbiddenCursor);
    return cursor;
}

CControllerView* CValueTool::Pane(QWidget* view)
{
    // The cast is unchecked: these tools may only be handed a CControllerView.
    return static_cast<CControllerView*>(view);
}

void CValueTool::Hover(CControllerView* pane, QPoint pt)
{
    ApplyCursor(pane);
    pane->ShowPosition(pane->TimeAtX(pt.x()), pane->ValueAtY(pt.y()));
}

// --- select ------------------------------------------------------------------------------------

CValueToolSelect::CValueToolSelect() : CValueTool(&CNoteTool::ArrowCursor()) {}

// A press on an event changes the selection at once and takes no capture, so the release that
// follows does nothing. A press on empty space starts a band, and the selection waits for the
// release.
void CValueToolSelect::OnLButtonDown(QWidget* view, unsigned flags, QPoint pt)
{
    CControllerView* pane = Pane(view);
    const CControllerView::SHit hit = pane->HitTest(pt.x(), pt.y());
    if (!hit.clip) {
        Capture(pane);
        m_anchor = m_corner = pt;
        pane->SetFeedback({CControllerView::SFeedback::kBand, QRect(m_anchor, m_corner), {}, {}, {}});
        return;
    }
    CTrkEvtSelection* selection = pane->GetSelection();
    if (!selection)
        return;
    // Shift or Ctrl toggles the event and leaves the others as they are; a plain click makes it
    // the only selected event, even if it was one of several before.
    if (flags & (MK_SHIFT | MK_CONTROL)) {
        if (selection->IsEventSelected(hit.clip, hit.index))
            selection->DeselectEvent(hit.clip, hit.index);
        else
            selection->SelectEvent(hit.clip, hit.index);
    } else {
        selection->SelectNone();
        // SelectNone can change events anywhere in the pane, so all of it is repainted;
        // InvalidateEvent below covers only the clicked one.
        pane->update();
        selection->SelectEvent(hit.clip, hit.index);
    }
    pane->InvalidateEvent(hit.clip, hit.index);
    NotifySelection(pane);
}

void CValueToolSelect::OnMouseMove(QWidget* view, unsigned flags, QPoint pt)
{
    CControllerView* pane = Pane(view);
    if (!pane->HasCapture()) {
        Hover(pane, pt);
        return;
    }
    (void)flags;
    // The band is kept in pixels, so after a sideways scroll the anchor moves by one quarter
    // note's width to stay with the music under it. It moves only if ScrollBy reports a change,
    // since at the end of the range nothing has shifted.
    bool scrolled = false;
    const int beat = pane->TicksToPixels(pane->GetTicksPerQuarter());
    if (pt.x() < 0) {
        if (pane->ScrollBy(CTimeZoom::kLineLeft, -1)) {
            m_anchor.rx() += beat;
            scrolled = true;
        }
        pt.setX(0);
    } else if (pt.x() >= pane->width()) {
        if (pane->ScrollBy(CTimeZoom::kLineRight, -1)) {
            m_anchor.rx() -= beat;
            scrolled = true;
        }
        pt.setX(pane->width() - 1);
    }
    if (pt.y() < 0) {
        if (pane->ScrollBy(-1, 0)) {
            m_anchor.ry() += 1 / pane->GetValuesPerPixel();
            scrolled = true;
        }
        pt.setY(0);
    } else if (pt.y() >= pane->height()) {
        if (pane->ScrollBy(-1, 1)) {
            m_anchor.ry() -= 1 / pane->GetValuesPerPixel();
            scrolled = true;
        }
        pt.setY(pane->height() - 1);
    }
    // By now the point is clamped to the pane, so the moving corner stays visible even with the
    // mouse outside.
    m_corner = pt;
    pane->SetFeedback({CControllerView::SFeedback::kBand, QRect(m_anchor, m_corner), {}, {}, {}});
    // A mouse resting outside sends no moves of its own, so one is asked for again to keep
    // scrolling. Asking only after a real scroll ends the repetition at the limit.
    if (scrolled)
        pane->RepeatMouseMove();
}

void CValueToolSelect::OnLButtonUp(QWidget* view, unsigned flags, QPoint pt)
{
    CControllerView* pane = Pane(view);
    if (!Release(pane, view))
        return;
    // The band is taken away before the cancel test, so it disappears whichever way the gesture
    // ends.
    pane->SetFeedback({});
    if (IsCancel(flags)) {
        pane->update();
        return;
    }
    CTrkEvtSelection* selection = pane->GetSelection();
    CTrack* track = pane->GetTrack();
    if (!selection || !track)
        return;
    const bool ctrl = flags & MK_CONTROL;
    // A plain band replaces the selection, Shift adds to it, and Ctrl toggles the events inside.
    // update only queues the repaint, so calling it before SelectNone still paints the cleared
    // state.
    if (!(flags & (MK_SHIFT | MK_CONTROL))) {
        pane->update();
        selection->SelectNone();
    }
    // Normalizing lets the band be dragged in any direction and still gives the earlier time
    // first.
    const QRect band = QRect(m_anchor, QPoint(std::max(0, pt.x()), std::max(0, pt.y()))).normalized();
    const int32_t t1 = pane->TimeAtX(band.left()), t2 = pane->TimeAtX(band.right());
    const int top = pane->GetTopValue(), vpp = pane->GetValuesPerPixel();
    // Values fall as y grows, so the band's bottom edge gives the lower bound: with top value 127
    // and 2 values per pixel, y from 10 to 30 selects 67 to 107.
    const int v1 = std::clamp(top - vpp * band.bottom(), 0, top);
    const int v2 = std::clamp(top - vpp * band.top(), 0, top);
    const auto& clips = track->GetStreams();
    for (int c = 0; c < clips.GetCount(); ++c) {
        CStream* clip = clips.GetAt(c);
        // The scan starts at the index found for t1 and stops at the first event after t2, which
        // relies on the clip's events being in time order.
        for (int i = clip->FindTime(t1); i < clip->GetEventCount(); ++i) {
            int32_t t = 0;
            const CEvent* e = clip->GetEventPtr(i, &t);
            if (!e || t > t2)
                break;
            int value = 0;
            if (!pane->GetValue(*e, value) || value < v1 || value > v2)
                continue;
            if (!selection->IsEventSelected(clip, i)) {
                selection->SelectEvent(clip, i);
                pane->InvalidateEvent(clip, i);
            } else if (ctrl) {
                selection->DeselectEvent(clip, i);
                pane->InvalidateEvent(clip, i);
            }
        }
    }
    NotifySelection(pane);
}

// --- draw --------------------------------------------------------------------------------------

CValueToolDraw::CValueToolDraw() : CValueTool(&CNoteTool::PencilCursor()) {}

// An empty pane is turned away before the capture, because the clamp in OnMouseMove needs at least
// one column. The column array keeps this width for the whole gesture.
void CValueToolDraw::OnLButtonDown(QWidget* view, unsigned flags, QPoint pt)
{
    CControllerView* pane = Pane(view);
    const int width = pane->width();
    if (width <= 0)
        return;
    m_columns.assign(static_cast<size_t>(width), 0);
    // The range starts inside out, so the first point sets both ends through min and max.
    m_leftmost = width - 1;
    m_rightmost = 0;
    m_start = pt;
    m_lineMode = flags & MK_SHIFT;
    m_last = kNone;
    m_bottom = pane->BottomHeight();
    Capture(pane);
    // The press is also handled as a move, so a click without motion still draws one column.
    OnMouseMove(view, flags | MK_LBUTTON, pt);
}

void CValueToolDraw::OnMouseMove(QWidget* view, unsigned flags, QPoint pt)
{
    CControllerView* pane = Pane(view);
    if (!pane->HasCapture()) {
        Hover(pane, pt);
        return;
    }
    (void)flags;
    // In line mode no columns are recorded; only the start and the release point count.
    if (m_lineMode) {
        pane->SetFeedback({CControllerView::SFeedback::kLine, {}, m_start, pt, {}});
        m_last = pt;
        return;
    }
    const int x = std::clamp(pt.x(), 0, static_cast<int>(m_columns.size()) - 1);
    const int y = std::clamp(pt.y(), 0, m_bottom);
    // The stored number is y from the pane's top plus 1, so a point at y 0 is kept as 1 and
    // differs from an undrawn column.
    m_columns[static_cast<size_t>(x)] = y + 1;
    m_leftmost = std::min(m_leftmost, x);
    m_rightmost = std::max(m_rightmost, x);
    int from = x;
    if (m_last != kNone) {
        from = m_last.x();
        // Velocities take every column a fast stroke skipped, from the span's left end.
        if (pane->GetKindNumber() == SControllerKind::kVelocity && std::abs(x - from) > 1) {
            const int a = std::min(x, from), b = std::max(x, from);
            // Column x was written above, so the left end holds a value in either direction. A
            // stroke from x 10 at y 40 to x 14 puts 41 into columns 11 to 13.
            const int fill = m_columns[static_cast<size_t>(a)];
            for (int c = a + 1; c < b; ++c)
                m_columns[static_cast<size_t>(c)] = fill;
        }
    }
    // The painted stroke spans the skipped columns for every kind, even where m_columns keeps 0
    // for them.
    pane->AddStroke(QRect(QPoint(std::min(from, x), y), QPoint(std::max(from, x), m_bottom)),
                    ToQColor(GetScreenColor(scDrawing)));
    m_last = QPoint(x, y);
}

void CValueToolDraw::OnLButtonUp(QWidget* view, unsigned flags, QPoint pt)
{
    CControllerView* pane = Pane(view);
    if (!Release(pane, view))
        return;
    pane->SetFeedback({});
    pane->ClearStrokes();
    if (IsCancel(flags)) {
        m_columns.clear();
        return;
    }
    if (m_lineMode) {
        // The mouse may be let go outside the pane, so the line's end is brought back inside it.
        const QPoint end(std::clamp(pt.x(), 0, std::max(0, pane->width() - 1)), std::clamp(pt.y(), 0, m_bottom));
        pane->ApplyLine(m_start, end);
    } else if (m_rightmost >= m_leftmost) {
        // A freehand stroke consists of its moves alone; the release point is not added.
        pane->ApplyColumns(m_columns, m_leftmost, m_rightmost);
    }
    m_columns.clear();
}

// --- erase -------------------------------------------------------------------------------------

CValueToolErase::CValueToolErase() : CValueTool(&CNoteTool::EraserCursor()) {}

void CValueToolErase::OnLButtonDown(QWidget* view, unsigned flags, QPoint pt)
{
    CControllerView* pane = Pane(view);
    // Velocities are the notes' own: there is nothing to erase.
    if (pane->GetKindNumber() == SControllerKind::kVelocity)
        return;
    // An inside-out range again, which the move below turns into the pressed column.
    m_leftmost = pane->width();
    m_rightmost = 0;
    m_lastX = INT_MIN;
    Capture(pane);
    OnMouseMove(view, flags | MK_LBUTTON, pt);
}

void CValueToolErase::OnMouseMove(QWidget* view, unsigned, QPoint pt)
{
    CControllerView* pane = Pane(view);
    if (pane->GetKindNumber() == SControllerKind::kVelocity) {
        pane->setCursor(NoDropCursor());
        return;
    }
    if (!pane->HasCapture()) {
        Hover(pane, pt);
        return;
    }
    const int x = std::max(0, pt.x());
    const int from = m_lastX == INT_MIN ? x : m_lastX;
    pane->AddStroke(QRect(QPoint(std::min(from, x), std::max(0, pt.y())), QPoint(std::max(from, x), pane->height() - 1)),
                    ToQColor(GetScreenColor(scErasing)));
    // Only the outer ends are kept, so a stroke from x 30 to 50 and back to 40 still erases 30 to
    // 50. The mouse's height affects just the painted stroke.
    m_leftmost = std::min(m_leftmost, x);
    m_rightmost = std::max(m_rightmost, x);
    m_lastX = x;
}

void CValueToolErase::OnLButtonUp(QWidget* view, unsigned flags, QPoint)
{
    CControllerView* pane = Pane(view);
    // The kind is asked again at the release: if it is velocity by now, the capture ends and
    // nothing is erased.
    if (pane->GetKindNumber() == SControllerKind::kVelocity) {
        pane->setCursor(NoDropCursor());
        Release(pane, view);
        return;
    }
    if (!Release(pane, view))
        return;
    pane->ClearStrokes();
    if (IsCancel(flags))
        return;
    if (m_rightmost >= m_leftmost && pane->GetTrack() && pane->GetTrack()->GetStreams().GetCount() > 0)
        pane->EraseColumns(m_leftmost, m_rightmost);
}

// --- line --------------------------------------------------------------------------------------

CValueToolLine::CValueToolLine() : CValueTool(&CrossCursor()) {}

// Only the start is noted here; the line first shows on the next move. A click without motion
// inside the pane still reaches ApplyLine, with both ends equal.
void CValueToolLine::OnLButtonDown(QWidget* view, unsigned, QPoint pt)
{
    CControllerView* pane = Pane(view);
    m_start = pt;
    m_last = kNone;
    m_bottom = pane->BottomHeight();
    Capture(pane);
}

void CValueToolLine::OnMouseMove(QWidget* view, unsigned, QPoint pt)
{
    CControllerView* pane = Pane(view);
    if (!pane->HasCapture()) {
        Hover(pane, pt);
        return;
    }
    pane->SetFeedback({CControllerView::SFeedback::kLine, {}, m_start, pt, {}});
    m_last = pt;
}

void CValueToolLine::OnLButtonUp(QWidget* view, unsigned flags, QPoint pt)
{
    CControllerView* pane = Pane(view);
    if (!Release(pane, view))
        return;
    pane->SetFeedback({});
    if (IsCancel(flags))
        return;
    const QPoint end(std::clamp(pt.x(), 0, std::max(0, pane->width() - 1)), std::clamp(pt.y(), 0, m_bottom));
    pane->ApplyLine(m_start, end);
}

// Every mouse call goes on to m_draw, which holds the gesture's state; this object adds only its
// number and its own pencil cursor.
CValueToolScrub::CValueToolScrub() : CValueTool(&CNoteTool::PencilCursor()) {}
