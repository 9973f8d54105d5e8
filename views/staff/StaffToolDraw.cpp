// The draw tool: a press on a place of the palette's kind inserts there (a note of the insert
// length, a chord or hairpin from the program-wide templates, a pedal mark with its release two
// quarters later); a press on a note or symbol picks it up, and its drag moves it (Ctrl: copies
// it) as one undo step, announced to every view, this one too. While a note is dragged a provisional head in the play colour follows
// the pointer and sounds: each new pitch on, the previous one off, the last off at the release.
// A click on a lyric or expression, or on their places, opens their entry in place
// (StaffTextEntry.cpp).
#include "views/staff/StaffTool.h"

#include "document/TunemillDoc.h"
#include "editing/InsertEvent.h"
#include "editing/RemoveEvent.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/MessageBox.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "ui/ValueControl.h"
#include "views/base/ViewTransport.h"
#include "views/staff/StaffTemplates.h"
#include "views/staff/StaffView.h"

#include <algorithm>
#include <cstdlib>

namespace {

enum : unsigned { kCtrl = 8 };

bool IsPlace(int kind)
{
    return kind == HitStaff || kind == HitLyricPlace || kind == HitChordPlace || kind == HitExpressionPlace ||
           kind == HitHairpinPlace || kind == HitPedalPlace;
}

// The palette command that makes a drop of the symbol's kind land on its places.
int PaletteCommandOf(int kind)
{
    switch (kind) {
    case HitLyric: return ID_STAFF_LYRIC;
    case HitChord: return ID_STAFF_CHORD;
    case HitExpression: return ID_STAFF_EXPRESSION;
    case HitHairpin: return ID_STAFF_HAIRPIN;
    case HitPedal: return ID_STAFF_PEDAL;
    default: return 0;
    }
}

} // namespace

void CStaffToolDraw::OnInsertSettingsChanged(CStaffView* view)
{
    if (QWidget::mouseGrabber() == view) {
        m_moved = true;
        m_previewTimeValid = false;
    }
    CStaffTool::OnInsertSettingsChanged(view);
}

void CStaffToolDraw::OnStaffLButtonDown(CStaffView* view, unsigned flags, QPoint pt)
{
    m_chromatic = false;
    m_scrolled = false;
    m_grabbed.reset();
    StaffHit hit;
    const int kind = view->HitTest(pt, hit, true, false, view->IsSnapOn());
    switch (kind) {
    case HitTiedNote:
        view->WarningMessage(CStaffView::kStrTiedHead);
        return;
    case HitNote:
    case HitLyric:
    case HitChord:
    case HitExpression:
    case HitHairpin:
    case HitPedal: {
        if (kind == HitChord)
            StaffChordTemplate() = hit.event;
        else if (kind == HitHairpin)
            StaffHairpinTemplate() = hit.event;
        else if (kind == HitPedal) {
            StaffLastPedalEvent() = hit.event;
            if (hit.event.GetValue() > 63)
                StaffPedalTemplate() = hit.event;
            view->insertChannel = hit.event.GetChannel();
        }
        if (const int command = PaletteCommandOf(kind))
            view->RunIfEnabled(command);
        WarpCursor(view->mapToGlobal(QPoint(hit.x, kind == HitNote ? hit.y : pt.y())));
        if (flags & kCtrl) {
            view->setCursor(DragCopyCursor());
        } else {
            view->setCursor(DragMoveCursor());
            m_grabbed = Grabbed{hit, kind};
            if (kind == HitNote)
                view->SetDraggedEvent(hit.note.clip, hit.note.event);
        }
        view->PickUpInsertValues(kind, hit);
        m_moved = false;
        break;
    }
    case HitStaff:
    case HitLyricPlace:
    case HitChordPlace:
    case HitExpressionPlace:
    case HitHairpinPlace:
    case HitPedalPlace:
        view->setCursor(DragCopyCursor());
        m_moved = true;
        if (kind == HitPedalPlace)
            StaffLastPedalEvent().reset();
        break;
    default:
        MessageBeep();
        return;
    }
    view->grabMouse();
    m_captured = true;
    m_preview.reset();
    m_previewTimeValid = true;
    ShowPreview(view, hit);
}

