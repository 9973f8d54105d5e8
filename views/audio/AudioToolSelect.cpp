/*
 * Handles selecting, dragging and lasso zooming in the audio view as a small state machine. A
 * press looks at where the mouse is and what lies under it and enters a band, clip or ruler state;
 * label presses and Shift changes to a time range act at once and need no capture. Moves pass from
 * pressed to dragged past a threshold and redraw the band or outline, and the release runs the
 * handler for the state reached. Press and current positions are kept in samples and row units, so
 * they stay valid while the view scrolls. Cancel brings the tool back to idle and is also the last
 * step of a release.
 */
#include "views/audio/AudioToolSelect.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "audio/AudEvent.h"
#include "document/TunemillDoc.h"
#include "editing/CmdDragDrop.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "views/audio/AudioLabelWnd.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioRows.h"
#include "views/audio/AudioRulerWnd.h"
#include "views/audio/AudioView.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// "Selection in the ruler selects events of all types, ..."
constexpr int kStrRulerSelection = 16894;

QString RulerStatus()
{
    const char* text = GetResString(GetResourceModule(), kStrRulerSelection);
    return QString::fromUtf8(text ? text : "");
}

// Null when the view or its document is missing; callers test the result before they use it.
CTrkEvtSelection* SelectionOf(CAudioView* view)
{
    CTunemillDoc* doc = view ? view->GetDocument() : nullptr;
    return doc ? doc->GetSelection() : nullptr;
}

} // namespace

CAudioToolSelect::CAudioToolSelect(CAudioView* view) : CAudioTool(view, CAudioView::kToolSelect, QCursor(Qt::ArrowCursor))
{
}

// Goes by the source stored at the press, not by where the mouse is now, so that the widget
// grabbed is the one released.
QWidget* CAudioToolSelect::Source() const
{
    switch (m_source) {
    case CAudioView::kSourceRuler: return m_view->GetRuler();
    case CAudioView::kSourceLabel: return m_view->GetLabels();
    default: return m_view->GetPane();
    }
}

void CAudioToolSelect::NotifySelection()
{
    m_view->InvalidateSelection();
    if (CTunemillDoc* doc = m_view->GetDocument())
        if (CSelectionHolder* holder = doc->GetSelectionHolder())
            holder->NotifyChanged(nullptr);
}

void CAudioToolSelect::SelectedSpan(int64_t& from, int64_t& thru) const
{
    CTrkEvtSelection* sel = SelectionOf(m_view);
    const CAudioRows& rows = m_view->Rows();
    // Starting with from above thru marks that no selected clip was found. Selected clips at 100
    // to 300 and 250 to 900 give 100 to 900; with none, the selection's own sample range is used,
    // or 0 without a selection.
    from = INT64_MAX;
    thru = INT64_MIN;
    for (int r = 0; sel && r < rows.GetRowCount(); ++r)
        for (int i = 0; i < rows.GetRow(r).GetClipCount(); ++i) {
            const SAudViewClip& clip = rows.GetRow(r).GetClip(i);
            if (sel->IsEventSelected(clip.stream, clip.index)) {
                from = std::min(from, clip.start);
                thru = std::max(thru, clip.end);
            }
        }
    if (from > thru) {
        from = sel ? sel->GetSampleFrom() : 0;
        thru = sel ? sel->GetSampleThru() : 0;
    }
}

QRect CAudioToolSelect::SelectionRect() const
{
    CTrkEvtSelection* sel = SelectionOf(m_view);
    const CAudioRows& rows = m_view->Rows();
    if (!sel)
        return QRect();
    int top = -1, bottom = -1;
    for (int r = 0; r < rows.GetRowCount(); ++r) {
        const CAudViewTrk& row = rows.GetRow(r);
        // A row counts when its track is selected or when one of its clips is, so top and bottom
        // can reach beyond the rows of the selected clips.
        bool any = sel->IsTrackSelected(row.GetNumber(), false);
        for (int i = 0; !any && i < row.GetClipCount(); ++i)
            any = sel->IsEventSelected(row.GetClip(i).stream, row.GetClip(i).index);
        if (any) {
            top = top < 0 ? r : top;
            bottom = r;
        }
    }
    if (top < 0)
        return QRect();
    CAudioAxis& h = m_view->Horizontal();
    CAudioAxis& v = m_view->Vertical();
    int64_t from = 0, thru = 0;
    SelectedSpan(from, thru);
    // QRect's corner points are inclusive, hence the minus one on the right and bottom edges. The
    // bottom edge is the pixel before the row after the last one.
    return QRect(QPoint(h.ToPixel(from), v.ToPixel(top * CAudioRows::kRowUnits)),
                 QPoint(h.ToPixel(thru) - 1, v.ToPixel((bottom + 1) * CAudioRows::kRowUnits) - 1));
}

