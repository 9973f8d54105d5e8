/*
 * Turns mouse input on the piano roll's note pane into selecting, dragging, drawing, resizing,
 * erasing and auditioning notes. The select, draw and scrub tools take the pane's capture at the
 * press, keep the gesture in their members, and finish it at the release; without capture their
 * moves only update the cursor and position display, and their releases do nothing. Previews go
 * through the pane's feedback slot 0 and are cleared at the release. A release can also carry a
 * cancel or delete code in its flags, which the select and draw tools must tell apart from
 * ordinary mouse flags. The erase tool works without capture and acts at once.
 */
#include "views/piano/NoteTools.h"

#include "document/TunemillDoc.h"
#include "editing/CmdCutOrDelete.h"
#include "editing/CmdDragDrop.h"
#include "editing/RemoveEvent.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/timeline/TimelineGutter.h"
#include "views/piano/PianoRollLabelView.h"
#include "views/piano/PianoRollView.h"
#include "views/piano/PianoRollViewFrame.h"
#include "views/timeline/TimeRulerView.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

constexpr unsigned kCtrlHeld = 0x10000;  // added by the pane to the delete flag while Ctrl is down
// A press held this long without moving becomes a drag; see CNoteToolSelect::OnTimer.
constexpr int kHoldMsec = 300;

// The low word is compared as a whole value, not bit by bit. The added Ctrl bit lies above it, so
// a delete code with Ctrl down still matches.
bool IsSpecial(unsigned flags)
{
    const unsigned base = flags & 0xFFFF;
    return base == CTool::kFlagsCancel || base == CTool::kFlagsDelete;
}

// Ctrl is kept in two places: a cancel or delete code fills the low word, where MK_CONTROL would
// otherwise be, so for those codes the high bit is read instead.
bool CtrlOf(unsigned flags)
{
    return IsSpecial(flags) ? (flags & kCtrlHeld) != 0 : (flags & MK_CONTROL) != 0;
}

void NotifySelection(CPianoRollView* pane)
{
    if (CTunemillDoc* doc = pane->GetDocument())
        if (CSelectionHolder* holder = doc->GetSelectionHolder())
            holder->NotifyChanged(pane);
}

} // namespace

// --- shared ----------------------------------------------------------------------------------

CPianoRollView* CNoteTool::Pane(QWidget* view)
{
    return static_cast<CPianoRollView*>(view);
}

// Times before the song's start become 0 before snapping. Without a ruler the time is returned
// unsnapped.
int32_t CNoteTool::Snap(CPianoRollView* pane, int32_t t)
{
    CTimeRulerView* ruler = pane->GetRuler();
    t = std::max<int32_t>(0, t);
    return ruler ? ruler->GetSnapGrid().SnapTime(t) : t;
}

// Chooses between two ways of snapping. True puts a note on the grid itself; false moves it by
// grid steps and keeps its distance from the grid. With a grid of 120, a note at 130 moved one
// step goes to 240 or to 250. Without a ruler the answer is true.
bool CNoteTool::MoveTo(CPianoRollView* pane)
{
    CTimeRulerView* ruler = pane->GetRuler();
    return !ruler || ruler->GetSnapMoveMode() != 0;
}

// --- select ----------------------------------------------------------------------------------

void CNoteToolSelect::OnLButtonDown(QWidget* view, unsigned flags, QPoint pt)
{
    CPianoRollView* pane = Pane(view);
    CTrkEvtSelection* selection = pane->GetSelection();
    if (!selection)
        return;
    // Shift, Ctrl and the lasso leave the present selection in place; otherwise a press on an
    // unselected note or on empty space clears it first.
    const bool extend = (flags & (MK_SHIFT | MK_CONTROL)) || pane->IsLassoMode();
    const CPianoRollView::SHit hit = pane->HitTest(pt.x(), pt.y());
    m_changed = false;
    if (hit.zone) {
        // Taken before the note is selected below. The release needs it to tell a Ctrl click that
        // has just added the note from one that should remove it.
        m_wasSelected = selection->IsEventSelected(hit.clip, hit.index);
        // A press on a note that is already selected leaves the whole selection alone, so that a
        // group can be dragged by one of its notes.
        if (!m_wasSelected && !extend && selection->HasAnySelection()) {
            pane->InvalidateSelectedNotes();
            selection->SelectNone();
            m_changed = true;
        }
        if (!m_wasSelected) {
            selection->SelectEvent(hit.clip, hit.index);
            pane->InvalidateNote(hit.clip, hit.index);
            m_changed = true;
        }
        m_state = kPressed;
        m_timer = pane->startTimer(kHoldMsec);
        pane->SetCapture(true);
        // The rectangle around every selected note of the track.
        m_rect = QRect();
        if (CTrack* track = pane->GetTrack()) {
            const auto& clips = track->GetStreams();
            for (int c = 0; c < clips.GetCount(); ++c) {
                CStream* clip = clips.GetAt(c);
                for (int i = clip->FindTime(pane->ScanFrom()); i < clip->GetEventCount(); ++i) {
                    const CEvent* e = clip->GetEventPtr(i, nullptr);
                    if (e && e->GetType() == CEvent::Note && selection->IsEventSelected(clip, i))
                        m_rect |= pane->NoteRect(clip, i);
                }
            }
        }
        // The corner at the press is kept as the origin from which the release measures the move.
        m_start = m_rect.topLeft();
        // The pixels from the snapped grid position to the left edge; negative when the snap went
        // to the right.
        m_gridOffset = m_rect.left() - pane->XOfTime(Snap(pane, pane->TimeAtX(m_rect.left())));
        // The pointer's place within the rectangle. Taking it away from a later pointer position
        // gives the rectangle's new corner.
        m_grab = pt - m_rect.topLeft();
        const int32_t t = Snap(pane, pane->TimeAtX(pt.x()));
        pane->ShowPosition(MoveTo(pane) ? t : t + pane->PixelsToTicks(m_gridOffset), pane->KeyAtY(pt.y()));
    } else {
        m_state = kBanding;
        pane->SetCapture(true);
        if (!extend && selection->HasAnySelection()) {
            pane->InvalidateSelectedNotes();
            selection->SelectNone();
            m_changed = true;
        }
        m_rect = QRect(pt, QSize(0, 0));
        ShowBand(pane);
    }
    if (m_changed)
        NotifySelection(pane);
}

