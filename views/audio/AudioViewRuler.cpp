// The audio view's marker strip by mouse: markers dragged, copied with Ctrl or made with Ctrl on
// empty ground, loop and punch ends dragged, and a click on empty ground selecting the time
// between the markers (or the loop or punch region) around it. The drag line shows in the ruler
// and the pane while a marker or an end is dragged.
#include "views/audio/AudioView.h"

#include "audio/AudDocument.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "song/MarkerList.h"
#include "song/Seq.h"
#include "views/audio/AudioLabelWnd.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioRulerWnd.h"
#include "views/base/ViewTransport.h"
#include "views/timeline/RulerEdits.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

// [from, thru] becomes the region [s, t] when it holds the tick strictly inside and lies within
// [from, thru].
bool NarrowTo(int32_t s, int32_t t, int32_t tick, int32_t& from, int32_t& thru)
{
    // A refused region leaves from and thru untouched, so calls can be chained, each narrowing the
    // last result. Within [0, 960], the region [240, 480] is taken for tick 300 but not for tick
    // 240, which lies on its edge; an empty region holds no tick at all.
    if (!(s < tick && tick < t) || s < from || (s == from && thru < t))
        return false;
    from = s;
    thru = t;
    return true;
}

// A flag in the strip is two of the ruler's text widths wide.
int FlagWidth()
{
    // The lower bound keeps the flag, and with it the hit ranges, from shrinking to nothing when
    // the font reports no width.
    return 2 * std::max(1, CInterfaceFont::BoldAvgCharWidth());
}

} // namespace

int CAudioView::HitMarker(int x, int y) const
{
    return m_ruler ? m_ruler->MarkerAt(x, y) : -1;
}

// Gives 1 for the loop's start, 2 for its end and 0 for a miss; the press handler keeps this in
// m_rulerEnd, and SetLoopPoint reads it at the drop.
int CAudioView::HitLoop(int x, int y) const
{
    CSeq* song = GetSong();
    if (!song || y < 0 || y >= AudioViewMetrics().MS || !IsRulerLoopOn(song) || !song->GetAudDocument())
        return 0;
    const int64_t s0 = m_h.ToValue(x), s1 = m_h.ToValue(x + FlagWidth());
    const int64_t start = song->GetAudDocument()->GetLoopFrom(), end = song->GetAudDocument()->GetLoopThru();
    // The start's flag reaches right from its line, while the end is caught half a flag to either
    // side. With a flag worth 1200 samples, a start at 48000 is hit from 48000 to 49200 and an end
    // at 96000 from 95400 to 96600. Where both match, the start wins.
    if (start <= s0 && s0 <= start + (s1 - s0))
        return 1;
    if (std::llabs(s0 - end) <= (s1 - s0) / 2)
        return 2;
    return 0;
}

int CAudioView::HitPunch(int x, int y) const
{
    CSeq* song = GetSong();
    const IPlayTransport& transport = ViewTransport(GetDocument());
    if (!song || y < 0 || y >= AudioViewMetrics().MS || !transport.IsAutoPunch())
        return 0;
    // The same test as HitLoop's, but in ticks, the unit the transport keeps its punch points in.
    const int32_t t0 = song->SamplesToTicks(m_h.ToValue(x)), t1 = song->SamplesToTicks(m_h.ToValue(x + FlagWidth()));
    const int32_t in = transport.GetPunchIn(), out = transport.GetPunchOut();
    if (in <= t0 && t0 <= in + (t1 - t0))
        return 1;
    if (std::abs(t0 - out) <= (t1 - t0) / 2)
        return 2;
    return 0;
}

bool CAudioView::NarrowToLoop(int32_t tick, int32_t& from, int32_t& thru) const
{
    CSeq* song = GetSong();
    if (!song || !IsRulerLoopOn(song))
        return false;
    return NarrowTo(song->GetLoop().start, song->GetLoop().end, tick, from, thru);
}

bool CAudioView::NarrowToPunch(int32_t tick, int32_t& from, int32_t& thru) const
{
    const IPlayTransport& transport = ViewTransport(GetDocument());
    if (!transport.IsAutoPunch())
        return false;
    return NarrowTo(transport.GetPunchIn(), transport.GetPunchOut(), tick, from, thru);
}