int64_t CAudioToolSelect::SnappedStart() const
{
    int64_t start = m_view->SnapSamples(m_dragStart, 0) + m_snapOffset;
    // Snapped to clip edges, the material aligns by whichever of its ends lies nearer to one.
    CSnapGrid& grid = m_view->GetSnapGrid();
    if (grid.IsEnabled() && grid.GetGrid() == -1) {
        // Take a drag start of 1000, a length of 500, no snap offset, and clip edges at 1040 and
        // 1510. By its start the material would move 40 samples, by its end to 1510 - 500 = 1010,
        // just 10, so 1010 wins.
        const int64_t byEnd = m_view->SnapSamples(m_dragStart + m_dragLength, 0) - m_dragLength;
        if (std::llabs(byEnd - m_dragStart) < std::llabs(start - m_dragStart))
            start = byEnd;
    }
    return std::max<int64_t>(start, 0);
}

// --- press --------------------------------------------------------------------------------------

void CAudioToolSelect::OnLButtonDown(int x, int y, unsigned flags)
{
    if (!m_view || (flags & MK_RBUTTON))
        return;
    m_source = m_view->GetMouseSource();
    m_lasso = m_view->IsLassoActive();
    // A label press is complete in itself: it changes the track selection and starts no drag.
    if (m_source == CAudioView::kSourceLabel && !m_lasso) {
        PressLabel(y, flags);
        return;
    }
    if (m_source != CAudioView::kSourcePane && !(m_source == CAudioView::kSourceRuler && !m_lasso))
        return;
    // Ctrl and Shift mean nothing to the lasso.
    if (m_lasso)
        flags &= ~(MK_SHIFT | MK_CONTROL);
    m_pressFlags = flags;
    // Decided at the press and kept for the whole drag, so letting go of Alt midway does not
    // change what the band selects.
    m_timeRange = (flags & kAudioMkAlt) && !m_lasso;
    m_pressPt = m_lastPt = QPoint(x, y);
    m_pressPos = m_pos = std::max<int64_t>(m_view->Horizontal().ToValue(x), 0);
    m_pressV = m_curV = m_view->Vertical().ToValue(y);
    m_state = kIdle;
    // The clip is reset first, so an empty stream afterwards means that the press hit no clip.
    m_clip = SAudViewClip();
    m_clipRow = -1;
    if (m_source == CAudioView::kSourcePane && m_view->HitTestClip(x, y, false) && m_view->GetHit().inside) {
        m_clip = m_view->GetHit().clip;
        m_clipRow = m_view->GetHit().row;
    }
    if (m_source == CAudioView::kSourceRuler)
        PressRuler(flags);
    else if (m_timeRange || !m_clip.stream || m_lasso) {
        // False means that a Shift press has already moved an end of the time range, and there is
        // no band to drag.
        if (!PressBand(flags))
            return;
    } else {
        PressClip(flags);
    }
    // Still idle when a ruler press only changed the range, or when there is no selection to work
    // on; the mouse must not be grabbed then.
    if (m_state == kIdle)
        return;
    m_captured = true;
    if (QWidget* w = Source())
        w->grabMouse();
}

void CAudioToolSelect::OnRButtonDown(int x, int y, unsigned flags)
{
    if (!m_view)
        return;
    if (!m_view->IsLassoActive()) {
        // The right button works as the left one here. Its flag is removed because OnLButtonDown
        // ignores presses that carry it.
        OnLButtonDown(x, y, flags & ~MK_RBUTTON);
        return;
    }
    // With the left button held the lasso's mode goes round: both axes, rows, time.
    if ((flags & MK_LBUTTON) && m_state == kBand) {
        // The mode steps 0, 1, 2 and back to 0, and the band is drawn again at once to show it.
        m_view->SetLassoMode((m_view->GetLassoMode() + 1) % 3);
        ShowBand();
    }
}