// The corners go to the pane as dragged, so a band pulled up or to the left is not normalized
// here; the release does that before reading it.
void CNoteToolSelect::ShowBand(CPianoRollView* pane)
{
    CPianoRollView::SFeedback f;
    f.kind = pane->IsLassoMode() ? CPianoRollView::SFeedback::kLassoBand : CPianoRollView::SFeedback::kBand;
    f.rect = QRect(m_rect.topLeft(), m_rect.bottomRight());
    f.axes = pane->GetLassoAxes();
    pane->SetFeedback(0, f);
}

// Only the left edge snaps. If it falls on a grid line at x 100 and the notes began 4 pixels past
// theirs, the result is 100 when moving to the grid and 104 otherwise.
int CNoteToolSelect::SnappedLeft(CPianoRollView* pane) const
{
    const int x = pane->XOfTime(Snap(pane, pane->TimeAtX(m_rect.left())));
    return MoveTo(pane) ? x : x + m_gridOffset;
}

// The horizontal place is snapped, but the vertical one follows the pointer freely; the row is
// settled at the release.
void CNoteToolSelect::ShowDragRect(CPianoRollView* pane)
{
    CPianoRollView::SFeedback f;
    f.kind = CPianoRollView::SFeedback::kDragRect;
    f.rect = QRect(SnappedLeft(pane), m_rect.top(), m_rect.width(), m_rect.height());
    pane->SetFeedback(0, f);
}

// Reached from the hold timer or from the first real movement, whichever comes first. The Ctrl
// state sets only the cursor here; the release reads it again to decide between copy and move.
void CNoteToolSelect::StartDrag(CPianoRollView* pane, bool ctrl)
{
    m_state = kDragging;
    pane->setCursor(ctrl ? DragCopyCursor() : DragMoveCursor());
    ShowDragRect(pane);
}

void CNoteToolSelect::OnTimer(QWidget* view, int timerId)
{
    CPianoRollView* pane = Pane(view);
    if (timerId != m_timer)
        return;
    // Qt timers repeat, so it is stopped at its first tick. An m_timer of 0 means that none is
    // running.
    pane->killTimer(m_timer);
    m_timer = 0;
    if (pane->IsLassoMode())
        pane->setCursor(LassoZoomCursor());
    else if (m_state == kPressed)
        StartDrag(pane, QApplication::keyboardModifiers() & Qt::ControlModifier);
}