void CStaffToolDraw::OnStaffMouseMove(CStaffView* view, unsigned, QPoint pt)
{
    const bool notes = view->GetInsertEventKind() == CEvent::Note;
    if (!m_captured) {
        StaffHit hit;
        const int kind = view->HitTest(pt, hit, true, m_chromatic, view->IsSnapOn());
        if (kind == HitNote || kind == HitLyric || kind == HitChord || kind == HitExpression || kind == HitHairpin ||
            kind == HitPedal)
            view->setCursor(ArrowCursor());
        else if (IsPlace(kind))
            view->setCursor(PencilCursor());
        else
            view->setCursor(NoDropCursor());
        const int track = hit.track ? hit.track->GetNumber() : 0;
        if (kind >= HitNote && kind <= HitStaff)
            view->UpdateNoteInfo(false, hit.event.GetTime(), track, hit.staff, hit.event.GetKey());
        else if (kind < HitNothing)
            view->UpdateNoteInfo(false, hit.event.GetTime(), track, hit.staff, -1);
        return;
    }
    if (!view->rect().contains(pt)) {
        // Outside: no preview; the view scrolls a beat or a staff toward the pointer.
        view->setCursor(NoDropCursor());
        RemovePreview(view);
        m_moved = true;
        if (pt.x() < 0)
            m_scrolled = view->ScrollHorizontally(0, 0) || m_scrolled;
        else if (pt.x() >= view->width())
            m_scrolled = view->ScrollHorizontally(1, 0) || m_scrolled;
        else
            view->ScrollVertically(pt.y() < 0 ? 0 : 1, 0);
        view->UpdateNoteInfo(false, view->TimeAtX(std::clamp(pt.x(), 0, view->width() - 1), true), 0, 0, -1);
        view->ArmAutoRepeat();
        return;
    }
    StaffHit hit;
    const int kind = view->HitTest(pt, hit, false, m_chromatic, view->IsSnapOn());
    if (!IsPlace(kind)) {
        if (kind == HitOutOfRange)
            view->UpdateNoteInfo(false, hit.event.GetTime(), 0, hit.staff, -1);
        view->setCursor(NoDropCursor());
        RemovePreview(view);
        m_moved = true;
        return;
    }
    view->setCursor(m_grabbed ? DragMoveCursor() : DragCopyCursor());
    bool redraw = !m_preview;
    if (!redraw) {
        const StaffHit& shown = *m_preview;
        if (notes)
            redraw = m_moved ? hit.event.GetKey() != shown.event.GetKey() : hit.note.step != shown.note.step;
        else
            redraw = hit.staff != shown.staff;
        const int32_t time = hit.event.GetTime();
        if (m_moved)
            redraw = redraw || !m_previewTimeValid || time != shown.event.GetTime();
        else if (m_grabbed)
            redraw = redraw || std::abs(time - m_grabbed->hit.event.GetTime()) > view->HalfGridTicks();
    }
    if (!redraw)
        return;
    ShowPreview(view, hit);
    const int track = hit.track ? hit.track->GetNumber() : 0;
    view->UpdateNoteInfo(false, hit.event.GetTime(), track, hit.staff, notes ? hit.event.GetKey() : -1);
    m_moved = true;
}

void CStaffToolDraw::ShowPreview(CStaffView* view, const StaffHit& hit)
{
    RemovePreview(view);
    m_preview = hit;
    m_previewTimeValid = true;
    if (view->GetInsertEventKind() != CEvent::Note) {
        view->SetDragRect(view->SymbolPreviewBox(hit));
        return;
    }
    // The candidate is heard at once through the hit's track, and drawn where it would go.
    if (hit.track) {
        CEvent note(hit.event);
        note.SetChannel(view->insertChannel);
        note.SetVelocity(view->insertVelocity);
        ViewTransport(view->GetDocument()).SendTrackEventNow(hit.track, note);
        m_sounding = Sounding{hit.track, note};
    }
    view->SetPreviewNote(hit);
}

void CStaffToolDraw::RemovePreview(CStaffView* view)
{
    if (m_sounding) {
        CEvent off(m_sounding->note);
        off.SetChannel(view->insertChannel);
        off.SetVelocity(0);
        ViewTransport(view->GetDocument()).SendTrackEventNow(m_sounding->track, off);
        m_sounding.reset();
    }
    if (m_preview) {
        view->SetDragRect(QRect());
        view->ClearPreviewNote();
        m_preview.reset();
    }
}