void CAudioToolSelect::PressLabel(int y, unsigned flags)
{
    CTrkEvtSelection* sel = SelectionOf(m_view);
    const CAudioRows& rows = m_view->Rows();
    const int64_t units = m_view->Vertical().ToValue(y);
    // Negative units are refused before the division, which would round a point just above the
    // first row to row 0.
    if (!sel || units < 0 || units / CAudioRows::kRowUnits >= rows.GetRowCount())
        return;
    const int number = rows.GetRow(static_cast<int>(units / CAudioRows::kRowUnits)).GetNumber();
    if (flags & MK_CONTROL) {
        // Ctrl flips this track and leaves the others as they are.
        sel->SelectTrack(number, !sel->IsTrackSelected(number, false));
    } else {
        bool onlyThis = false;
        if (!(flags & MK_SHIFT)) {
            int count = 0;
            for (int r = 0; r < rows.GetRowCount(); ++r)
                count += sel->IsTrackSelected(rows.GetRow(r).GetNumber(), false) ? 1 : 0;
            // Must be worked out before SelectNone, which would empty the count.
            onlyThis = count == 1 && sel->IsTrackSelected(number, false);
            // SelectNone is followed by putting this range back, so a plain click changes the
            // tracks but keeps the time range.
            const int64_t from = sel->GetSampleFrom(), thru = sel->GetSampleThru();
            sel->SelectNone();
            sel->SelectSampleRange(from, thru);
        }
        // A plain click on the only selected track takes it out.
        if ((flags & MK_SHIFT) || !onlyThis) {
            sel->SelectTrack(number, true);
            sel->SelectSampleRange(sel->GetSampleFrom(), sel->GetSampleThru());
        }
    }
    NotifySelection();
}

void CAudioToolSelect::PressRuler(unsigned flags)
{
    CTrkEvtSelection* sel = SelectionOf(m_view);
    m_pressPos = m_pos = m_view->SnapSamples(m_pressPos, 0);
    if (sel && (flags & (MK_CONTROL | MK_SHIFT))) {
        const int64_t from = sel->GetSampleFrom(), thru = sel->GetSampleThru();
        // The end nearer to the press moves. With a range of 1000 to 2000 the middle is 1500: a
        // press at 1800 gives 1000 to 1800, one at 1200 gives 1200 to 2000.
        if (m_pressPos > from + (thru - from) / 2)
            sel->SelectSampleRange(from, m_pressPos);
        else
            sel->SelectSampleRange(m_pressPos, thru);
        NotifySelection();
        m_view->ShowStatusText(RulerStatus());
        return;
    }
    // Only a press without Ctrl or Shift gets here; whether it sets Now or selects a range is
    // known at the release.
    m_state = kRulerPressed;
}

bool CAudioToolSelect::PressBand(unsigned flags)
{
    CTrkEvtSelection* sel = SelectionOf(m_view);
    // Without a modifier the old selection goes at the press, so what the release selects is added
    // to an empty one.
    if (sel && !(flags & (MK_SHIFT | MK_CONTROL))) {
        sel->SelectNone();
        NotifySelection();
    }
    CSnapGrid& grid = m_view->GetSnapGrid();
    // A band can start on a clip when Alt is down or the lasso is active. Its start then moves to
    // a zero crossing of that clip, measured from the clip's start.
    if (m_clip.event && grid.IsZeroCrossing())
        m_pressPos = m_pos = m_clip.start + grid.SnapToZeroCrossing(m_clip.event, m_pressPos - m_clip.start);
    if (sel && (flags & MK_SHIFT)) {
        // The nearer end of the time range moves to the press.
        const int64_t from = sel->GetSampleFrom(), thru = sel->GetSampleThru();
        if (m_pressPos <= from + (thru - from) / 2)
            sel->SelectSampleRange(m_pressPos, thru);
        else
            sel->SelectSampleRange(from, m_pressPos);
        NotifySelection();
        return false;
    }
    m_state = kBand;
    ShowBand();
    return true;
}