void CNoteToolSelect::OnMouseMove(QWidget* view, unsigned flags, QPoint pt)
{
    CPianoRollView* pane = Pane(view);
    if (!pane->HasCapture()) {
        if (pane->IsLassoMode())
            pane->setCursor(LassoZoomCursor());
        else
            ApplyCursor(view);
        pane->ShowPosition(Snap(pane, pane->TimeAtX(pt.x())), pane->KeyAtY(pt.y()));
        return;
    }
    if (m_state == kPressed) {
        // Pointer minus grab is where the corner would go, so this measures the travel since the
        // press. Grabbed 10 pixels into a rectangle whose left is 40, a move to x 52 is 2 pixels
        // and still a click, while 53 starts the drag. Three pixels on one axis are enough.
        if (std::abs(pt.x() - m_grab.x() - m_rect.left()) < 3 && std::abs(pt.y() - m_grab.y() - m_rect.top()) < 3)
            return;
        // Without this the timer could still fire during the drag that starts here.
        if (m_timer) {
            pane->killTimer(m_timer);
            m_timer = 0;
        }
        StartDrag(pane, flags & MK_CONTROL);
    }
    if (m_state != kDragging && m_state != kBanding)
        return;
    // Outside the pane the view scrolls, one line per step.
    bool scrolled = false;
    const int R = pane->RowHeight();
    // One horizontal scroll step is taken as a quarter note's width and one vertical step as a
    // row; the rectangles below are shifted by these amounts.
    const int quarter = pane->TicksToPixels(pane->GetTicksPerQuarter());
    if (pt.x() < 0) {
        if (pane->ScrollBy(CTimeZoom::kLineLeft, -1)) {
            scrolled = true;
            // Scrolling left moves the notes to the right on screen. The band's fixed corner and
            // the drag's origin go with them, so both stay over the same time. The other three
            // directions work alike, and nothing shifts when the pane could not scroll.
            m_rect.translate(quarter, 0);
            m_start.rx() += quarter;
        }
        // The pointer is held at the edge, so that the band or rectangle is worked out from a
        // place inside the pane.
        pt.setX(0);
    } else if (pt.x() >= pane->width()) {
        if (pane->ScrollBy(CTimeZoom::kLineRight, -1)) {
            scrolled = true;
            m_rect.translate(-quarter, 0);
            m_start.rx() -= quarter;
        }
        pt.setX(pane->width() - 1);
    }
    if (pt.y() < 0) {
        if (pane->ScrollBy(-1, SB_LINEUP)) {
            scrolled = true;
            m_rect.translate(0, R);
            m_start.ry() += R;
        }
        pt.setY(0);
    } else if (pt.y() >= pane->height()) {
        if (pane->ScrollBy(-1, SB_LINEDOWN)) {
            scrolled = true;
            m_rect.translate(0, -R);
            m_start.ry() -= R;
        }
        pt.setY(pane->height() - 1);
    }
    if (m_state == kBanding) {
        // Only this corner follows the pointer; the opposite one stays at the press, apart from
        // the scroll shifts above.
        m_rect.setBottomRight(pt);
        ShowBand(pane);
    } else {
        m_rect.moveTopLeft(pt - m_grab);
        ShowDragRect(pane);
        const int32_t t = Snap(pane, pane->TimeAtX(m_rect.left()));
        pane->ShowPosition(MoveTo(pane) ? t : t + pane->PixelsToTicks(m_gridOffset), pane->KeyAtY(pt.y()));
    }
    // Asks for the same move again, so that scrolling can go on while the pointer rests outside.
    // At the end of the range ScrollBy returns false and the repetition stops.
    if (scrolled)
        pane->RepeatMouseMove();
}

void CNoteToolSelect::OnRButtonDown(QWidget* view, unsigned, QPoint)
{
    CPianoRollView* pane = Pane(view);
    if (m_state != kBanding)
        return;
    // Steps through 0, 1, 2 and back to 0 while the band is open. The release reads 0 as both
    // axes, 1 as keys only and 2 as time only.
    pane->SetLassoAxes((pane->GetLassoAxes() + 1) % 3);
    ShowBand(pane);
}

// Changes only the cursor, so that it shows what a release at this moment would do.
void CNoteToolSelect::OnControlKey(QWidget* view, int down)
{
    if (m_state == kDragging)
        view->setCursor(down ? DragCopyCursor() : DragMoveCursor());
}

