// The select tool: clicks on notes and symbols, and the rubber band that takes every note and
// symbol inside it, staff by staff and row by row. Rows order what lies on and around a staff
// from top to bottom: 129 chords with a grid, 128 other chords (and anything above the top line),
// the pitches 127..0, -1 lyrics (and anything below the bottom line), -2 sustain pedal marks,
// -3 expressions and hairpins.
#include "views/staff/StaffTool.h"

#include "document/TunemillDoc.h"
#include "editing/CmdCutOrDelete.h"
#include "editing/CmdDragDrop.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "notation/ChordGrid.h"
#include "notation/StaffAssignment.h"
#include "notation/StaffMath.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "ui/ValueControl.h"
#include "views/staff/StaffView.h"

#include <QApplication>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// Tested as bits of the mouse flags, but only after kFlagsCancel and kFlagsDelete, which are
// compared as whole values.
enum : unsigned { kShift = 4, kCtrl = 8 };
// The numbers carry the pitches 0..127 on at both ends, so one integer comparison tells whether a
// row lies above or below a corner of the band.
enum { RowChordGrid = 129, RowChord = 128, RowLyric = -1, RowPedal = -2, RowExpression = -3 };
// Milliseconds a press may rest before it becomes a drag; a move of more than two pixels starts
// the drag sooner.
constexpr int kDragDelay = 300;

// Null when the view has no document, so callers test the result before they use it.
CTrkEvtSelection* SelectionOf(CStaffView* view)
{
    CTunemillDoc* doc = view->GetDocument();
    return doc ? doc->GetSelection() : nullptr;
}

// The selection changed: every view of the song hears it (hint 11) and the view repaints.
void SelectionChanged(CStaffView* view)
{
    if (CTunemillDoc* doc = view->GetDocument())
        if (CSelectionHolder* holder = doc->GetSelectionHolder())
            holder->NotifyChanged(nullptr);
    view->update();
}

// A font size of the staff settings times num/den staff spaces in 128ths.
int Scaled(const CStaffView* view, EStaffFont font, int num, int den)
{
    // For example, a size of 192 at 2/3 gives 128, which with a staff space of 8 pixels comes to 8
    // pixels.
    const int s = view->GetLayout()->GetMetrics().staffSpace;
    return StaffMulDiv(StaffMulDiv(view->GetStaffDoc()->fonts[font].size, num, den), s, 128);
}

// In window coordinates: the scroll origin is already taken off, so a value kept from before a
// scroll is stale after it.
int TopLine(const CStaffView* view, int staff)
{
    return view->GetLayout()->GetStaff(staff).y - view->GetLayout()->GetOriginY();
}

int BottomLine(const CStaffView* view, int staff)
{
    // Five lines enclose four spaces; the one-line percussion staff has its bottom line where its
    // top line is.
    const StaffInfo& st = view->GetLayout()->GetStaff(staff);
    const int s = view->GetLayout()->GetMetrics().staffSpace;
    return TopLine(view, staff) + (st.clef == ClefPercussionLine ? 0 : 4 * s);
}

// The staff and row of the event of a track entry; false for kinds a band does not take.
bool EventRow(const CStaffView* view, const StaffTrackEntry& entry, CTrack* track, const CEvent& e, int& staff,
              int& row)
{
    // The staff is set before the kind is known, so staff and row count only when the result is
    // true.
    staff = entry.firstStaff;
    switch (e.GetType()) {
    case CEvent::Lyric: row = RowLyric; return true;
    case CEvent::Expression:
    case CEvent::Hairpin: row = RowExpression; return true;
    case CEvent::Chord:
        row = ChordHasGrid(e) && view->GetStaffDoc()->showChordGrids ? RowChordGrid : RowChord;
        return true;
    case CEvent::Note:
        row = e.GetKey();
        // With a split at 60, key 60 stays on the entry's first staff and key 59 goes to the one
        // below.
        if (entry.splitPitch && e.GetKey() < entry.splitPitch)
            ++staff;
        // A percussion head stands where its display note puts it, not at its key, so the row must
        // follow the display note for the band to match what is seen. The clef is that of the
        // staff chosen by the split, which is why the split comes first.
        if (IsPercussionClef(view->GetLayout()->GetStaff(staff).clef))
            row = std::clamp(PercussionDisplayNote(track, e.GetKey(), nullptr), 0, 127);
        return true;
    case CEvent::Control:
        // Controller 64 is the sustain pedal. While pedal marks are hidden none is taken, so a
        // band cannot select what the user does not see.
        if (e.GetData1() != 64 || !view->GetStaffDoc()->showPedalEvents)
            return false;
        row = RowPedal;
        // A split entry has its pedal marks under the lower of its two staves.
        if (entry.splitPitch)
            ++staff;
        return true;
    default:
        return false;
    }
}

} // namespace