void CAudioToolSelect::PressClip(unsigned flags)
{
    CTrkEvtSelection* sel = SelectionOf(m_view);
    if (!sel)
        return;
    // Remembered for the release: a click on a clip that was already selected changes the
    // selection only then, so that a drag can still move the whole selection.
    m_wasSelected = sel->IsEventSelected(m_clip.stream, m_clip.index);
    if (!m_wasSelected) {
        if (!(flags & (MK_SHIFT | MK_CONTROL)))
            sel->SelectNone();
        sel->SelectEvent(m_clip.stream, m_clip.index);
        NotifySelection();
    }
    // Outline and span are measured once, after the selection has changed. The drag works out its
    // places from these fixed values.
    m_outline = SelectionRect();
    SelectedSpan(m_spanFrom, m_spanThru);
    m_dragStart = m_spanFrom;
    m_dragLength = m_spanThru - m_spanFrom;
    m_snapOffset = 0;
    if (m_view->GetSnapGrid().IsEnabled()) {
        // By anchor, the material starts the anchor's length before the snapped place: 2000 with
        // an anchor at 120 gives 1880.
        if (m_view->GetSnapByAnchor())
            m_snapOffset = -(m_clip.event ? m_clip.event->GetAnchorPoint() : 0);
        else
            m_snapOffset = m_dragStart - m_view->SnapSamples(m_dragStart, 0);
    }
    // Holding the button still also starts the drag, so that clips can be moved straight up or
    // down without a sideways move.
    m_view->StartToolTimer(kHoldTimer, kHoldMs);
    m_state = kClipPressed;
}

// --- moves --------------------------------------------------------------------------------------

void CAudioToolSelect::StartDrag(unsigned flags)
{
    // Reached from a sideways move or from the hold timer. The timer is stopped so that it cannot
    // fire into a running drag.
    m_state = kClipDragged;
    m_view->KillToolTimer();
    if (QWidget* w = Source())
        w->setCursor(m_view->GetCursor(flags & MK_CONTROL ? CAudioView::kCursorDragCopy : CAudioView::kCursorDragMove));
    ShowOutline();
}

void CAudioToolSelect::OnMouseMove(int x, int y, unsigned flags)
{
    if (!m_captured) {
        CAudioTool::OnMouseMove(x, y, flags);
        return;
    }
    if (m_state == kClipPressed) {
        // Only sideways movement counts. A purely vertical one stays a press until the hold timer
        // turns it into a drag.
        if (std::abs(x - m_pressPt.x()) < kDragPixels)
            return;
        StartDrag(flags);
    } else if (m_state == kRulerPressed) {
        if (std::abs(x - m_pressPt.x()) < kDragPixels)
            return;
        m_state = kRulerDragged;
        m_rulerShown = true;
        m_view->ShowStatusText(RulerStatus());
    }
    // Scrolling may adjust the point; a ruler drag has no use for the vertical part and takes its
    // y back.
    const int keepY = y;
    m_view->AutoScrollAt(x, y);
    if (m_state == kRulerDragged)
        y = keepY;
    // Set on each move, so that pressing or releasing Ctrl in the middle of a drag switches
    // between copy and move.
    if (QWidget* w = Source(); m_state == kClipDragged && w)
        w->setCursor(m_view->GetCursor(flags & MK_CONTROL ? CAudioView::kCursorDragCopy : CAudioView::kCursorDragMove));
    m_lastPt = QPoint(x, y);
    m_pos = std::max<int64_t>(m_view->Horizontal().ToValue(x), 0);
    m_curV = m_view->Vertical().ToValue(y);
    if (m_state == kRulerDragged) {
        // Both ends of a ruler range are snapped; the press end was done in PressRuler.
        m_pos = m_view->SnapSamples(m_pos, 0);
        if (m_view->GetRuler())
            m_view->GetRuler()->update();
    } else if (m_state == kBand) {
        ShowBand();
    } else if (m_state == kClipDragged) {
        ShowOutline();
    }
}

void CAudioToolSelect::OnTimer(int id)
{
    // A tick that arrives after the press has ended or become a drag is ignored.
    if (id == kHoldTimer && m_state == kClipPressed && m_captured)
        StartDrag(m_view->CurrentMouseFlags());
}

// The row delta of the drag, held so that the material stays within the rows.
static int RowDelta(const CAudioRows& rows, int64_t pressV, int64_t curV, const QRect& outline, CAudioAxis& v)
{
    const int count = rows.GetRowCount();
    const int press = static_cast<int>(std::max<int64_t>(pressV / CAudioRows::kRowUnits, 0));
    // A point above the rows becomes -1 explicitly, as truncating division would give 0. The other
    // bound, count, stands for below the last row.
    const int cur = static_cast<int>(std::clamp<int64_t>(curV < 0 ? -1 : curV / CAudioRows::kRowUnits, -1, count));
    int delta = cur - press;
    if (!outline.isNull()) {
        // One pixel inside the outline's top edge, so that rounding does not yield the row above.
        const int top = static_cast<int>(v.ToValue(outline.top() + 1) / CAudioRows::kRowUnits);
        const int bottom = static_cast<int>(v.ToValue(outline.bottom()) / CAudioRows::kRowUnits);
        // With 5 rows, material in rows 1 and 2 and a mouse moved from row 1 to row 4, delta 3 is
        // cut to 5 - 1 - 2 = 2. The inner max keeps the upper bound from falling below the lower
        // one, which clamp requires.
        delta = std::clamp(delta, -top, std::max(count - 1 - bottom, -top));
    }
    return delta;
}