// Finishes one of three gestures according to m_state: a band selects or zooms, a press without
// movement may deselect, and a drag moves, copies or deletes. Cancel and delete codes skip the
// first two, while a drag treats each in its own way. Every path then reaches the shared cleanup
// at the end.
void CNoteToolSelect::OnLButtonUp(QWidget* view, unsigned flags, QPoint pt)
{
    CPianoRollView* pane = Pane(view);
    if (!pane->HasCapture())
        return;
    const bool ctrl = CtrlOf(flags);
    const unsigned base = flags & 0xFFFF;
    CTrkEvtSelection* selection = pane->GetSelection();
    pt.setX(std::max(0, pt.x()));
    pt.setY(std::max(0, pt.y()));
    const int R = pane->RowHeight();
    const int top = pane->GetTopKey();
    pane->SetFeedback(0, CPianoRollView::SFeedback());
    if (m_state == kBanding && !IsSpecial(flags) && selection) {
        if (!IsSpecial(flags))
            m_rect.setBottomRight(pt);
        const QRect band = m_rect.normalized();
        const int32_t t1 = pane->TimeAtX(band.left()), t2 = pane->TimeAtX(band.right());
        // Only rows lying wholly inside the band count.
        const int high = band.top() <= 0 ? top : top - band.top() / R - 1;
        // With rows 10 pixels high, top key 60 and a band from y 12 to 47, high is 60 - 1 - 1 = 58
        // and low is 60 - 4 + 1 = 57, the two rows from 20 to 39. A band within a single row gives
        // low above high and so selects nothing.
        const int low = top - band.bottom() / R + 1;
        if (pane->IsLassoMode()) {
            CPianoRollViewFrame* frame = pane->GetFrame();
            CTimeRulerView* ruler = pane->GetRuler();
            const int axes = pane->GetLassoAxes();
            // The song's current time goes to the middle of the band, unless the lasso zooms keys
            // only.
            if (axes != 1 && pane->GetSong())
                pane->GetSong()->SetNow((t1 + t2) / 2);
            if (band.width() == 0 || band.height() == 0) {
                const bool alt = QApplication::keyboardModifiers() & Qt::AltModifier;
                if (frame) {
                    frame->OnCommand(alt ? ID_ZOOM_OUT_V : ID_ZOOM_IN_V, CTimelineGutter::kPressed, pane);
                    frame->OnCommand(alt ? ID_ZOOM_OUT_H : ID_ZOOM_IN_H, CTimelineGutter::kPressed, pane);
                    frame->CenterOnKey(low);
                }
                if (ruler)
                    ruler->CenterOnTime(ruler->GetShownNow());
            } else {
                if ((axes == 0 || axes == 2) && ruler)
                    ruler->ZoomToRange(t1, t2);
                // The key zoom gets the range shown now, from the top key down to a lowest key not
                // below 0, together with the wanted range.
                if ((axes == 0 || axes == 1) && frame) {
                    const int lowest = std::max(0, top - pane->VisibleRows());
                    frame->ZoomToKeys(top, lowest, high, low);
                    frame->CenterOnKey((low + high) / 2);
                }
            }
            pane->update();
        } else if (CTrack* track = pane->GetTrack()) {
            const auto& clips = track->GetStreams();
            for (int c = 0; c < clips.GetCount(); ++c) {
                CStream* clip = clips.GetAt(c);
                // The scan starts from t1 and relies on the events being in time order to stop
                // after t2. A note must also end by t2: with a band up to 480, one at 400 shown
                // 120 ticks long ends at 520 and stays out.
                for (int i = clip->FindTime(t1); i < clip->GetEventCount(); ++i) {
                    int32_t t = 0;
                    const CEvent* e = clip->GetEventPtr(i, &t);
                    if (!e || t > t2)
                        break;
                    if (e->GetType() != CEvent::Note || e->GetKey() < low || e->GetKey() > high ||
                        int64_t(t) + pane->DisplayDuration(e->GetDuration()) > t2)
                        continue;
                    const bool selected = selection->IsEventSelected(clip, i);
                    // Ctrl toggles each note in the band; without it, notes are only added. A note
                    // that is already selected then counts as no change, so it causes no repaint
                    // or notification by itself.
                    if (ctrl && selected)
                        selection->DeselectEvent(clip, i);
                    else if (!selected)
                        selection->SelectEvent(clip, i);
                    else
                        continue;
                    m_changed = true;
                    pane->InvalidateNote(clip, i);
                }
            }
        }
    } else if (m_state == kPressed && selection) {
        const CPianoRollView::SHit hit = pane->HitTest(pt.x(), pt.y());
        // The press has already done the selecting, so all that is left for a click is to remove a
        // note that was selected before a Ctrl press.
        if (ctrl && m_wasSelected && hit.zone && !IsSpecial(flags)) {
            selection->DeselectEvent(hit.clip, hit.index);
            pane->InvalidateNote(hit.clip, hit.index);
            m_changed = true;
        }
    } else if (m_state == kDragging && selection) {
        pane->SetCapture(false);
        if (base == kFlagsDelete) {
            // With Ctrl down the drag is a copy, so a delete leaves the original notes where they
            // are.
            if (!ctrl)
                DeleteSelection(selection);
        } else if (base != kFlagsCancel) {
            m_rect.moveTopLeft(pt - m_grab);
            const int32_t n = pane->TimeAtX(m_rect.left()), o = pane->TimeAtX(m_start.x());
            // The move is the difference of two snapped times. With a grid of 120 that rounds to
            // the nearest line, notes from 130 dropped at 245 give 240 - 120 = 120 and land on
            // 250. When moving to the grid, their offset of 10 is taken off as well, and they land
            // on 240.
            int64_t delta = int64_t(Snap(pane, n)) - Snap(pane, o);
            if (MoveTo(pane))
                delta -= pane->PixelsToTicks(m_gridOffset);
            // A drop before the start of the song puts the earliest note at 0.
            if (delta < 0 && int64_t(o) + delta < 0) {
                // Searches the streams from their first event, since selected notes may start left
                // of the visible part. If the earliest is at 100 and the move would be -300, the
                // move becomes -100, and the notes keep their distances from each other.
                int64_t earliest = INT64_MAX;
                if (CTrack* track = pane->GetTrack())
                    for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
                        CStream* clip = track->GetStreams().GetAt(c);
                        for (int i = 0; i < clip->GetEventCount(); ++i) {
                            int32_t t = 0;
                            if (clip->GetEventPtr(i, &t) && selection->IsEventSelected(clip, i))
                                earliest = std::min<int64_t>(earliest, t);
                        }
                    }
                // With no selected event found in this track, the start of the selection's time
                // range is used instead.
                delta = earliest == INT64_MAX ? -int64_t(selection->GetFrom()) : -earliest;
            }
            // Adding the grab back gives the pointer's height now and at the press, so the key
            // changes by whole rows crossed. m_start was shifted with each vertical scroll, which
            // keeps the difference right after the top key has changed.
            const int keyDelta =
                pane->KeyAtY(m_rect.top() + m_grab.y()) - pane->KeyAtY(m_start.y() + m_grab.y());
            // A drop on the starting place edits nothing, and with Ctrl it makes no copy either.
            if (delta != 0 || keyDelta != 0) {
                std::vector<int> tracks{pane->GetTrackNumber()};
                PerformDragDrop(selection, &tracks, delta, 0, keyDelta, ctrl ? (dragCopy | dragChromatic) : dragChromatic);
                m_changed = true;
            }
        }
    }
    // Posted: ending the lasso selects the tool from before it, which deletes this one.
    if (pane->IsLassoMode())
        if (CPianoRollViewFrame* frame = pane->GetFrame())
            QMetaObject::invokeMethod(frame, [f = QPointer<CPianoRollViewFrame>(frame)] {
                // The frame may be destroyed before the queued call runs; the QPointer is null
                // then.
                if (f)
                    f->EndLasso();
            }, Qt::QueuedConnection);
    if (m_changed) {
        if (CPianoRollLabelView* label = pane->GetLabelPane())
            label->update();
        pane->update();
        NotifySelection(pane);
    }
    pane->SetCapture(false);
    if (!pane->IsLassoMode())
        ApplyCursor(view);
    // A click shorter than the hold time leaves the timer running; it must not fire after the
    // gesture has ended.
    if (m_timer) {
        pane->killTimer(m_timer);
        m_timer = 0;
    }
    m_state = kIdle;
    m_changed = false;
}