void CStaffToolSelect::EndTimer(CStaffView* view)
{
    // Zero stands for no timer, so this may be called at the end of a gesture whether or not the
    // delay has run out.
    if (m_timer)
        view->killTimer(m_timer);
    m_timer = 0;
}

CStaffToolSelect::Corner CStaffToolSelect::CornerAt(CStaffView* view, QPoint pt) const
{
    Corner c;
    c.pt = pt;
    StaffHit hit;
    // Asks for the place, without snapping, so the corner keeps the time under the pointer rather
    // than the nearest grid time.
    view->HitTest(pt, hit, false, m_chromatic, false);
    c.time = hit.event.GetTime();
    c.staff = std::clamp(hit.staff, 0, std::max(view->GetLayout()->GetStaffCount() - 1, 0));
    // The pixel position goes before the pitch of the hit test: a corner among the ledger lines
    // counts as outside the staff. RowLyric and RowChord are only a first answer here, which
    // SelectBand refines by the distance from the staff.
    if (pt.y() > BottomLine(view, c.staff))
        c.row = RowLyric;
    else if (pt.y() < TopLine(view, c.staff))
        c.row = RowChord;
    else
        c.row = hit.event.GetKey();
    return c;
}

void CStaffToolSelect::OnStaffLButtonDown(CStaffView* view, unsigned flags, QPoint pt)
{
    m_chromatic = false;
    ApplyCursor(view);
    CTrkEvtSelection* selection = SelectionOf(view);
    // Leaves before the mode is set and the mouse is grabbed, so no gesture begins and the staff
    // lookups further on have at least one staff.
    if (!selection || view->GetLayout()->GetStaffCount() == 0)
        return;
    StaffHit hit;
    const int kind = view->HitTest(pt, hit, true, false, false);
    const bool adding = flags & (kShift | kCtrl);
    bool changed = false;
    switch (kind) {
    case HitNote:
    case HitLyric:
    case HitChord:
    case HitExpression:
    case HitHairpin:
    case HitPedal:
        if (hit.note.clip && hit.note.event >= 0) {
            m_clip = hit.note.clip;
            m_event = hit.note.event;
            // Kept from before the press changes the selection: at the release it tells a
            // Ctrl-click on an event that was already selected from one that has just added it.
            m_wasSelected = selection->IsEventSelected(m_clip, m_event);
            // A press on a selected event keeps the whole selection, to drag it together.
            if (!m_wasSelected) {
                if (!adding)
                    selection->SelectNone();
                selection->SelectEvent(m_clip, m_event);
                changed = true;
            }
            // The mode is 1 while an event is pressed, 2 while the selection is dragged, 3 while a
            // band is drawn and 0 between gestures.
            m_mode = 1;
            m_press = pt;
            // The pointer goes onto the event (its head's centre, a symbol's anchor), from where
            // the drag measures; where the platform refuses it stays where it was pressed.
            if (const QPoint onto(hit.x, kind == HitNote ? hit.y : pt.y());
                onto != pt && WarpCursor(view->mapToGlobal(onto)))
                m_press = onto;
            m_pressedNote = kind == HitNote;
            // The start values stay as they are until the drop, and the current ones follow each
            // accepted step of the drag. Their differences are what Drop hands to the edit.
            m_startTime = m_currentTime = hit.event.GetTime();
            m_startEntry = m_currentEntry = hit.entry;
            // A symbol has no pitch to move, so its row is a constant which DragTo passes through
            // unchanged.
            m_startRow = m_currentRow = m_pressedNote ? hit.event.GetKey() : RowLyric;
            m_startStep = m_currentStep = hit.note.step;
            // Pitches move relative to the pointer: the place under it at the press is the start.
            if (m_pressedNote) {
                StaffHit place;
                // When the place under the pointer is not on a staff, the note's own key and step
                // remain the start.
                if (view->HitTest(pt, place, false, false, false) == HitStaff) {
                    m_startRow = m_currentRow = place.event.GetKey();
                    m_startStep = m_currentStep = place.note.step;
                }
            }
            m_timer = view->startTimer(kDragDelay);
            view->grabMouse();
            break;
        }
        // A hit that names no event of a clip has nothing to select or drag, so it starts a band
        // like an empty place.
        [[fallthrough]];
    default:
        // Elsewhere a band starts; unless Shift or Ctrl add to it the selection goes first.
        m_mode = 3;
        m_press = pt;
        // Both corners begin at the same point; only the moving one follows the pointer.
        m_fixed = m_moving = CornerAt(view, pt);
        // The fixed corner keeps its place in its measure and by its staff while the view scrolls.
        int left = 0;
        MeasureLeftX(view, m_fixed.time, left);
        // With the measure's left edge at 200, a press at 260 keeps 60. When a scroll brings that
        // edge to 120, the corner is drawn at 180 and still marks the same spot in the music.
        m_fixedDx = pt.x() - left;
        m_fixedDy = pt.y() - TopLine(view, m_fixed.staff);
        view->grabMouse();
        if (!adding && selection->HasAnySelection()) {
            selection->SelectNone();
            changed = true;
        }
        break;
    }
    // Told once, after both the clearing and the selecting, so no view is notified of the state
    // between them.
    if (changed)
        SelectionChanged(view);
}