// Finds the time a click on empty ground selects, in ticks. from and thru are written even when
// the result is false, so the caller must look at the result first.
bool CAudioView::RulerRegion(int32_t t, int32_t& from, int32_t& thru) const
{
    CSeq* song = GetSong();
    if (!song)
        return false;
    const CMarkerList* markers = song->GetMarkers();
    const int count = markers ? markers->GetCount() : 0;
    from = 0;
    thru = song->GetEndTime();
    // Between two markers, or before the first: up to a tick before the next one. After the last
    // marker, as without markers, only the loop or the punch region around the click counts.
    if (count > 0 && t < markers->GetTime(markers->GetEntry(count - 1))) {
        const int i = markers->IndexAtTick(t);
        const int32_t ti = markers->GetTime(markers->GetEntry(i));
        int32_t next = 0;
        if (i == 0 && t < ti) {
            from = 0;
            next = ti;
        } else {
            from = ti;
            next = markers->GetTime(markers->GetEntry(i + 1));
        }
        thru = std::max(from, next - 1);
        NarrowToLoop(t, from, thru);
        NarrowToPunch(t, from, thru);
        return true;
    }
    if (count > 0)
        from = markers->GetTime(markers->GetEntry(count - 1));
    // Both calls are made before the results are combined: a direct || would skip the punch region
    // whenever the loop had matched, though it may narrow the range further.
    const bool loop = NarrowToLoop(t, from, thru);
    const bool punch = NarrowToPunch(t, from, thru);
    return loop || punch;
}

// Decides by what lies under the mouse, markers before loop ends before punch ends, and enters a
// pressed state that the move and release handlers carry on. A plain click on empty ground selects
// at once and starts no drag. A press during a drag is ignored.
void CAudioView::OnRulerLButtonDown(int x, int y, unsigned flags)
{
    CSeq* song = GetSong();
    if (!song || m_rulerDrag != kRulerIdle)
        return;
    const int32_t t = song->SamplesToTicks(std::max<int64_t>(m_h.ToValue(x), 0));
    m_rulerEnd = 0;
    if (HitMarker(x, y) >= 0) {
        m_rulerMarker = song->GetMarkers()->IndexAtTick(t);
        m_rulerDrag = kRulerMarkerPressed;
    } else if ((m_rulerEnd = HitLoop(x, y)) != 0) {
        m_rulerDrag = kRulerLoopPressed;
    } else if ((m_rulerEnd = HitPunch(x, y)) != 0) {
        m_rulerDrag = kRulerPunchPressed;
    } else if (!(flags & MK_CONTROL)) {
        int32_t from = 0, thru = 0;
        CTunemillDoc* doc = GetDocument();
        CTrkEvtSelection* sel = doc ? doc->GetSelection() : nullptr;
        if (!sel || !RulerRegion(t, from, thru)) {
            MessageBeep();
            return;
        }
        sel->SelectTimeRange(from, thru);
        InvalidateRowsOfSelection();
        if (CSelectionHolder* holder = doc->GetSelectionHolder())
            holder->NotifyChanged(nullptr);
        return;
    } else {
        // Ctrl on empty ground: a new marker where the button comes up.
        m_rulerMarker = -1;
        m_rulerDrag = kRulerMarkerPressed;
    }
    m_rulerPressX = m_rulerX = x;
    if (m_ruler) {
        // Keeps the moves and the release coming when the mouse leaves the ruler; EndRulerDrag
        // gives the mouse back.
        m_ruler->grabMouse();
        const bool copy = m_rulerMarker < 0 || (flags & MK_CONTROL);
        // The state is tested as well because m_rulerMarker keeps its old value during a loop or
        // punch drag and may still be -1.
        m_ruler->setCursor(m_cursors[m_rulerDrag == kRulerMarkerPressed && copy ? kCursorMarkerCopy : kCursorMarkerDrag]);
    }
    setFocus();
    update();
}

// Moves the line to the snapped time under x, or hides it when x is negative. The pane draws from
// m_rulerLineX, so both the old and the new place must be repainted, or the old line would stay
// behind.
void CAudioView::ShowRulerDragLine(int x)
{
    const int old = m_rulerLineX;
    m_rulerLineX = x < 0 ? -1 : m_h.ToPixel(SnapSamples(std::max<int64_t>(m_h.ToValue(x), 0), 0));
    for (QWidget* w : {static_cast<QWidget*>(m_ruler), static_cast<QWidget*>(m_pane)}) {
        if (!w)
            continue;
        for (int at : {old, m_rulerLineX})
            if (at >= 0)
                w->update(at - 1, 0, 3, w->height());
    }
}