// --- draw ------------------------------------------------------------------------------------

void CNoteToolDraw::OnLButtonDown(QWidget* view, unsigned flags, QPoint pt)
{
    CPianoRollView* pane = Pane(view);
    if (!pane->GetTrack())
        return;
    m_pressed = true;
    m_movingTime = m_movingPitch = m_resizing = m_hideSource = false;
    const CPianoRollView::SHit hit = pane->HitTest(pt.x(), pt.y());
    m_clip = hit.clip;
    m_index = hit.index;
    CEvent event;
    // The hit zone chooses the gesture: 0 is empty space and starts a new note that moves in both
    // time and pitch, 1 moves a note in time, 2 in pitch, and 3 drags its end. In drum mode zone 3
    // moves the pitch instead.
    if (hit.zone == 0) {
        event.Init(CEvent::Note, hit.time);
        event.SetChannel(pane->GetDrawChannel());
        event.SetKey(pane->KeyAtY(pt.y()));
        event.SetVelocity(pane->GetDrawVelocity());
        event.SetDuration(pane->GetDrawDuration());
        m_movingTime = m_movingPitch = true;
    } else if (hit.zone == 3 && !pane->IsDrumMode()) {
        m_resizing = true;
        // The untouched note is kept here, because the moves change the stored one directly. The
        // call below applies the pointer's position at once.
        hit.clip->GetEvent(m_asPressed, hit.index);
        pane->setCursor(Qt::SizeHorCursor);
        pane->SetCapture(true);
        OnMouseMove(view, flags, pt);
        return;
    } else {
        hit.clip->GetEvent(event, hit.index);
        // How far into the note the pointer took hold, in ticks; DropTime takes it off again to
        // find the start.
        m_timeGrab = hit.time - event.GetTime();
        if (hit.zone == 1) {
            m_movingTime = true;
            pane->setCursor(Qt::SizeHorCursor);
        } else {
            m_movingPitch = true;
            pane->setCursor(Qt::SizeVerCursor);
        }
    }
    m_dragged = m_asPressed = event;
    if (hit.zone == 0)
        m_timeGrab = 0;
    if (m_movingPitch) {
        // Keeps a copy of the note that is sounding, so that the same event can be switched off
        // later, even after the dragged one has changed.
        m_audition = event;
        pane->Audition(m_audition, true);
    }
    const int R = pane->RowHeight();
    // The top is rounded down to its row: with rows of 10 pixels, y 37 gives 30. The width below
    // is at least 1, so a very short note can still be seen.
    m_image = QPoint(pane->XOfTime(event.GetTime()), (pt.y() / R) * R);
    m_imageSize = QSize(std::max(1, pane->TicksToPixels(pane->DisplayDuration(event.GetDuration()))), R - 1);
    m_grab = pt - m_image;
    m_imageGridOffset = m_image.x() - pane->XOfTime(Snap(pane, pane->TimeAtX(m_image.x())));
    // Set for moving an existing note and clear for a new note or a Ctrl copy. The release uses it
    // to choose between changing the source and inserting a note.
    m_hideSource = hit.zone != 0 && !(flags & MK_CONTROL);
    CTrkEvtSelection* selection = pane->GetSelection();
    m_selectedLook = m_hideSource && selection && selection->IsEventSelected(hit.clip, hit.index);
    if (m_hideSource)
        pane->SetHiddenNote(hit.clip, hit.index);
    ShowImage(pane, m_image);
    const int32_t t = Snap(pane, pane->TimeAtX(pt.x()));
    pane->ShowPosition(MoveTo(pane) ? t : t + pane->PixelsToTicks(m_imageGridOffset), pane->KeyAtY(pt.y()));
    pane->SetCapture(true);
}