void CStaffToolSelect::OnStaffTimer(CStaffView* view, int timerId)
{
    // Besides the timer itself, OnStaffMouseMove calls this with the current id to start the drag
    // early.
    if (timerId != m_timer)
        return;
    // A Qt timer repeats until it is killed, and the delay has to end only once.
    EndTimer(view);
    if (m_mode != 1)
        return;
    m_mode = 2;
    // The selection is scanned once, at the start of the drag. From then on DragTo shifts this
    // extent by each accepted step instead of scanning the clips again.
    ComputeExtent(view);
    m_offsetSet = false;
    m_droppable = true;
    // A timer event carries no mouse flags, so the keyboard is asked for Ctrl.
    ShowDragCursor(view, QApplication::keyboardModifiers() & Qt::ControlModifier);
    // A dragged note's values become the insert values of the draw tool.
    StaffHit hit;
    // Tested at the press point, since the pointer may have left the event by the time the drag
    // starts.
    const int kind = view->HitTest(m_press, hit, true, false, false);
    view->PickUpInsertValues(kind, hit);
}

void CStaffToolSelect::OnStaffControlKey(CStaffView* view, int down)
{
    // Changes the cursor only; whether the drop copies is decided by the flags of the release.
    if (m_mode == 2 && m_droppable)
        ShowDragCursor(view, down != 0);
}

void CStaffToolSelect::ShowDragCursor(CStaffView* view, bool ctrl)
{
    view->setCursor(!m_droppable ? NoDropCursor() : ctrl ? DragCopyCursor() : DragMoveCursor());
}

bool CStaffToolSelect::ComputeExtent(CStaffView* view)
{
    CTrkEvtSelection* selection = SelectionOf(view);
    CSeq* song = view->GetLayout()->GetSong();
    m_extent = Extent{};
    // Starting values beyond any real one, so the first selected event replaces them all. A last
    // entry still at -1 afterwards means that nothing was found.
    m_extent.earliest = INT32_MAX;
    m_extent.latest = INT32_MIN;
    m_extent.firstEntry = INT_MAX;
    m_extent.lastEntry = -1;
    if (!selection || !song)
        return false;
    const CStaffLayout& layout = *view->GetLayout();
    // Goes through the entries of the layout, so selected events on tracks without an entry do not
    // limit the drag.
    for (int t = 0; t < layout.GetTrackEntryCount(); ++t) {
        CTrack* track = song->GetTrack(layout.GetTrackEntry(t).track);
        for (int c = 0; track && c < track->GetStreams().GetCount(); ++c) {
            CStream* clip = track->GetStreams().GetAt(c);
            for (int i = 0; i < clip->GetEventCount(); ++i) {
                if (!selection->IsEventSelected(clip, i))
                    continue;
                int32_t time = 0;
                const CEvent* e = clip->GetEventPtr(i, &time);
                m_extent.earliest = std::min(m_extent.earliest, time);
                // A hairpin reaches to its end, so that the drag rectangle covers its whole
                // length.
                m_extent.latest = std::max(m_extent.latest,
                                           e->GetType() == CEvent::Hairpin ? time + e->GetDuration() : time);
                m_extent.firstEntry = std::min(m_extent.firstEntry, t);
                m_extent.lastEntry = std::max(m_extent.lastEntry, t);
                if (e->GetType() == CEvent::Note) {
                    m_extent.lowPitch = std::min(m_extent.lowPitch, e->GetKey());
                    m_extent.highPitch = std::max(m_extent.highPitch, e->GetKey());
                }
            }
        }
    }
    return m_extent.lastEntry >= 0;
}

