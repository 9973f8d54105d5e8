// The staff view's window handling: scroll bars (a measure or a staff a unit), scrolling by beat,
// measure and staff, the keys, and the right button during a left drag.
#include "resources/CommandIds.h"
#include "views/staff/StaffView.h"

#include "views/staff/StaffTool.h"

#include "document/TunemillDoc.h"
#include "editing/CmdCutOrDelete.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/MessageBox.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "views/staff/StaffViewFrame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

// Brings range, value and slider in line with the view. Signals are blocked meanwhile, so a
// position set from here does not come back through the bar's connected slots.
void CStaffView::SetScrollBar(QScrollBar* bar, int position, int maximum, int minimum)
{
    if (!bar)
        return;
    // A layout without staves passes -1 as its maximum. Raised to 0 it equals the minimum, and the
    // bar ends up disabled.
    maximum = std::max(maximum, 0);
    const QSignalBlocker quiet(bar);
    if (bar->minimum() != minimum || bar->maximum() != maximum)
        bar->setRange(minimum, maximum);
    if (bar->value() != position)
        bar->setValue(position);
    // While a slider is dragged with tracking off, its position runs ahead of the value, so it can
    // be wrong even where the value already matches.
    if (bar->sliderPosition() != position)
        bar->setSliderPosition(position);
    // A bar with nothing to scroll shows disabled.
    bar->setEnabled(maximum > minimum);
}

void CStaffView::UpdateHorizontalScrollBar(int measure)
{
    CSeq* song = m_layout ? m_layout->GetSong() : nullptr;
    int last = 1;
    if (song)
        last = song->GetMeterKeyMap()->MeasureAt(std::max(song->GetLastEventTime(), 0));
    // Measures count from 1. The current measure is part of the maximum because Qt would clamp a
    // value beyond the range: a song ending in measure 40 but scrolled to 200 gets max(128, 40,
    // 200) = 200.
    SetScrollBar(m_hBar, measure, std::max({128, last, measure}), 1);
}

void CStaffView::UpdateVerticalScrollBar()
{
    SetScrollBar(m_vBar, GetFirstVisibleStaff(), m_layout->GetStaffCount() - 1, 0);
}

// Codes 0 and 1 step a beat back or forward, 2 and 3 a measure, 5 goes to the measure in position,
// 6 to the start and 7 to the song's last measure. The result is true only if the left time moved.
bool CStaffView::ScrollHorizontally(int code, int position)
{
    CSeq* song = m_layout->GetSong();
    if (!song)
        return false;
    const CMeterKeyMap* map = song->GetMeterKeyMap();
    int32_t left = m_leftTime;
    bool startShown = true;
    switch (code) {
    case 0:
        left = map->PrevBeatStart(m_leftTime);
        startShown = false;
        break;
    case 1:
        left = map->NextBeatStart(m_leftTime);
        startShown = false;
        break;
    case 2: left = map->PrevMeasureStart(m_leftTime); break;
    case 3: left = map->NextMeasureStart(m_leftTime); break;
    case 5: left = map->MBTToTicks(std::max(position, 1), 1, 0); break;
    case 6: left = 0; break;
    case 7: left = map->MBTToTicks(map->MeasureAt(std::max(song->GetLastEventTime(), 0)), 1, 0); break;
    default: return false;
    }
    left = std::max(left, 0);
    // A step that leads nowhere returns before the layout's start flag is touched, so the flag
    // keeps its earlier value.
    if (left == m_leftTime)
        return false;
    m_leftTime = left;
    m_layout->SetSongStartShown(startShown);
    // For code 5 the bar shows the measure asked for, at least 1; for the other codes it is worked
    // out from the new left time.
    const int measure = code == 5 ? std::max(position, 1) : map->MeasureAt(left);
    UpdateHorizontalScrollBar(measure);
    if (Relayout() != -2)
        InvalidateAll();
    return true;
}