// Paints the note into a transparent image and shows it at the given corner. The corner is
// remembered, because a move along one axis takes its other coordinate from it.
void CNoteToolDraw::ShowImage(CPianoRollView* pane, QPoint topLeft)
{
    m_image = topLeft;
    CPianoRollView::SFeedback f;
    f.kind = CPianoRollView::SFeedback::kNoteImage;
    f.rect = QRect(topLeft, QSize(m_imageSize.width() + 1, m_imageSize.height() + 1));
    f.image = QImage(f.rect.size(), QImage::Format_ARGB32_Premultiplied);
    f.image.fill(Qt::transparent);
    QPainter p(&f.image);
    CPianoRollView::PaintNote(p, pane->IsDrumMode() ? 1 : 0, QRect(QPoint(0, 0), m_imageSize), m_selectedLook);
    p.end();
    pane->SetFeedback(0, f);
}

void CNoteToolDraw::OnMouseMove(QWidget* view, unsigned, QPoint pt)
{
    CPianoRollView* pane = Pane(view);
    if (!pane->HasCapture()) {
        pane->ShowPosition(Snap(pane, pane->TimeAtX(pt.x())), pane->KeyAtY(pt.y()));
        const CPianoRollView::SHit hit = pane->HitTest(pt.x(), pt.y());
        if (hit.zone == 1 || hit.zone == 3)
            pane->setCursor(Qt::SizeHorCursor);
        else if (hit.zone == 2)
            pane->setCursor(Qt::SizeVerCursor);
        else
            ApplyCursor(view);
        return;
    }
    CTimeRulerView* ruler = pane->GetRuler();
    // A grid of one tick or less counts as no snapping, since every time is already on it.
    const bool snapping = ruler && ruler->GetSnapGrid().IsEnabled() && ruler->GetSnapGrid().GetGrid() > 1;
    bool scrolled = false;
    // The pane scrolls only along an axis that the gesture changes; a pitch move does not scroll
    // through time.
    if (m_movingTime || m_resizing) {
        if (pt.x() < 0) {
            scrolled = pane->ScrollBy(CTimeZoom::kLineLeft, -1);
            pt.setX(0);
        } else if (pt.x() >= pane->width()) {
            scrolled = pane->ScrollBy(CTimeZoom::kLineRight, -1);
            pt.setX(pane->width() - 1);
        }
    }
    if (m_movingPitch) {
        if (pt.y() < 0) {
            scrolled |= pane->ScrollBy(-1, SB_LINEUP);
            pt.setY(0);
        } else if (pt.y() >= pane->height()) {
            scrolled |= pane->ScrollBy(-1, SB_LINEDOWN);
            pt.setY(pane->height() - 1);
        }
    }
    if (m_resizing) {
        const int32_t c = pane->TimeAtX(pt.x());
        CEvent stored;
        if (!m_clip->GetEvent(stored, m_index))
            return;
        const int32_t s = stored.GetTime();
        int duration = stored.GetDuration();
        // With the pointer at or before the note's start, the stored length stays.
        if (s < c) {
            duration = c - s;
            // The end is snapped, not the length: a note at 100 pulled to 130 on a grid of 120
            // ends at 120 and is 20 long. If the snapped end is not after the start, as for a note
            // at 130 pulled to 140, the length from the press is used.
            if (snapping) {
                duration = ruler->GetSnapGrid().SnapAbsolute(c) - s;
                if (duration < 1)
                    duration = m_asPressed.GetDuration();
            }
        }
        duration = std::clamp(duration, 1, int(CEvent::MaxDuration));
        if (duration != stored.GetDuration()) {
            // Changed in place while dragging; the one undoable change comes at the release.
            const QRect before = pane->NoteRect(m_clip, m_index);
            stored.SetDuration(duration);
            m_clip->SetEvent(m_index, stored);
            pane->TakeDrawDefaults(stored);
            // Covers the old and the new rectangle with a small margin, so that a shortened note
            // leaves no remains. The old one has to be measured before the event is changed.
            pane->update(before.united(pane->NoteRect(m_clip, m_index)).adjusted(-3, -1, 4, 2));
            pane->ShowDuration(true, duration);
        }
        if (pt.y() >= 0 && pt.y() < pane->height())
            pane->ShowPosition(Snap(pane, c), stored.GetKey());
        if (scrolled)
            pane->RepeatMouseMove();
        return;
    }
    if (!m_movingTime && !m_movingPitch)
        return;
    if (m_movingTime) {
        // Both grabs are recomputed at each move, so that the image and the drop agree on the
        // grid. With the pointer at 57, the grid line at 50 and an offset of 4, the pixel grab is
        // 7 and the image goes to 50, or the grab is 3 and the image goes to 54. The tick grab
        // makes DropTime arrive at the same grid time.
        if (snapping) {
            const int32_t e = pane->PixelsToTicks(pt.x());
            const int32_t g = Snap(pane, e + pane->GetLeftTime());
            const int h = pane->XOfTime(g);
            m_grab.setX(MoveTo(pane) ? pt.x() - h : pt.x() - m_imageGridOffset - h);
            m_timeGrab = e + pane->GetLeftTime() - g;
        }
    } else {
        // Cancels out in the subtraction of the grab below, so the image keeps its x; the pitch
        // branch does the same for y.
        pt.setX(m_grab.x() + m_image.x());
    }
    if (m_movingPitch) {
        const int key = DropKey(pane, pt.y());
        // The sound changes only when another key is reached. The old note is switched off before
        // m_audition is overwritten, or it could no longer be named.
        if (key != m_dragged.GetKey()) {
            pane->Audition(m_audition, false);
            m_dragged.SetKey(key);
            m_audition = m_dragged;
            pane->Audition(m_audition, true);
        }
    } else {
        pt.setY(m_grab.y() + m_image.y());
    }
    ShowImage(pane, pt - m_grab);
    const int32_t t = Snap(pane, pane->TimeAtX(pt.x()));
    pane->ShowPosition(MoveTo(pane) ? t : t + pane->PixelsToTicks(m_imageGridOffset), pane->KeyAtY(pt.y()));
    if (scrolled)
        pane->RepeatMouseMove();
}