void CStaffToolSelect::DragTo(CStaffView* view, QPoint pt, bool ctrl)
{
    StaffHit hit;
    const int kind = view->HitTest(pt, hit, false, m_chromatic, true);
    if (!m_offsetSet) {
        // Keeps a note's distance from the grid. A note at 130 pressed where the pointer snaps to
        // 120 gets an offset of 10, so a pointer at 240 puts it at 250, and a pointer that has not
        // moved leaves it at 130.
        m_timeOffset = view->IsSnapOn() ? m_startTime - view->TimeAtX(m_press.x(), true) : 0;
        m_offsetSet = true;
    }
    const int32_t time = hit.event.GetTime() + m_timeOffset;
    // A symbol may also be dragged through the out-of-range area, as its pitch plays no part.
    bool valid = kind == HitStaff || (kind == HitOutOfRange && !m_pressedNote);
    if (valid) {
        const int row = m_pressedNote ? hit.event.GetKey() : m_startRow;
        const int entry = hit.entry;
        if (time != m_currentTime || entry != m_currentEntry || row != m_currentRow) {
            // The steps are measured from the last accepted place, not from the press, because the
            // extent has already been moved that far.
            const int32_t dt = time - m_currentTime;
            const int de = entry - m_currentEntry;
            const int dp = m_pressedNote ? row - m_currentRow : 0;
            const bool notes = m_extent.highPitch >= m_extent.lowPitch;
            // The whole selection has to fit, not just the pressed event: no time below 0, no
            // entry outside the layout, no pitch outside 0..127. With a highest pitch of 120 a
            // step of 7 is accepted and one of 8 refused. The time is added in 64 bits so that the
            // sum cannot overflow.
            valid = int64_t(m_extent.earliest) + dt >= 0 && m_extent.firstEntry + de >= 0 &&
                    m_extent.lastEntry + de <= view->GetLayout()->GetTrackEntryCount() - 1 &&
                    (!notes || (m_extent.lowPitch + dp >= 0 && m_extent.highPitch + dp <= 127));
            // A refused step changes neither the extent nor the current values, so the next one is
            // measured from the last place that fitted.
            if (valid) {
                m_extent.earliest += dt;
                m_extent.latest += dt;
                m_extent.firstEntry += de;
                m_extent.lastEntry += de;
                if (notes) {
                    m_extent.lowPitch += dp;
                    m_extent.highPitch += dp;
                }
                m_currentTime = time;
                m_currentEntry = entry;
                m_currentRow = row;
                m_currentStep = hit.note.step;
            }
        }
    }
    // While this is false the rectangle stays at the last accepted place, and a release there
    // drops nothing.
    m_droppable = valid;
    if (valid)
        view->UpdateNoteInfo(false, m_currentTime, 0, hit.staff, m_pressedNote ? m_currentRow : -1);
    ShowDragCursor(view, ctrl);
    // The drag rectangle from the earliest to the latest time over the staves of the moved entries.
    const CStaffLayout& layout = *view->GetLayout();
    const int w = layout.GetMetrics().headWidth, S = layout.GetMetrics().staffSpace;
    const int ox = layout.GetOriginX();
    const int left = view->GetPainter()->TimeToXClamped(m_extent.earliest) - ox - w;
    const int right = view->GetPainter()->TimeToXClamped(m_extent.latest) - ox + w;
    const int first = std::clamp(m_extent.firstEntry, 0, std::max(layout.GetTrackEntryCount() - 1, 0));
    const int last = std::clamp(m_extent.lastEntry, 0, std::max(layout.GetTrackEntryCount() - 1, 0));
    const StaffTrackEntry& top = layout.GetTrackEntry(first);
    const StaffTrackEntry& bottom = layout.GetTrackEntry(last);
    const int y0 = TopLine(view, top.firstStaff) - S;
    // A split entry takes in its second staff as well.
    const int y1 = BottomLine(view, bottom.firstStaff + (bottom.splitPitch ? 1 : 0)) + S;
    view->SetDragRect(QRect(QPoint(left, y0), QPoint(right, y1)).normalized());
}