// Takes the same codes, but a line and a page both move by one staff. No new layout is needed,
// only another first staff and a repaint.
bool CStaffView::ScrollVertically(int code, int position)
{
    const int staves = m_layout->GetStaffCount();
    const int current = GetFirstVisibleStaff();
    int staff = current;
    switch (code) {
    case 0:
    case 2:
        if (current > 0)
            staff = current - 1;
        break;
    case 1:
    case 3:
        if (current < staves - 1)
            staff = current + 1;
        break;
    // The inner max keeps the clamp's bounds in order when there are no staves. With 5 staves,
    // position 9 becomes staff 4.
    case 5: staff = std::clamp(position, 0, std::max(staves - 1, 0)); break;
    case 6: staff = 0; break;
    case 7: staff = std::max(staves - 1, 0); break;
    default: return false;
    }
    if (staff == current)
        return false;
    m_layout->SetFirstVisibleStaff(staff);
    UpdateVerticalScrollBar();
    update();
    return true;
}

void CStaffView::keyPressEvent(QKeyEvent* e)
{
    // Qt reports a grab by whichever widget of the program holds it, so a drag in the time ruler
    // counts too; EndMouseGesture ends either kind.
    const bool captured = QWidget::mouseGrabber() != nullptr;
    int horizontal = -1, vertical = -1;
    switch (e->key()) {
    case Qt::Key_Escape:
        // Esc ends a gesture as cancelled; without one it beeps.
        if (captured)
            EndMouseGesture(CTool::kFlagsCancel);
        else
            MessageBeep();
        return;
    case Qt::Key_Delete:
        // During a gesture Delete goes to the gesture as a flag, and the document's selection is
        // left alone.
        if (captured) {
            EndMouseGesture(CTool::kFlagsDelete);
            return;
        }
        if (CTunemillDoc* doc = GetDocument())
            if (CTrkEvtSelection* selection = doc->GetSelection())
                DeleteSelection(selection);
        return;
    case Qt::Key_Left: horizontal = 0; break;
    case Qt::Key_Right: horizontal = 1; break;
    case Qt::Key_PageUp: horizontal = 2; break;
    case Qt::Key_PageDown: horizontal = 3; break;
    case Qt::Key_Home: horizontal = 6; break;
    case Qt::Key_End: horizontal = 7; break;
    case Qt::Key_Up: vertical = 0; break;
    case Qt::Key_Down: vertical = 1; break;
    case Qt::Key_Control:
        // Auto-repeat is filtered here and in keyReleaseEvent, so a held Ctrl reaches the tool as
        // one 1 and one 0.
        if (m_tool && !e->isAutoRepeat())
            m_tool->OnStaffControlKey(this, 1);
        return;
    default:
        // The tools' letters, alone or with Shift.
        if (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const int tool = e->key() == Qt::Key_S   ? ID_TOOL_SELECT
                             : e->key() == Qt::Key_D ? ID_TOOL_DRAW
                             : e->key() == Qt::Key_E ? ID_TOOL_ERASE
                             : e->key() == Qt::Key_B ? ID_TOOL_SCRUB
                                                     : 0;
            // The tool letters come before the palette, so PaletteKey gets S, D, E or B only with
            // Ctrl or Alt held. Selecting a tool also cancels a running gesture.
            if (tool) {
                SelectTool(tool);
                return;
            }
        }
        if (PaletteKey(e->key(), e->text(), e->modifiers()))
            return;
        CView::keyPressEvent(e);
        return;
    }
    // Only the scrolling keys get this far. They are refused during a gesture, so the notation
    // does not move under the drag.
    if (captured) {
        MessageBeep();
        return;
    }
    if (horizontal >= 0)
        ScrollHorizontally(horizontal, 0);
    else
        ScrollVertically(vertical, 0);
}

void CStaffView::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Control && m_tool && !e->isAutoRepeat())
        m_tool->OnStaffControlKey(this, 0);
    CView::keyReleaseEvent(e);
}

void CStaffView::contextMenuEvent(QContextMenuEvent* e)
{
    // A right press during a left drag brings no menu.
    if (m_rightButtonConsumed || (QApplication::mouseButtons() & Qt::LeftButton)) {
        // The right button's release clears m_rightButtonConsumed, so the left button is tested as
        // well, for a menu event that comes after that release.
        e->accept();
        return;
    }
    OnContextMenu(e->globalPos());
}