// Adds in 64 bits and clamps to 0..INT32_MAX before narrowing, so that a place far left or right
// cannot overflow. The grid offset is added after snapping, and the result is again kept from
// going below 0.
int32_t CNoteToolDraw::DropTime(CPianoRollView* pane, int x) const
{
    int64_t t = int64_t(pane->GetLeftTime()) - m_timeGrab + pane->PixelsToTicks(x);
    int32_t snapped = Snap(pane, static_cast<int32_t>(std::clamp<int64_t>(t, 0, INT32_MAX)));
    if (!MoveTo(pane))
        snapped = std::max(0, snapped + pane->PixelsToTicks(m_imageGridOffset));
    return snapped;
}

// Takes the row nearest to the image's top: with rows of 10, a top at 24 gives row 2 and one at 26
// gives row 3. Division in C++ rounds toward zero, so negative offsets are rounded down by hand:
// -3 gives row -1, which is one key above the top key.
int CNoteToolDraw::DropKey(CPianoRollView* pane, int y) const
{
    const int R = pane->RowHeight();
    const int offset = R / 2 + y - m_grab.y();
    const int row = offset >= 0 ? offset / R : -((-offset + R - 1) / R);
    return std::clamp(pane->GetTopKey() - row, 0, 127);
}

// Ends a resize or a move. Sound, hidden note and image are put back for every outcome of a move,
// before the outcome is carried out.
void CNoteToolDraw::OnLButtonUp(QWidget* view, unsigned flags, QPoint pt)
{
    CPianoRollView* pane = Pane(view);
    if (!pane->HasCapture())
        return;
    pane->SetCapture(false);
    const unsigned base = flags & 0xFFFF;
    m_pressed = false;
    if (m_resizing) {
        m_resizing = false;
        if (base == kFlagsDelete) {
            // The original length goes back first, so that the undoable removal takes out the note
            // as it was before the drag.
            m_clip->SetEvent(m_index, m_asPressed);
            if (!RemoveEventUndoable(m_clip, m_index, pane))
                pane->Warn(CPianoRollView::kStrOutOfMemory);
        } else if (base == kFlagsCancel) {
            m_clip->SetEvent(m_index, m_asPressed);
        } else {
            CEvent changed;
            m_clip->GetEvent(changed, m_index);
            // The note is restored before ModifyNote, so that the undoable change runs from the
            // pressed length to the final one and not from the last step of the drag. An unchanged
            // length makes no edit.
            m_clip->SetEvent(m_index, m_asPressed);
            if (changed.GetDuration() != m_asPressed.GetDuration() &&
                !pane->ModifyNote(m_clip, m_index, changed, nullptr))
                pane->Warn(CPianoRollView::kStrOutOfMemory);
        }
        pane->update();
        pane->ShowDuration(false, 0);
        ApplyCursor(view);
        return;
    }
    if (!m_movingTime && !m_movingPitch)
        return;
    if (m_movingPitch)
        pane->Audition(m_audition, false);
    pane->SetFeedback(0, CPianoRollView::SFeedback());
    pane->SetHiddenNote(nullptr, -1);
    if (base == kFlagsDelete) {
        // Only a moved existing note is removed. A new note or a copy was never stored, so
        // dropping its image is enough.
        if (m_hideSource && !RemoveEventUndoable(m_clip, m_index, pane))
            pane->Warn(CPianoRollView::kStrOutOfMemory);
    } else if (base == kFlagsCancel) {
        pane->update();
    } else {
        // The moves kept only the key up to date in m_dragged; the time is worked out here from
        // the release position.
        CEvent note = m_dragged;
        if (m_movingTime)
            note.SetTime(DropTime(pane, pt.x()));
        if (m_movingPitch) {
            note.SetKey(DropKey(pane, pt.y()));
            // A spelling belongs to the key it was set for, so a pitch move resets it, even if it
            // ends on the same key.
            note.SetSpelling(0);
        }
        if (m_hideSource) {
            // Marks the old place for repainting while the note is still stored there.
            pane->InvalidateNote(m_clip, m_index);
            if (!pane->ModifyNote(m_clip, m_index, note, nullptr))
                pane->Warn(CPianoRollView::kStrOutOfMemory);
        } else {
            pane->InsertNote(note);
        }
        pane->TakeDrawDefaults(note);
    }
    m_movingTime = m_movingPitch = false;
    m_hideSource = false;
    ApplyCursor(view);
}