void CStaffToolDraw::OnStaffLButtonUp(CStaffView* view, unsigned flags, QPoint pt)
{
    if (!m_captured)
        return;
    m_captured = false;
    if (QWidget::mouseGrabber() == view)
        view->releaseMouse();
    RemovePreview(view);
    view->SetDraggedEvent(nullptr, -1);
    std::optional<Grabbed> grabbed = std::move(m_grabbed);
    m_grabbed.reset();
    ApplyCursor(view);
    if (flags == kFlagsCancel)
        return;
    if (flags == kFlagsDelete) {
        if (grabbed && grabbed->hit.note.clip)
            view->ReportFailedEdit(RemoveEventUndoable(grabbed->hit.note.clip, grabbed->hit.note.event, nullptr));
        return;
    }
    StaffHit hit;
    int kind = view->HitTest(pt, hit, false, m_chromatic, view->IsSnapOn());
    // Asked for places, the hit test still names an expression standing there: its time is the
    // place, and its text is the one a click opens.
    if (kind == HitExpression && view->GetInsertEventKind() == CEvent::Expression)
        kind = HitExpressionPlace;
    const int32_t time = hit.event.GetTime();
    CEvent made;
    switch (kind) {
    case HitStaff:
        made = hit.event;
        made.SetChannel(view->insertChannel);
        made.SetVelocity(view->insertVelocity);
        made.SetDuration(static_cast<uint16_t>(std::clamp(view->insertDuration, 0, 0xFFFF)));
        break;
    case HitLyricPlace:
    case HitExpressionPlace:
        made = hit.event;
        made.ChangeType(kind == HitLyricPlace ? CEvent::Lyric : CEvent::Expression);
        if (grabbed && grabbed->hit.event.GetType() == made.GetType())
            made.SetText(grabbed->hit.event.GetText());
        break;
    case HitChordPlace:
        made = StaffChordTemplate();
        made.SetTime(time);
        break;
    case HitHairpinPlace:
        made = StaffHairpinTemplate();
        made.SetTime(time);
        break;
    case HitPedalPlace:
        made = StaffPedalTemplate();
        made.SetTime(time);
        made.SetChannel(view->insertChannel);
        if (const auto& last = StaffLastPedalEvent())
            made.SetValue(last->GetValue());
        break;
    default:
        return;
    }
    WarpCursor(view->mapToGlobal(QPoint(hit.x, hit.y)));
    CTrack* track = hit.track;
    CStream* clip = track ? track->FindNearestClip(time) : nullptr;
    if (!clip)
        return;
    if (grabbed) {
        const StaffHit& from = grabbed->hit;
        const bool changed = hit.staff != from.staff || time != from.event.GetTime() ||
                             (made.GetType() == CEvent::Note && made.GetKey() != from.event.GetKey());
        if (m_moved && changed) {
            // Moved: the same event with its own values at the new place.
            CEvent moved(from.event);
            if (made.GetType() == CEvent::Note) {
                moved.SetKey(made.GetKey());
            } else if (made.GetType() == CEvent::Lyric || made.GetType() == CEvent::Expression) {
                moved = made;
            }
            moved.SetTime(time);
            CTunemillDoc* doc = view->GetDocument();
            view->ReportFailedEdit(CStaffPainter::ReplaceEvent(doc ? doc->GetSelection() : nullptr, from.note.clip,
                                                               from.note.event, clip, moved, nullptr));
        }
        // A click: a lyric or expression opens for typing; anything else stays as it was.
        StaffHit text = from;
        if (grabbed->kind == HitLyric)
            EnterLyrics(view, text, true);
        else if (grabbed->kind == HitExpression)
            EnterExpressions(view, text, true);
        return;
    }
    if (made.GetType() == CEvent::Lyric || made.GetType() == CEvent::Expression) {
        // Nothing is inserted before a text is typed; a place that already holds one opens it.
        const bool existing = hit.event.GetType() == made.GetType() && hit.note.clip;
        if (made.GetType() == CEvent::Lyric)
            EnterLyrics(view, hit, existing);
        else
            EnterExpressions(view, hit, existing);
        return;
    }
    if (!InsertEventUndoable(clip, clip->FindTime(time), made, nullptr)) {
        view->ReportFailedEdit(false);
        return;
    }
    CSeq* song = view->GetLayout()->GetSong();
    const int timebase = song ? song->GetTimebase() : 120;
    if (made.GetType() == CEvent::Note && view->insertDivision == 48 && song) {
        // A triplet group's first note brings the other two.
        const int resolution = std::min<int>(view->GetStaffDoc()->resolution, 3);
        const int grid = std::max(timebase >> resolution, 1), half = timebase >> (resolution + 1);
        const CMeterKeyMap* map = song->GetMeterKeyMap();
        const int32_t measureStart = map->MBTToTicks(map->MeasureAt(time), 1, 0);
        const auto position = static_cast<int8_t>(((time - measureStart + half) / grid) << (3 - resolution));
        if ((position & (2 * view->insertLength32 - 1)) == 0) {
            const int32_t d = (timebase / 12) * view->insertLength32;
            for (int i = 1; i <= 2; ++i) {
                CEvent next(made);
                next.SetTime(time + i * d);
                if (!InsertEventUndoable(clip, clip->FindTime(time + i * d), next, nullptr)) {
                    view->ReportFailedEdit(false);
                    return;
                }
            }
        }
    }
    if (made.GetType() == CEvent::Control && !StaffLastPedalEvent()) {
        // A pedal pressed on an empty place is let go two quarters later.
        CEvent release(made);
        release.SetTime(time + 2 * timebase);
        release.SetValue(0); // both bytes of a parameter's value too
        view->ReportFailedEdit(InsertEventUndoable(clip, clip->FindTime(release.GetTime()), release, nullptr));
    }
}
