/*
 * Passes the tool base's widget-typed mouse, key and timer calls on to the staff-typed handlers,
 * creates tools from command ids and implements the eraser. Each forwarder converts the widget
 * through Staff and drops the call when it is not a staff view, so the typed handlers always
 * receive a real one. The eraser runs press and drag through the same move handler, which reports
 * what lies under the pointer and removes it only while the left button is down.
 */
#include "views/staff/StaffTool.h"

#include "document/TunemillDoc.h"
#include "editing/RemoveEvent.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "resources/CommandIds.h"
#include "song/Track.h"
#include "platform/ui/MessageBox.h"
#include "ui/UiStrings.h"
#include "views/staff/StaffView.h"

#include "resources/pictures/StaffDragCopy.xpm"
#include "resources/pictures/StaffDragMove.xpm"
#include "resources/pictures/StaffNoDrop.xpm"
#include "views/timeline/PictureCursor.h"

#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

namespace {

enum { kSelect = ID_TOOL_SELECT, kScrub = ID_TOOL_SCRUB, kErase = ID_TOOL_ERASE, kDraw = ID_TOOL_DRAW };

// Gives null for a null widget as well as for one of another class.
CStaffView* Staff(QWidget* view)
{
    return dynamic_cast<CStaffView*>(view);
}

} // namespace

// --- base ------------------------------------------------------------------------------------

void CStaffTool::OnInsertSettingsChanged(CStaffView* view)
{
    view->ReplayMouseMove();
}

void CStaffTool::OnLButtonDown(QWidget* view, unsigned flags, QPoint pt)
{
    if (CStaffView* staff = Staff(view))
        OnStaffLButtonDown(staff, flags, pt);
}

void CStaffTool::OnMouseMove(QWidget* view, unsigned flags, QPoint pt)
{
    if (CStaffView* staff = Staff(view))
        OnStaffMouseMove(staff, flags, pt);
}

void CStaffTool::OnLButtonUp(QWidget* view, unsigned flags, QPoint pt)
{
    if (CStaffView* staff = Staff(view))
        OnStaffLButtonUp(staff, flags, pt);
}

void CStaffTool::OnCancelMode(QWidget* view)
{
    if (CStaffView* staff = Staff(view))
        OnStaffCancelMode(staff);
}

void CStaffTool::OnControlKey(QWidget* view, int down)
{
    if (CStaffView* staff = Staff(view))
        OnStaffControlKey(staff, down);
}

void CStaffTool::OnTimer(QWidget* view, int timerId)
{
    if (CStaffView* staff = Staff(view))
        OnStaffTimer(staff, timerId);
}

// The staff's drag cursors carry a note head; a drop refused shows a circle struck through.
const QCursor& CStaffTool::NoDropCursor()
{
    static const QCursor cursor = PictureCursor(StaffNoDrop_xpm);
    return cursor;
}

const QCursor& CStaffTool::DragMoveCursor()
{
    static const QCursor cursor = PictureCursor(StaffDragMove_xpm);
    return cursor;
}

const QCursor& CStaffTool::DragCopyCursor()
{
    static const QCursor cursor = PictureCursor(StaffDragCopy_xpm);
    return cursor;
}

// Makes a new object on every call, which the caller then owns.
CStaffTool* CStaffTool::Create(int command)
{
    switch (command) {
    case kSelect: return new CStaffToolSelect;
    case kDraw: return new CStaffToolDraw;
    case kErase: return new CStaffToolErase;
    case kScrub: return new CStaffToolScrub;
    default: return nullptr;
    }
}

// 0 stands for a command that is none of the four tools, so callers have to check for it before
// loading a text.
int CStaffTool::StatusStringOf(int command)
{
    switch (command) {
    case kSelect: return 16962;
    case kScrub: return 16963;
    case kDraw: return 16964;
    case kErase: return 16965;
    default: return 0;
    }
}

// --- erase -----------------------------------------------------------------------------------

void CStaffToolErase::OnStaffLButtonDown(CStaffView* view, unsigned flags, QPoint pt)
{
    // Adds the left-button bit itself, so the button test in the move handler passes whatever
    // flags came with the press.
    OnStaffMouseMove(view, flags | Qt::LeftButton, pt);
}

void CStaffToolErase::OnStaffMouseMove(CStaffView* view, unsigned flags, QPoint pt)
{
    ApplyCursor(view);
    StaffHit hit;
    const int kind = view->HitTest(pt, hit, true, false, view->IsSnapOn());
    // A hit without a track is reported as track 0.
    const int track = hit.track ? hit.track->GetNumber() : 0;
    // These kinds have a pitch to report; the other hits pass -1 in its place.
    if (kind == HitNote || kind == HitTiedNote || kind == HitStaff)
        view->UpdateNoteInfo(false, hit.event.GetTime(), track, hit.staff, hit.event.GetKey());
    else if (kind != HitNothing)
        view->UpdateNoteInfo(false, hit.event.GetTime(), track, hit.staff, -1);
    if (!(flags & Qt::LeftButton))
        return;
    // A tied series goes only from its first head.
    switch (kind) {
    // Tied notes, the bare staff and other kinds fall to the default and are left alone, though
    // their info was already shown above.
    case HitNote:
    case HitLyric:
    case HitChord:
    case HitExpression:
    case HitHairpin:
    case HitPedal:
        break;
    default:
        return;
    }
    // A hit can lack a stored event behind it; removal needs both the clip and a valid index in
    // it.
    if (!hit.note.clip || hit.note.event < 0)
        return;
    // No sender: the view that erased relayouts with every other one.
    view->ReportFailedEdit(RemoveEventUndoable(hit.note.clip, hit.note.event, nullptr));
}