// --- erase -----------------------------------------------------------------------------------

void CNoteToolErase::OnLButtonDown(QWidget* view, unsigned, QPoint pt)
{
    Pane(view)->EraseAt(pt.x(), pt.y());
}

void CNoteToolErase::OnMouseMove(QWidget* view, unsigned flags, QPoint pt)
{
    ApplyCursor(view);
    // Each move with the button down erases at the pointer's own position; points between two
    // moves are not visited.
    if (flags & MK_LBUTTON)
        Pane(view)->EraseAt(pt.x(), pt.y());
}

// --- scrub -----------------------------------------------------------------------------------

void CNoteToolScrub::MoveLine(CPianoRollView* pane, int a, int b)
{
    // Moves the scrub line from column a to column b and switches only the notes whose state
    // differs between the two. With a note from 0 to 480, going from time 100 to 200 leaves it
    // sounding, and going on to 500 stops it. kNowhere as b also removes the line, since the
    // feedback stays empty.
    CPianoRollView::SFeedback f;
    if (b != kNowhere) {
        f.kind = CPianoRollView::SFeedback::kLine;
        f.rect = QRect(b, 0, 1, pane->height());
    }
    pane->SetFeedback(0, f);
    CTrack* track = pane->GetTrack();
    if (!track)
        return;
    // Stands for the time of no line at all, so that starting and ending a scrub use the same
    // comparison as a move.
    constexpr int64_t kNowhereTime = 0x7FFFFFFF;
    const int64_t ta = a == kNowhere ? kNowhereTime : pane->TimeAtX(a);
    const int64_t tb = b == kNowhere ? kNowhereTime : pane->TimeAtX(b);
    const int64_t back = int64_t(pane->GetScanBack()) * pane->GetTicksPerQuarter();
    // The right edge plus the scan-back distance, in 64 bits. Notes that start or end after it are
    // passed over, both for starting and for stopping.
    const int64_t last = int64_t(pane->GetLeftTime()) + pane->PixelsToTicks(pane->width()) + back;
    const auto& clips = track->GetStreams();
    for (int c = 0; c < clips.GetCount(); ++c) {
        CStream* clip = clips.GetAt(c);
        for (int i = clip->FindTime(pane->ScanFrom()); i < clip->GetEventCount(); ++i) {
            int32_t t = 0;
            const CEvent* e = clip->GetEventPtr(i, &t);
            if (!e || t > last)
                break;
            if (e->GetType() != CEvent::Note)
                continue;
            const int64_t end = int64_t(t) + pane->DisplayDuration(e->GetDuration());
            if (end > last)
                continue;
            // The end does not belong to the note, so at 480 a note from 0 to 480 stops and one
            // that starts at 480 begins.
            const bool inA = ta >= t && ta < end, inB = tb >= t && tb < end;
            if (inA == inB)
                continue;
            CEvent note;
            clip->GetEvent(note, i);
            // The two states differ here, so inB alone says whether to start or stop the note.
            pane->Audition(note, inB);
        }
    }
}

void CNoteToolScrub::OnLButtonDown(QWidget* view, unsigned, QPoint pt)
{
    CPianoRollView* pane = Pane(view);
    const int x = std::max(0, pt.x());
    // Coming from nowhere, every considered note under the line starts.
    MoveLine(pane, kNowhere, x);
    m_lastX = x;
    pane->SetCapture(true);
}

void CNoteToolScrub::OnMouseMove(QWidget* view, unsigned, QPoint pt)
{
    CPianoRollView* pane = Pane(view);
    ApplyCursor(view);
    if (pane->HasCapture()) {
        const int x = std::max(0, pt.x());
        // Purely vertical movement stays in the same column and needs no scan of the notes.
        if (x != m_lastX) {
            MoveLine(pane, m_lastX, x);
            m_lastX = x;
        }
    } else {
        pane->ShowPosition(pane->TimeAtX(pt.x()), pane->KeyAtY(pt.y()));
    }
}

void CNoteToolScrub::OnLButtonUp(QWidget* view, unsigned, QPoint)
{
    CPianoRollView* pane = Pane(view);
    if (!pane->HasCapture())
        return;
    // Going to nowhere stops the notes under the last column, so it must run before m_lastX is
    // reset. The flags are not read: a cancelled scrub ends like any other.
    MoveLine(pane, m_lastX, kNowhere);
    m_lastX = kNowhere;
    pane->SetCapture(false);
}