void CStaffToolSelect::Drop(CStaffView* view, unsigned flags)
{
    CTrkEvtSelection* selection = SelectionOf(view);
    if (!selection || !m_droppable || flags == kFlagsCancel)
        return;
    if (flags == kFlagsDelete) {
        // With Ctrl held nothing is deleted, just as a copying drag would leave the originals in
        // place.
        if (!(QApplication::keyboardModifiers() & Qt::ControlModifier))
            DeleteSelection(selection);
        return;
    }
    const int32_t dt = m_currentTime - m_startTime;
    const int de = m_currentEntry - m_startEntry;
    const bool chromatic = m_chromatic || !m_pressedNote;
    // The unit depends on the mode: semitones when chromatic, staff steps otherwise. A drag from C
    // up to the E above is 4 in the first and 2 in the second, and dragChromatic tells
    // PerformDragDrop which of them it gets.
    const int dp = !m_pressedNote ? 0 : m_chromatic ? m_currentRow - m_startRow : m_currentStep - m_startStep;
    // Back at the start there is no edit at all, not even a copy onto the same place.
    if (dt == 0 && de == 0 && dp == 0)
        return;
    // The entry difference counts rows of the layout, so the edit needs the track numbers in that
    // same order.
    std::vector<int> tracks;
    for (int t = 0; t < view->GetLayout()->GetTrackEntryCount(); ++t)
        tracks.push_back(view->GetLayout()->GetTrackEntry(t).track);
    const unsigned dragFlags = ((flags & kCtrl) ? dragCopy : 0u) | (chromatic ? dragChromatic : 0u);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = PerformDragDrop(selection, &tracks, dt, de, dp, dragFlags);
    // Taken off before the result is looked at, so that a failure is not reported under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!ok)
        view->ReportFailedEdit(false);
}

bool CStaffToolSelect::MeasureLeftX(CStaffView* view, int32_t time, int& x)
{
    int slot = -1;
    view->GetPainter()->TimeToX(std::max(time, 0), &slot);
    // A measure that is not laid out still gets a usable x just outside the window: -1 on the
    // left, the width on the right. The false result tells the caller not to add an offset to it.
    if (slot < 1 || slot > view->GetLayout()->GetLastSlot()) {
        x = slot < 1 ? -1 : view->width();
        return false;
    }
    x = view->GetPainter()->PositionX(slot, 0, 32) - view->GetLayout()->GetOriginX();
    return true;
}

QPoint CStaffToolSelect::ScrollAtEdges(CStaffView* view, QPoint pt)
{
    const int w = std::max(view->width(), 1), h = std::max(view->height(), 1);
    const CStaffLayout& layout = *view->GetLayout();
    // The staff of the current row, which a horizontal scroll may move up or down.
    int staff = m_moving.staff;
    if (m_mode == 2 && m_currentEntry >= 0 && m_currentEntry < layout.GetTrackEntryCount())
        staff = layout.GetTrackEntry(m_currentEntry).firstStaff;
    staff = std::clamp(staff, 0, std::max(layout.GetStaffCount() - 1, 0));
    // Read before the scroll, as the shift is found by comparing the same staff's line afterwards.
    const int lineBefore = layout.GetStaffCount() > 0 ? TopLine(view, staff) : 0;
    bool across = false, down = false;
    if (pt.x() < 0)
        across = view->ScrollHorizontally(0, 0);
    else if (pt.x() >= w)
        across = view->ScrollHorizontally(1, 0);
    if (pt.y() < 0)
        down = view->ScrollVertically(0, 0);
    else if (pt.y() >= h)
        down = view->ScrollVertically(1, 0);
    // Callers go on with a point inside the window, even while the real pointer is outside it.
    QPoint clamped(std::clamp(pt.x(), 0, w - 1), std::clamp(pt.y(), 0, h - 1));
    // Only a purely horizontal scroll is made up for, since a vertical one is meant to bring other
    // staves under the pointer. If the line goes from 100 to 120, the pointer and the returned
    // point both go down by 20, the point no further than the window's edge.
    if (across && !down && layout.GetStaffCount() > 0) {
        // The pointer stays on its row when the scroll moved the staff.
        if (const int dy = TopLine(view, staff) - lineBefore; dy != 0) {
            clamped.ry() = std::clamp(clamped.y() + dy, 0, h - 1);
            WarpCursor(view->mapToGlobal(QPoint(pt.x(), pt.y() + dy)));
        }
    }
    if (across || down) {
        view->repaint();
        view->UpdateNoteInfo(false, view->TimeAtX(clamped.x(), m_mode == 2), 0, 0, -1);
        // Held outside, the pointer goes on scrolling every 100 ms.
        view->ArmAutoRepeat();
    }
    return clamped;
}