void CAudioToolSelect::ShowOutline()
{
    CAudioAxis& h = m_view->Horizontal();
    CAudioAxis& v = m_view->Vertical();
    // Worked out from the span of the press on each call, so that snapping errors do not add up
    // over the drag.
    m_dragStart = m_spanFrom + (m_pos - m_pressPos);
    const int64_t start = SnappedStart();
    const int w = h.VisibleSize();
    const int rowPixels = v.ToPixel(CAudioRows::kRowUnits) - v.ToPixel(0);
    const int dy = RowDelta(m_view->Rows(), m_pressV, m_curV, m_outline, v) * rowPixels;
    const QRect old = m_outlineShown ? m_outlineAt : QRect();
    // Edges far outside the pane are held within one pane width of it, which keeps the pixel
    // values small at high zoom.
    m_outlineAt = QRect(QPoint(std::clamp(h.ToPixel(start), -w, w), m_outline.top() + dy),
                        QPoint(std::clamp(h.ToPixel(start + m_dragLength), -w, w), m_outline.bottom() + dy));
    m_outlineShown = true;
    // Old and new places are repainted together, since the outline is drawn by inversion. The
    // margin of 3 covers its thick pen.
    if (CAudioPaneWnd* pane = m_view->GetPane())
        pane->update(old.united(m_outlineAt).adjusted(-3, -3, 3, 3));
}

void CAudioToolSelect::ShowBand()
{
    if (!m_lasso && m_timeRange) {
        // Whole rows, the times snapped outward.
        int64_t from = m_pressPos, to = m_pos;
        // Snaps local copies; the raw press and current positions must stay as they are for the
        // next move.
        m_view->SnapRange(from, to);
        // Divide and multiply round down to a row's top. A drag from the middle of row 1 into row
        // 3 covers from the top of row 1 to the top of row 4.
        const int64_t top = std::min(m_pressV, m_curV) / CAudioRows::kRowUnits * CAudioRows::kRowUnits;
        const int64_t bottom = (std::max(m_pressV, m_curV) / CAudioRows::kRowUnits + 1) * CAudioRows::kRowUnits;
        SetBand(from, to, top, bottom);
        m_bandFilled = true;
        return;
    }
    m_bandFilled = false;
    SetBand(m_pressPos, m_pos, m_pressV, m_curV);
}