void CAudioView::OnRulerMouseMove(int x, int, unsigned flags)
{
    if (m_rulerDrag == kRulerIdle)
        return;
    const bool pressed =
        m_rulerDrag == kRulerMarkerPressed || m_rulerDrag == kRulerLoopPressed || m_rulerDrag == kRulerPunchPressed;
    if (m_ruler) {
        // Relies on the marker states coming before the loop and punch states in their order.
        const bool copy = m_rulerDrag <= kRulerMarkerDragged && (m_rulerMarker < 0 || (flags & MK_CONTROL));
        m_ruler->setCursor(m_cursors[copy ? kCursorMarkerCopy : kCursorMarkerDrag]);
    }
    if (pressed) {
        if (std::abs(x - m_rulerPressX) < 3)
            return;
        // Each dragged state must directly follow its pressed state for this to work. Moves of
        // less than 3 pixels never get here, so a slightly shaky click remains a click.
        ++m_rulerDrag;  // pressed -> dragged
    }
    // Held outside, the view scrolls along the time only.
    int y = 0;
    AutoScrollAt(x, y);
    m_rulerX = x;
    ShowRulerDragLine(x);
}

void CAudioView::OnRulerLButtonUp(int x, int, unsigned flags)
{
    CSeq* song = GetSong();
    // Taken before EndRulerDrag, which sets the state back to idle; m_rulerMarker and m_rulerEnd
    // survive that call and are used below.
    const int state = m_rulerDrag;
    EndRulerDrag();
    if (!song)
        return;
    const bool copy = m_rulerMarker < 0 || (flags & MK_CONTROL);
    const int64_t at = std::max<int64_t>(m_h.ToValue(std::max(x, 0)), 0);
    switch (state) {
    case kRulerMarkerPressed:
        // A click without a drag makes its marker where the button went down, not where it came
        // up. A plain click on a marker, or on a loop or punch end, changes nothing.
        if (copy)
            AddMarker(SnapTicks(std::max<int64_t>(m_h.ToValue(m_rulerPressX), 0), 0));
        break;
    case kRulerMarkerDragged:
        if (copy)
            AddMarker(SnapTicks(at, 0));
        else
            MoveMarker(SnapTicks(at, 0));
        break;
    case kRulerLoopDragged:
        SetLoopPoint(SnapSamples(at, 0));
        break;
    case kRulerPunchDragged:
        SetPunchPoint(SnapTicks(at, 0));
        break;
    default:
        break;
    }
    m_rulerEnd = 0;
    setFocus();
}

void CAudioView::EndRulerDrag()
{
    // Only an active drag holds the mouse and the cursor, so a call while idle gives up neither.
    if (m_ruler && m_rulerDrag != kRulerIdle) {
        m_ruler->releaseMouse();
        m_ruler->unsetCursor();
    }
    m_rulerDrag = kRulerIdle;
    ShowRulerDragLine(-1);
}

void CAudioView::AddMarker(int32_t t)
{
    // The index is -1 for a marker made on empty ground, otherwise that of the marker being
    // copied.
    AddRulerMarker(GetSong(), m_rulerMarker, t, this);
}

void CAudioView::MoveMarker(int32_t t)
{
    MoveRulerMarker(GetSong(), m_rulerMarker, t);
}

void CAudioView::SetPunchPoint(int32_t t)
{
    SetRulerPunchEnd(GetSong(), m_rulerEnd, t);
}

// Moves one loop end to the sample s, keeping ticks and samples in step and the start at or before
// the end. An end dragged past the other takes it along: with a loop of 960 to 1920, dropping the
// start at 2400 puts both at 2400.
void CAudioView::SetLoopPoint(int64_t s)
{
    CSeq* song = GetSong();
    CAudDocument* audio = song ? song->GetAudDocument() : nullptr;
    if (!song || !audio)
        return;
    CSeq::Loop loop = song->GetLoop();
    int64_t startSample = audio->GetLoopFrom(), endSample = audio->GetLoopThru();
    int32_t t = song->SamplesToTicks(s);
    int end = m_rulerEnd;
    // The ends of an empty loop lie on one spot, so the side of the drop decides which one moves,
    // not the flag that was hit.
    if (loop.start == loop.end)
        end = t < loop.start ? 1 : 2;
    if (end == 1) {
        loop.start = t;
        startSample = s;
        if (loop.end < t) {
            loop.end = t;
            endSample = s;
        }
    } else {
        // The end is stored a tick before the drop when after the start.
        if (t > loop.start) {
            t -= 1;
            // The sample is worked out again from the shortened tick, or the two forms of the end
            // would differ by a tick: a drop at 2400 stores 2399 and that tick's sample.
            s = song->TicksToSamples(t);
        }
        loop.end = t;
        endSample = s;
        if (t < loop.start) {
            loop.start = t;
            startSample = s;
        }
    }
    // The false leaves the loop's switches as they are, since a drag moves the ends without
    // turning looping on.
    StoreLoop(loop.start, loop.end, startSample, endSample, false);
    if (CTunemillDoc* doc = GetDocument())
        doc->NotifyViews(nullptr, hintMarkers, -1);
}