void CStaffToolSelect::OnStaffMouseMove(CStaffView* view, unsigned, QPoint pt)
{
    ApplyCursor(view);
    // Passing the tool's own timer id gets past the check there. The mode is then 2, so this same
    // move already drags the selection in the block below.
    if (m_mode == 1 && (std::abs(pt.x() - m_press.x()) > 2 || std::abs(pt.y() - m_press.y()) > 2))
        OnStaffTimer(view, m_timer);
    if (m_mode == 3) {
        const QPoint clamped = ScrollAtEdges(view, pt);
        m_moving = CornerAt(view, clamped);
        // The fixed corner follows its measure: off the left or right edge once scrolled away.
        int left = 0;
        const bool shown = MeasureLeftX(view, m_fixed.time, left);
        // Only the horizontal offset depends on the measure being laid out; the height follows the
        // staff in either case.
        m_fixed.pt = QPoint(shown ? left + m_fixedDx : left, TopLine(view, m_fixed.staff) + m_fixedDy);
        view->SetBand(QRect(m_fixed.pt, m_moving.pt).normalized());
    }
    if (m_mode == 2) {
        const QPoint clamped = ScrollAtEdges(view, pt);
        DragTo(view, clamped, QApplication::keyboardModifiers() & Qt::ControlModifier);
        return;
    }
    view->UpdateNoteInfo(false, -1, 0, 0, -1);
}