void CAudioToolSelect::PaintOverlay(QPainter& p) const
{
    if (m_bandFilled && !m_band.isNull()) {
        p.save();
        // Inverts the pixels beneath, so the band shows on dark and light content alike.
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.fillRect(m_band, Qt::black);
        p.restore();
    } else if (m_lasso && !m_band.isNull()) {
        // The lasso: both lines of its axis over the pane, or the rectangle with ticks at the edges.
        p.save();
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.setPen(QPen(Qt::black, 2, Qt::DotLine));
        const QRect pane = p.viewport();
        // Mode 2 limits time and draws vertical lines, mode 1 limits rows and draws horizontal
        // ones, and the remaining mode limits both.
        const int mode = m_view->GetLassoMode();
        if (mode == 2) {
            p.drawLine(m_band.left(), 0, m_band.left(), pane.height());
            p.drawLine(m_band.right(), 0, m_band.right(), pane.height());
        } else if (mode == 1) {
            p.drawLine(0, m_band.top(), pane.width(), m_band.top());
            p.drawLine(0, m_band.bottom(), pane.width(), m_band.bottom());
        } else {
            p.drawRect(m_band);
            for (int x : {m_band.left(), m_band.right()}) {
                p.drawLine(x, 0, x, 10);
                p.drawLine(x, pane.height() - 10, x, pane.height());
            }
            for (int y : {m_band.top(), m_band.bottom()}) {
                p.drawLine(0, y, 10, y);
                p.drawLine(pane.width() - 10, y, pane.width(), y);
            }
        }
        p.restore();
    } else {
        CAudioTool::PaintOverlay(p);
    }
    if (m_outlineShown) {
        p.save();
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.setPen(QPen(Qt::black, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_outlineAt);
        p.restore();
    }
}

bool CAudioToolSelect::GetRulerRange(int64_t& from, int64_t& to) const
{
    // There is a range only once a ruler press has moved past the drag threshold; a plain click
    // shows none. The ends are returned in order, whichever way the drag went.
    if (!m_rulerShown)
        return false;
    from = std::min(m_pressPos, m_pos);
    to = std::max(m_pressPos, m_pos);
    return true;
}

// --- release ------------------------------------------------------------------------------------

void CAudioToolSelect::OnLButtonUp(int x, int y, unsigned flags)
{
    if (!m_view || !m_captured || (flags & MK_RBUTTON))
        return;
    const int state = m_state;
    // The grab and the timer end before the handlers run, so that whatever a drop or a selection
    // change sets off does not meet a captured mouse.
    Release();
    // The release point is the drag's last.
    if (state == kClipDragged || state == kBand) {
        // Only for bands and clip drags: a ruler drag keeps the snapped position of its last move.
        m_pos = std::max<int64_t>(m_view->Horizontal().ToValue(x), 0);
        m_curV = m_view->Vertical().ToValue(y);
    }
    switch (state) {
    case kClipPressed: ReleaseClick(flags); break;
    case kClipDragged: ReleaseDrag(flags); break;
    case kBand: ReleaseBand(x, y, flags); break;
    case kRulerPressed:
    case kRulerDragged: {
        if (state == kRulerPressed) {
            m_view->SetNowAtPixel(x, true);
        } else if (CTrkEvtSelection* sel = SelectionOf(m_view)) {
            // Every event of the view's tracks over the range, of whatever kind.
            sel->SelectNone();
            // The tracks are selected first and the range after them, as SelectNone has just
            // emptied the selection.
            for (int r = 0; r < m_view->Rows().GetRowCount(); ++r)
                sel->SelectTrack(m_view->Rows().GetRow(r).GetNumber(), true);
            sel->SelectSampleRange(std::min(m_pressPos, m_pos), std::max(m_pressPos, m_pos));
            NotifySelection();
        }
        if (m_view->GetRuler())
            m_view->GetRuler()->update();
        break;
    }
    default: break;
    }
    // Comes last because the handlers still need the band and the outline, which Cancel clears or
    // hides.
    Cancel();
}

void CAudioToolSelect::Release()
{
    m_view->KillToolTimer();
    // m_captured tells whether there is a grab to give back, so calling this twice releases the
    // mouse once.
    if (m_captured)
        if (QWidget* w = Source())
            w->releaseMouse();
    m_captured = false;
}

void CAudioToolSelect::ReleaseClick(unsigned flags)
{
    const bool shiftAlone = (flags & MK_SHIFT) && !(flags & MK_CONTROL);
    CTrkEvtSelection* sel = SelectionOf(m_view);
    // A clip that was not selected before was dealt with at the press, and Shift alone only adds,
    // so neither has anything left to do.
    if (shiftAlone || !m_wasSelected || !sel)
        return;
    CSnapGrid& grid = m_view->GetSnapGrid();
    if (grid.IsZeroCrossing() && m_clip.event) {
        const int64_t at = m_clip.start + grid.SnapToZeroCrossing(m_clip.event, m_pressPos - m_clip.start);
        m_view->SetNowSamples(at);
    } else {
        m_view->SetNowAtPixel(m_pressPt.x(), true);
    }
    // Ctrl takes the clip out of the selection; a plain click narrows a larger selection to this
    // clip.
    if (flags & MK_CONTROL) {
        sel->DeselectEvent(m_clip.stream, m_clip.index);
    } else {
        sel->SelectNone();
        sel->SelectEvent(m_clip.stream, m_clip.index);
    }
    NotifySelection();
}

void CAudioToolSelect::ReleaseDrag(unsigned flags)
{
    CTrkEvtSelection* sel = SelectionOf(m_view);
    if (!sel)
        return;
    // Row and time shifts are worked out just as ShowOutline does, so the material lands where the
    // outline stood.
    const int rows = RowDelta(m_view->Rows(), m_pressV, m_curV, m_outline, m_view->Vertical());
    m_dragStart = m_spanFrom + (m_pos - m_pressPos);
    // The shift against the original place: a span that began at 1030 and now starts at 2030 moves
    // by 1000.
    const int64_t time = SnappedStart() - m_spanFrom;
    // Dropped where it was picked up, so no edit is made, not even with Ctrl.
    if (rows == 0 && time == 0)
        return;
    std::vector<int> tracks;
    // The track numbers in row order go along with the shift, because that counts rows and not
    // track numbers.
    for (int r = 0; r < m_view->Rows().GetRowCount(); ++r)
        tracks.push_back(m_view->Rows().GetRow(r).GetNumber());
    const unsigned how = dragSamples | ((flags & MK_CONTROL) ? dragCopy : 0);
    if (PerformDragDrop(sel, &tracks, time, rows, 0, how)) {
        // The drop has changed the events, so the rows' clips must be rebuilt before the selection
        // is shown.
        m_view->RebuildRows(-1);
        NotifySelection();
    }
}

void CAudioToolSelect::BandRange(int x, int y, int64_t& from, int64_t& to)
{
    from = m_pressPos;
    to = m_pos;
    CSnapGrid& grid = m_view->GetSnapGrid();
    if (grid.IsZeroCrossing() && m_view->HitTestClip(x, y, false) && m_view->GetHit().inside &&
        m_view->GetHit().clip.event) {
        const SAudViewClip& clip = m_view->GetHit().clip;
        // Only the release end is moved to a zero crossing here; a press on a clip had its own
        // done in PressBand.
        to = clip.start + grid.SnapToZeroCrossing(clip.event, to - clip.start);
        // A drag to the left ends before it began, so the ends are put in order.
        if (to < from)
            std::swap(from, to);
        return;
    }
    m_view->SnapRange(from, to);
}

void CAudioToolSelect::ReleaseBand(int x, int y, unsigned flags)
{
    if (m_lasso) {
        ReleaseLasso(flags);
        return;
    }
    CTrkEvtSelection* sel = SelectionOf(m_view);
    if (!sel)
        return;
    // Both directions must stay under the threshold, so a narrow but tall drag is still a band.
    const bool click = std::abs(x - m_pressPt.x()) < kDragPixels && std::abs(y - m_pressPt.y()) < kDragPixels;
    // A plain click on empty space sets Now and clears the selection. With a modifier it goes on
    // as a tiny band.
    if (click && !(flags & (MK_SHIFT | MK_CONTROL | kAudioMkAlt)) && !m_timeRange) {
        m_view->SetNowAtPixel(m_pressPt.x(), true);
        sel->SelectNone();
        NotifySelection();
        return;
    }
    const CAudioRows& rows = m_view->Rows();
    // Rows are clamped to those that exist: from row 3 up to row 1 gives first 1 and end 4, one
    // past the last.
    const int first = static_cast<int>(std::max<int64_t>(std::min(m_pressV, m_curV) / CAudioRows::kRowUnits, 0));
    const int end = static_cast<int>(
        std::min<int64_t>(std::max(m_pressV, m_curV) / CAudioRows::kRowUnits + 1, rows.GetRowCount()));
    if (m_timeRange) {
        int64_t from = 0, to = 0;
        BandRange(x, y, from, to);
        sel->SelectNone();
        // An empty range selects no tracks, which leaves the selection cleared.
        if (to > from) {
            for (int r = first; r < end; ++r)
                sel->SelectTrack(rows.GetRow(r).GetNumber(), true);
            sel->SelectSampleRange(from, to);
        }
        NotifySelection();
        return;
    }
    // The clips wholly inside the band, across; tall rows leave their boxes' borders out.
    CAudioAxis& h = m_view->Horizontal();
    CAudioAxis& v = m_view->Vertical();
    const int left = h.ToPixel(std::min(m_pressPos, m_pos)), right = h.ToPixel(std::max(m_pressPos, m_pos));
    // The slack lets the band miss a clip's edges by up to 4 pixels. A clip from 100 to 200 is
    // taken with the band's left edge at 104 but not at 105, provided its right edge is at 196 or
    // more.
    const int shrink = v.ToPixel(CAudioRows::kRowUnits) - v.ToPixel(0) > 16 ? 4 : 0;
    for (int r = first; r < end; ++r) {
        const CAudViewTrk& row = rows.GetRow(r);
        for (int i = 0; i < row.GetClipCount(); ++i) {
            const SAudViewClip& clip = row.GetClip(i);
            if (h.ToPixel(clip.start) + shrink < left || h.ToPixel(clip.end) - shrink > right)
                continue;
            // Ctrl toggles each clip in the band; otherwise clips are added to what PressBand left
            // selected.
            if ((flags & MK_CONTROL) && sel->IsEventSelected(clip.stream, clip.index))
                sel->DeselectEvent(clip.stream, clip.index);
            else
                sel->SelectEvent(clip.stream, clip.index);
        }
    }
    NotifySelection();
}

void CAudioToolSelect::ReleaseLasso(unsigned flags)
{
    const int mode = m_view->GetLassoMode();
    const int64_t from = std::min(m_pressPos, m_pos), to = std::max(m_pressPos, m_pos);
    const int64_t top = std::min(m_pressV, m_curV), bottom = std::max(m_pressV, m_curV);
    // Measured on the drawn band in pixels, so it must be read before Cancel clears the band.
    const bool flat = m_band.width() <= 1 || m_band.height() <= 1;
    if (flat) {
        // A click: one zoom step on each axis, Alt zooming out, centred on the press.
        const bool out = flags & kAudioMkAlt;
        // The mode limits the step to its axis: mode 1 leaves time alone, mode 2 leaves the rows
        // alone.
        if (mode != 1)
            m_view->RunZoomButton(out ? ID_ZOOM_OUT_H : ID_ZOOM_IN_H);
        if (mode != 2)
            m_view->RunZoomButton(out ? ID_ZOOM_OUT_V : ID_ZOOM_IN_V);
        // Centring follows the zoom steps, which would otherwise shift the pressed place away
        // again.
        m_view->CentreHorizontal(m_pressPos, false);
        m_view->CentreVertical(m_pressV, true);
    } else {
        // Now goes to the middle of the range: 1000 to 3000 gives 2000. A lasso over rows alone
        // leaves it where it is.
        if (mode != 1)
            m_view->SetNowSamples(from + (to - from) / 2);
        // Pushed before either axis changes, so one entry holds the view as it was before the
        // zoom.
        m_view->PushZoomHistory();
        if (mode == 0 || mode == 2)
            m_view->ZoomToRange(from, to);
        if (mode == 0 || mode == 1)
            m_view->ZoomToRows(top, bottom);
    }
}

void CAudioToolSelect::Cancel()
{
    if (!m_view)
        return;
    Release();
    if (m_rulerShown && m_view->GetRuler())
        m_view->GetRuler()->update();
    m_rulerShown = false;
    ClearBand();
    m_bandFilled = false;
    // The outline's old area is repainted with the same 3 pixel margin as when it was drawn, or
    // parts of its border would remain.
    if (m_outlineShown && m_view->GetPane())
        m_view->GetPane()->update(m_outlineAt.adjusted(-3, -3, 3, 3));
    m_outlineShown = false;
    // Must precede UpdateCursor, which leaves the cursor alone while a clip is dragged.
    m_state = kIdle;
    UpdateCursor();
}

bool CAudioToolSelect::OnKey(int key, bool down, int repeat, unsigned flags)
{
    return CAudioTool::OnKey(key, down, repeat, flags);
}

void CAudioToolSelect::UpdateCursor()
{
    if (!m_view || m_state == kClipDragged)
        return;
    QWidget* w = m_view->GetPane();
    if (!w)
        return;
    // Uses the real mouse position, since this is also called where no mouse event is at hand, as
    // from Cancel.
    const QPoint at = w->mapFromGlobal(QCursor::pos());
    const bool lasso = m_view->IsLassoActive();
    // A hit of its own: the view's last hit belongs to its menus.
    SAudioHit hit;
    // The pane's bounds are tested first, so that a mouse over the labels or ruler does not count
    // as over a clip.
    const bool overClip = w->rect().contains(at) &&
                          m_view->Rows().HitTestClip(m_view->Horizontal(), m_view->Vertical(), at.x(), at.y(), nullptr, 0, hit) &&
                          hit.inside;
    if (lasso)
        w->setCursor(m_view->GetCursor(CAudioView::kCursorLassoZoom));
    else if (overClip && !(m_view->CurrentMouseFlags() & kAudioMkAlt))
        w->setCursor(m_view->GetCursor(CAudioView::kCursorMoveClip));
    else
        w->setCursor(Qt::ArrowCursor);
}