void CStaffToolSelect::SelectBand(CStaffView* view, bool ctrl)
{
    CTrkEvtSelection* selection = SelectionOf(view);
    CSeq* song = view->GetLayout()->GetSong();
    if (!selection || !song)
        return;
    // Time and height are ordered separately, because a band drawn from bottom left to top right
    // has its early corner as its lower one.
    const Corner& early = m_fixed.time <= m_moving.time ? m_fixed : m_moving;
    const Corner& late = m_fixed.time <= m_moving.time ? m_moving : m_fixed;
    const Corner& upper = m_fixed.pt.y() <= m_moving.pt.y() ? m_fixed : m_moving;
    const Corner& lower = m_fixed.pt.y() <= m_moving.pt.y() ? m_moving : m_fixed;
    const int S = view->GetLayout()->GetMetrics().staffSpace;

    // The rows by the corners' distances from their staves.
    int upperRow = upper.row, lowerRow = lower.row;
    const int uy = upper.pt.y(), ly = lower.pt.y();
    // Six staff spaces above the top line, 48 pixels with a space of 8, the band is high enough to
    // take chords with a grid too.
    if (upperRow == RowChord && uy <= TopLine(view, upper.staff) - 6 * S)
        upperRow = RowChordGrid;
    else if (upperRow == RowLyric) {
        // The further below the staff the band begins, the fewer rows remain under its upper edge,
        // so the limits are tried from the nearest outwards.
        const int bottom = BottomLine(view, upper.staff);
        if (uy <= bottom + Scaled(view, StaffFontLyric, 2, 3))
            upperRow = RowLyric;
        else if (uy <= bottom + 2 * (S / 2))
            upperRow = RowPedal;
        else if (uy <= bottom + 2 * S + Scaled(view, StaffFontExpr, 1, 2))
            upperRow = RowExpression;
        else
            upperRow = INT_MIN; // nothing of this staff
    }
    // No row reaches INT_MAX, so this staff gives nothing while the staves above it are still
    // taken. INT_MIN does the same for the upper corner and the staves below.
    if (lowerRow == RowChord && ly < TopLine(view, lower.staff) - Scaled(view, StaffFontChordText, 1, 3) - S)
        lowerRow = INT_MAX; // nothing of this staff
    else if (lowerRow == RowLyric) {
        const int bottom = BottomLine(view, lower.staff);
        // Tried from the furthest limit inwards: a corner deep enough for expressions also passes
        // the nearer limits and would otherwise stop at the pedal row.
        if (ly >= bottom + 2 * S + Scaled(view, StaffFontExpr, 1, 1))
            lowerRow = RowExpression;
        else if (ly >= bottom + 2 * S + S / 2)
            lowerRow = RowPedal;
        else
            lowerRow = RowLyric;
    }

    // A band at a bar line takes what is shown there: half a grid before it at the start, and
    // stops half a grid and a tick before it at the end.
    const CMeterKeyMap* map = song->GetMeterKeyMap();
    const int half = view->GetStaffDoc()->halfGridTicks;
    int32_t start = early.time, end = late.time;
    if (map->MBTToTicks(map->MeasureAt(std::max(start, 0)), 1, 0) == start)
        start -= half;
    if (map->MBTToTicks(map->MeasureAt(std::max(end, 0)), 1, 0) == end)
        end -= half + 1;

    bool changed = false;
    const CStaffLayout& layout = *view->GetLayout();
    for (int t = 0; t < layout.GetTrackEntryCount(); ++t) {
        const StaffTrackEntry& entry = layout.GetTrackEntry(t);
        CTrack* track = song->GetTrack(entry.track);
        if (!track)
            continue;
        for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
            CStream* clip = track->GetStreams().GetAt(c);
            // The start can be below zero after the step back from the first bar line, so it is
            // raised to 0 for the search.
            for (int i = clip->FindTime(std::max(start, 0)); i < clip->GetEventCount(); ++i) {
                int32_t time = 0;
                const CEvent* e = clip->GetEventPtr(i, &time);
                // Events stand in time order, so the first one past the end finishes the clip.
                if (!e || time > end)
                    break;
                int staff = 0, row = 0;
                if (!EventRow(view, entry, track, *e, staff, row))
                    continue;
                // A hairpin is taken when its end lies in the band.
                const int32_t at = e->GetType() == CEvent::Hairpin ? time + e->GetDuration() : time;
                // The row limits hold only on the corners' own staves. From row 60 on staff 0 to
                // row 70 on staff 2, the band takes rows up to 60 on staff 0, everything on staff
                // 1 and rows from 70 up on staff 2; within a single staff both limits apply.
                const bool inside = (staff > upper.staff || (staff == upper.staff && row <= upperRow)) &&
                                    (staff < lower.staff || (staff == lower.staff && row >= lowerRow)) && at <= end;
                if (!inside)
                    continue;
                // With Ctrl the band reverses each event inside it; otherwise events already
                // selected stay selected.
                if (!selection->IsEventSelected(clip, i))
                    changed = selection->SelectEvent(clip, i) || changed;
                else if (ctrl)
                    changed = selection->DeselectEvent(clip, i) || changed;
            }
        }
    }
    if (changed)
        SelectionChanged(view);
}

void CStaffToolSelect::OnStaffLButtonUp(CStaffView* view, unsigned flags, QPoint)
{
    // Without a grabbed mouse there is no gesture to finish.
    if (!QWidget::mouseGrabber())
        return;
    const bool ended = flags == kFlagsCancel || flags == kFlagsDelete;
    if (m_mode == 3) {
        view->SetBand(QRect());
        if (!ended)
            SelectBand(view, flags & kCtrl);
    }
    if (m_mode == 2) {
        view->SetDragRect(QRect());
        // Called for a cancel or delete as well, since Drop tells those flags apart itself.
        Drop(view, flags);
    }
    // A Ctrl-click on an event selected before takes it out.
    if (m_mode == 1 && !ended && (flags & kCtrl) && m_wasSelected)
        if (CTrkEvtSelection* selection = SelectionOf(view); selection && selection->DeselectEvent(m_clip, m_event))
            SelectionChanged(view);
    // Still running when the click was shorter than the drag delay; left alone it would fire after
    // the gesture.
    EndTimer(view);
    ReleaseCaptureOf(view);
    ApplyCursor(view);
    m_mode = 0;
    m_chromatic = false;
    // The clip is only pointed to for the length of one gesture, so the pointer is not kept past
    // the release.
    m_clip = nullptr;
    m_event = -1;
}
