// Everything the user changes in the event list: the current cell, the marker column's
// selection, audition, in-place and stepped cell edits by column and kind, insert, delete, the
// kind filter and the tracks. Every change of the song is one undoable step.
#include "resources/CommandIds.h"
#include "views/eventlist/EventView.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/Set.h"
#include "QRVUtil/StringDictDict.h"
#include "audio/AudEvent.h"
#include "document/TunemillDoc.h"
#include "editing/EnsureTrack.h"
#include "editing/Hints.h"
#include "editing/InsertBankPatch.h"
#include "editing/InsertEvent.h"
#include "editing/ModifyEvent.h"
#include "editing/RemoveEvent.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "instruments/Instrument.h"
#include "instruments/InstrumentMap.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Rect.h"
#include "props/PropDur.h"
#include "props/PropEnum.h"
#include "props/PropHMSF.h"
#include "props/PropInt.h"
#include "props/PropLyric.h"
#include "props/PropMBT.h"
#include "props/PropPitch.h"
#include "props/PropRPN.h"
#include "props/PropSysx.h"
#include "props/PropText.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "resources/CommandTable.h"
#include "ui/CellPropEditCtrl.h"
#include "ui/PickTracksDlg.h"
#include "ui/ValueControl.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/base/WaveImport.h"
#include "views/eventlist/EventKindDlg.h"
#include "views/timeline/ChordDialogHook.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Set while a chord cell's dialog was opened, so that a held Enter does not open it again.
bool g_chordGuard = false;
// Takes the place of CEventKindDlg in ChangeKind while it is set.
std::function<bool(QWidget*, int&)> g_kindDialog;

// Character codes as OnChar and HandleCellKey pass them on; kEnter also tells EditCell to open the
// in-place editor instead of stepping the value.
enum { kEnter = 13, kTab = 9 };
// Counted from 1 so that NavigationKey can answer 0 for a key that doesn't move the current cell.
enum { VK_PRIOR = 1, VK_NEXT, VK_END, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN };

// Goes through the installed view host if there is one, otherwise straight to the message box. A
// missing string gives an empty message.
void Warn(int id)
{
    const char* text = GetResString(GetResourceModule(), id);
    if (IViewHost* host = IViewHost::GetInstalled())
        host->WarningMessageText(text ? text : "");
    else
        WarningMessageText(QString::fromUtf8(text ? text : ""));
}

int NavigationKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    default: return 0;
    }
}

} // namespace

void CEventView::SetKindDialog(std::function<bool(QWidget*, int&)> dialog)
{
    // An empty function brings the built-in dialog back.
    g_kindDialog = std::move(dialog);
}

bool CEventView::IsChordDialogGuardSet()
{
    return g_chordGuard;
}

// --- current cell and navigation ---------------------------------------------------------------

bool CEventView::SetCurrentCellAt(int x, int y, QRect* cell)
{
    const int cw = CharWidth();
    const int xc = x / cw;
    // Negative positions are tested in pixels, since the division rounds towards zero and would
    // put x = -3 into the first shown column. The right limit is the end of column 8, counted from
    // the first shown column.
    if (x < 0 || y < 0 || xc >= ColumnX(8) + ColumnWidth(8) + 1 - ColumnX(m_firstColumn))
        return false;
    const int row = y / RowHeight() + m_topRow;
    // A row equal to the total is accepted: it is the empty row below the last event, where
    // InsertEvent adds at the Now time.
    if (row > m_cursor.GetTotal())
        return false;
    int column = m_firstColumn;
    // Each column also owns the one-character gap to its right, so a click in the gap belongs to
    // the column before it. The search ends at column 8 at the latest.
    while (column < 8 && ColumnX(column) + ColumnWidth(column) + 1 - ColumnX(m_firstColumn) <= xc)
        ++column;
    // The Now time moves only when the cell really changes, so a second click on the same cell
    // leaves it alone. It also stays put while recording.
    if (row != m_currentRow || column != m_currentColumn) {
        SetCurrentCell(row, column);
        const int total = m_cursor.GetTotal();
        if (!IsRecording() && total > 0) {
            int32_t time = 0;
            // The empty row has no event, so the last event's time is used for it.
            if (m_cursor.GetEventPtrAt(row >= total ? total - 1 : row, &time))
                if (CSeq* song = GetSong())
                    song->SetNow(time);
        }
    }
    if (cell)
        *cell = CellRect(row, column);
    return true;
}

void CEventView::Navigate(int key)
{
    // Moves the current cell by one key. Single steps, Home and End scroll first and then go
    // through SetCurrentCellAt, so they move the Now time just as a click does. A full page up or
    // down changes m_currentRow directly.
    const int rows = RowsThatFit();
    const int total = m_cursor.GetTotal();
    const int offset = m_currentRow - m_topRow;
    // When the current row has been scrolled out of view, the key only brings it back; the next
    // one moves it.
    if (offset < 0 || offset > rows) {
        ScrollToCurrentRow();
        UpdateVScroll();
        update();
        return;
    }
    const int rh = RowHeight(), cw = CharWidth();
    // Turns a cell into the pixel of its top left corner for SetCurrentCellAt. The scrolling must
    // be done before: a row above m_topRow gives a negative y, which is refused and leaves the
    // cell where it was.
    auto moveTo = [&](int row, int column) {
        SetCurrentCellAt((ColumnX(column) - ColumnX(m_firstColumn)) * cw, (row - m_topRow) * rh);
    };
    switch (key) {
    case VK_PRIOR:
        // With a full page above, the current row goes up by as many rows as fit: from row 45 with
        // 20 rows it goes to 25. With less than a page above, the key acts as Home.
        if (m_topRow >= rows) {
            InvalidateCurrentRow(false);
            m_currentRow = std::max(0, m_currentRow - rows);
            OnScroll(SB_NONE, SB_PAGEUP, 0);
            UpdateHScroll();
            update();
            return;
        }
        [[fallthrough]];
    case VK_HOME:
        if (m_currentRow == 0)
            return;
        OnScroll(SB_NONE, SB_TOP, 0);
        moveTo(0, m_currentColumn);
        return;
    case VK_NEXT:
        // With 100 events and 20 rows, row 75 goes to 95, while row 80 would reach 100 and so is
        // treated as End.
        if (m_currentRow + rows < total) {
            InvalidateCurrentRow(false);
            m_currentRow += rows;
            OnScroll(SB_NONE, SB_PAGEDOWN, 0);
            UpdateHScroll();
            update();
            return;
        }
        [[fallthrough]];
    case VK_END:
        // End goes to the empty row after the last event, not to the last event itself.
        if (m_currentRow == total)
            return;
        OnScroll(SB_NONE, SB_BOTTOM, 0);
        // If the empty row is still below the view, the top row is set so that it becomes the last
        // one that fits. With 100 events and 20 rows the top is 81, which shows rows 81 to 100.
        if (total - m_topRow >= rows)
            m_topRow = std::max(0, total - rows + 1);
        UpdateVScroll();
        update();
        moveTo(total, m_currentColumn);
        return;
    case VK_LEFT:
        if (m_currentColumn == 0)
            return;
        // The column to the left may be scrolled out, and moveTo could not reach it at a negative
        // x.
        if (m_currentColumn - 1 < m_firstColumn)
            OnScroll(SB_LINEUP, SB_NONE, 0);
        moveTo(m_currentRow, m_currentColumn - 1);
        return;
    case VK_RIGHT: {
        if (m_currentColumn == 8)
            return;
        const int next = m_currentColumn + 1;
        // The right end of the next column in characters, gap included, counted from the first
        // shown column. If it passes the window's edge the view scrolls by one column; going to
        // column 8 does not scroll.
        const int rightChars = ColumnX(next) + ColumnWidth(next) + 1 - ColumnX(m_firstColumn);
        if (rightChars * cw > ClientRect().width() && next < 8)
            OnScroll(SB_LINEDOWN, SB_NONE, 0);
        moveTo(m_currentRow, next);
        return;
    }
    case VK_UP:
        if (m_currentRow == 0)
            return;
        if (m_currentRow - 1 < m_topRow)
            OnScroll(SB_NONE, SB_LINEUP, 0);
        moveTo(m_currentRow - 1, m_currentColumn);
        return;
    case VK_DOWN:
        if (m_currentRow == total)
            return;
        // With top row 0 and 20 rows, a step down from row 19 scrolls first, because row 20 would
        // lie just below the view.
        if (m_currentRow + 1 >= m_topRow + rows)
            OnScroll(SB_NONE, SB_LINEDOWN, 0);
        moveTo(m_currentRow + 1, m_currentColumn);
        return;
    default:
        return;
    }
}

// --- keys --------------------------------------------------------------------------------------

void CEventView::keyPressEvent(QKeyEvent* e)
{
    // A mouse drag is changing the current cell or the selection, so keys must not move the cell
    // under it.
    if (QWidget::mouseGrabber() == this)
        return;
    const int key = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const int nav = NavigationKey(key);
    // Left, Right and Tab are handled ahead of the recording test: moving between columns stays
    // possible while recording.
    if (nav == VK_LEFT || nav == VK_RIGHT) {
        Navigate(nav);
        return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        Navigate(key == Qt::Key_Backtab || shift ? VK_LEFT : VK_RIGHT);
        return;
    }
    if (IsRecording()) {
        // Only keys that produce text beep; arrows and bare modifier keys are dropped silently.
        if (!e->text().isEmpty())
            Beep();
        return;
    }
    // Remembered so that a vertical move with Shift can select from the old row to the new one.
    const int before = m_currentRow;
    bool selectAfter = false;
    if (key == Qt::Key_Space && shift) {
        // Key repeat must not start the note again. The flag tells keyReleaseEvent that a note-off
        // is due.
        if (!e->isAutoRepeat())
            m_auditionPending = Audition(false);
        selectAfter = true;
    } else if (nav) {
        Navigate(nav);
        selectAfter = true;
    } else if (key == Qt::Key_Insert) {
        InsertEvent();
        return;
    } else if (key == Qt::Key_Delete) {
        DeleteCurrentEvent();
        return;
    } else if (keypad && key == Qt::Key_Plus) {
        // Plus and minus on the keypad step the value in place. The same signs on the main keys
        // open the editor with the sign as its first character, so that a signed number can be
        // typed.
        HandleCellKey('+', 0);
        return;
    } else if (keypad && key == Qt::Key_Minus) {
        HandleCellKey('-', 0);
        return;
    } else if (key == Qt::Key_Plus || key == Qt::Key_Equal) {
        HandleCellKey(kEnter, '+');
        return;
    } else if (key == Qt::Key_Minus || key == Qt::Key_Underscore) {
        HandleCellKey(kEnter, '-');
        return;
    } else if (key == Qt::Key_Space) {
        return;
    } else {
        // Ctrl+Enter is passed as 10, which toggles the row's selection, and plain Enter as 13,
        // which edits. Other keys pass the first character of their text, or 0, which OnChar
        // ignores.
        OnChar(key == Qt::Key_Return || key == Qt::Key_Enter ? (ctrl ? 10 : kEnter)
                                                              : (e->text().isEmpty() ? 0 : e->text().at(0).unicode()),
               e->modifiers());
        return;
    }
    // Shift with a vertical move adds the rows from the old to the new one, both included, to the
    // selection. The end is held to the last event, because the current row may now be the empty
    // one below it.
    if (selectAfter && shift && m_currentRow != before) {
        const int total = m_cursor.GetTotal();
        const int to = std::clamp(m_currentRow, 0, total - 1);
        if (before < total && to >= 0)
            SelectRows(before, to, false);
    }
}

void CEventView::keyReleaseEvent(QKeyEvent* e)
{
    // Ends what Shift+Space began. The flag stays set after Space goes up, so that several events
    // can be heard in turn while Shift is held.
    if (!m_auditionPending || e->isAutoRepeat())
        return;
    // Each release of Space has moved one row down, so letting go of Shift steps back to the event
    // heard last: after hearing row 4 the cell is on row 5 and returns to 4.
    if (e->key() == Qt::Key_Shift) {
        Navigate(VK_UP);
        m_auditionPending = false;
    } else if (e->key() == Qt::Key_Space) {
        // The note-off must be sent before the move, since Audition works on the current row.
        Audition(true);
        Navigate(VK_DOWN);
    }
}

void CEventView::OnChar(int ch, Qt::KeyboardModifiers modifiers)
{
    if (ch == 0)
        return;
    // Ctrl+Enter toggles the selection of the current row in any column and leaves the event
    // itself unchanged. On the empty row it does nothing.
    if (ch == 10) {
        CStream* clip = nullptr;
        int index = 0;
        CTunemillDoc* doc = GetDocument();
        if (doc && m_cursor.GetAt(m_currentRow, &clip, &index)) {
            CTrkEvtSelection* selection = doc->GetSelection();
            const bool selected = selection->IsEventSelected(clip, index);
            if (selected)
                selection->DeselectEvent(clip, index);
            else
                selection->SelectEvent(clip, index);
            DrawSelectionMark(m_currentRow, !selected);
            doc->GetSelectionHolder()->NotifyChanged(this);
        }
        return;
    }
    if (IsRecording()) {
        Beep();
        return;
    }
    // These codes go on as they are: Enter opens the cell's editor, and the brackets are the large
    // steps.
    if (ch == kEnter || ch == '[' || ch == ']') {
        HandleCellKey(ch, 0);
        return;
    }
    // keyPressEvent handles these by key code, so they must not also open an editor here.
    if (ch == ' ' || ch == '+' || ch == '-' || ch == '=' || ch == '_')
        return;
    // Escape (27), Backspace (8) and control characters can't begin an edit, and the kind column
    // is changed by a dialog that takes no typed character.
    if ((modifiers & Qt::ControlModifier) || ch == 27 || ch == 8 || m_currentColumn == 5) {
        Beep();
        return;
    }
    // Any other character opens the cell's editor and becomes its first input, so typing replaces
    // a separate Enter.
    HandleCellKey(kEnter, ch);
}

// --- mouse -------------------------------------------------------------------------------------

void CEventView::SelectRows(int from, int to, bool clearFirst)
{
    // Takes the two rows in either order, includes both and skips rows past the last event. The
    // other views are told once at the end, not for each row.
    CTunemillDoc* doc = GetDocument();
    if (!doc)
        return;
    CTrkEvtSelection* selection = doc->GetSelection();
    if (clearFirst)
        selection->SelectNone();
    const int total = m_cursor.GetTotal();
    for (int row = std::min(from, to); row <= std::max(from, to) && row < total; ++row) {
        CStream* clip = nullptr;
        int index = 0;
        if (m_cursor.GetAt(row, &clip, &index))
            selection->SelectEvent(clip, index);
    }
    update();
    doc->GetSelectionHolder()->NotifyChanged(this);
}

void CEventView::DrawSelectionMark(int row, bool)
{
    // Asks for a repaint of the marker cell alone and draws nothing itself. The paint comes later,
    // so callers change the selection first; the flag they pass is not used.
    const int top = (row - m_topRow) * RowHeight();
    update(QRect(0, top, (ColumnWidth(0) + 1) * CharWidth(), RowHeight()));
}

void CEventView::mousePressEvent(QMouseEvent* e)
{
    // Sets m_mouseMode for the move and release handlers: 1 drags a value, 2 drags over the marker
    // column to select, 3 sounds an event until the button goes up, 0 is none of these. Modes 1
    // and 2 grab the mouse.
    setFocus(Qt::MouseFocusReason);
    // The right button has no action of its own here. Held during a value drag it makes the steps
    // large, as mouseMoveEvent reads it from the button state.
    if (e->button() == Qt::RightButton)
        return;
    if (e->button() != Qt::LeftButton)
        return;
    if (IsRecording()) {
        Beep();
        return;
    }
    const QPoint pt = e->position().toPoint();
    const int total = m_cursor.GetTotal();
    const int row = pt.y() / RowHeight() + m_topRow;
    CTunemillDoc* doc = GetDocument();
    // Shift+click replaces the selection by the rows between the click and the current row. The
    // current row doesn't move, so it stays the fixed end for the next Shift+click. The empty row
    // can't be either end.
    if (e->modifiers() & Qt::ShiftModifier) {
        if (row >= total || m_currentRow >= total) {
            Beep();
            return;
        }
        SelectRows(row, m_currentRow, true);
        return;
    }
    // The marker column is there to click only while the list is not scrolled sideways. A click in
    // it leaves the current cell where it is.
    if (pt.x() < ColumnX(1) * CharWidth() && m_firstColumn == 0) {
        CStream* clip = nullptr;
        int index = 0;
        if (!doc || row >= total || !m_cursor.GetAt(row, &clip, &index)) {
            Beep();
            return;
        }
        CTrkEvtSelection* selection = doc->GetSelection();
        // The first row decides for the whole drag: if it was unselected, the rows passed are
        // selected, otherwise they are deselected.
        m_dragSelects = !selection->IsEventSelected(clip, index);
        if (m_dragSelects)
            selection->SelectEvent(clip, index);
        else
            selection->DeselectEvent(clip, index);
        DrawSelectionMark(row, m_dragSelects);
        doc->GetSelectionHolder()->NotifyChanged(this);
        m_dragRow = row;
        m_mouseMode = 2;
        grabMouse();
        return;
    }
    QRect cell;
    // The clicked cell must become current first, as both the audition and the value drag work on
    // the current cell.
    if (!SetCurrentCellAt(pt.x(), pt.y(), &cell))
        return;
    if (e->modifiers() & Qt::ControlModifier) {
        // The release of the mouse button now sends the note-off, so the keyboard's pending flag
        // is cleared; otherwise a key release would send one too and move the row.
        if (Audition(false))
            m_auditionPending = false, m_mouseMode = 3;
        return;
    }
    m_dragCell = cell;
    m_mouseMode = 1;
    // -1 means that no height has been noted yet: the first move of the drag only sets it and
    // changes no value.
    m_lastDragY = -1;
    // A new press lets a chord cell open its dialog again.
    g_chordGuard = false;
    grabMouse();
}

void CEventView::mouseMoveEvent(QMouseEvent* e)
{
    if (QWidget::mouseGrabber() != this)
        return;
    const int y = e->position().toPoint().y();
    if (m_mouseMode == 1) {
        if (m_lastDragY < 0) {
            m_lastDragY = y;
            return;
        }
        // The right button held along with the left one turns each step into a large one.
        const bool large = e->buttons() & Qt::RightButton;
        // One move event is one step, however far the pointer went. From 100 to 97 the value goes
        // up once and the reference becomes 98, the height to which the pointer is then put back.
        if (y < m_lastDragY) {
            HandleCellKey(large ? ']' : '+', 0);
            m_lastDragY = y + 1;
        } else if (y > m_lastDragY) {
            HandleCellKey(large ? '[' : '-', 0);
            m_lastDragY = y - 1;
        } else {
            return;
        }
        // The pointer goes back to the cell's right edge, one pixel from where the step was
        // counted: it stays on the cell however far the value goes, and the next step needs the
        // next pixel of movement.
        WarpCursor(mapToGlobal(QPoint(m_dragCell.right(), m_lastDragY)));
        return;
    }
    if (m_mouseMode == 2) {
        const int total = m_cursor.GetTotal();
        if (total == 0)
            return;
        int row;
        m_autoRepeat.Track(e->position().toPoint());
        // Above or below the view the list scrolls by one row, and the selection reaches to the
        // first or last visible row.
        if (y < 0) {
            OnScroll(SB_NONE, SB_LINEUP, 0);
            row = m_topRow;
            // Keeps the scrolling going while the pointer rests outside the view. The condition
            // ends it once the selection drag is over.
            m_autoRepeat.Arm(this, [this] { return m_mouseMode == 2; });
        } else if (y >= ClientRect().height()) {
            OnScroll(SB_NONE, SB_LINEDOWN, 0);
            row = m_topRow + RowsThatFit() - 1;
            m_autoRepeat.Arm(this, [this] { return m_mouseMode == 2; });
        } else {
            row = y / RowHeight() + m_topRow;
        }
        // Below the last event the drag counts as being on the last one.
        row = std::clamp(row, 0, total - 1);
        CTunemillDoc* doc = GetDocument();
        if (!doc)
            return;
        CTrkEvtSelection* selection = doc->GetSelection();
        bool changed = false;
        // A quick pointer skips rows, so every row from the last handled one to this one is
        // visited: from 3 to 6 that is 3, 4, 5 and 6. If the row is the same, the step is -1 and
        // the loop runs once for it.
        const int step = row > m_dragRow ? 1 : -1;
        for (int r = m_dragRow; r != row + step; r += step) {
            CStream* clip = nullptr;
            int index = 0;
            if (!m_cursor.GetAt(r, &clip, &index))
                continue;
            // Rows already in the wanted state are left alone, so resting on one row neither
            // repaints it nor notifies the other views.
            if (selection->IsEventSelected(clip, index) != m_dragSelects) {
                if (m_dragSelects)
                    selection->SelectEvent(clip, index);
                else
                    selection->DeselectEvent(clip, index);
                DrawSelectionMark(r, m_dragSelects);
                changed = true;
            }
        }
        if (changed)
            doc->GetSelectionHolder()->NotifyChanged(this);
        m_dragRow = row;
    }
}

void CEventView::mouseReleaseEvent(QMouseEvent* e)
{
    // Letting go of the right button during a value drag only ends the large steps; the drag goes
    // on.
    if (e->button() != Qt::LeftButton)
        return;
    // The audition took no mouse grab, so there is none to release.
    if (m_mouseMode == 3) {
        Audition(true);
        m_mouseMode = 0;
        return;
    }
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    if (m_mouseMode == 1) {
        m_lastDragY = -1;
        g_chordGuard = false;
    }
    m_mouseMode = 0;
}

void CEventView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (IsRecording()) {
        Beep();
        return;
    }
    // Any grab and drag mode end before the editor opens. HandleCellKey also looks at the mode: an
    // audio cell opens its view only when no value drag is on.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    m_mouseMode = 0;
    const QPoint pt = e->position().toPoint();
    // The first click of the pair has already made this cell current. The marker column has no
    // editor, and Ctrl is kept for the audition.
    if (!(e->modifiers() & Qt::ControlModifier) && pt.x() >= ColumnX(1) * CharWidth())
        HandleCellKey(kEnter, 0);
}

void CEventView::contextMenuEvent(QContextMenuEvent* e)
{
    // With the left button down, the right one belongs to the value drag and must not open a menu.
    if (QApplication::mouseButtons() & Qt::LeftButton)
        return;
    QMenu menu(this);
    // Relies on the command ids running without a gap from the first kind to the Event Manager.
    // Each item's state comes from OnCmdMsg with a probe, the same way as for the main menu, and
    // choosing the item sends the same id without a probe.
    for (int id = ID_KIND_FIRST; id <= ID_EVENT_MANAGER; ++id) {
        CCmdUI probe(id);
        OnCmdMsg(id, &probe);
        if (id == ID_KIND_LAST + 1)
            menu.addSeparator();
        const SCommandInfo* info = FindCommandInfo(id);
        QAction* action = menu.addAction(info ? QString::fromUtf8(info->menuText) : QString::number(id));
        action->setCheckable(id <= ID_KIND_LAST);
        action->setChecked(probe.GetCheck() == 1);
        QObject::connect(action, &QAction::triggered, this, [this, id] { OnCmdMsg(id, nullptr); });
        // Separators follow the eighth and the fourteenth kind; the one before the Event Manager
        // is added above.
        if (id == ID_KIND_FIRST + 7 || id == ID_KIND_FIRST + 13)
            menu.addSeparator();
    }
    menu.exec(e->globalPos());
}

// --- audition ----------------------------------------------------------------------------------

bool CEventView::Audition(bool noteOff)
{
    // Plays the current event through its track, or ends it when noteOff is set. It answers false
    // only when the current row has no event, so callers know whether a note-off will be needed.
    CStream* clip = nullptr;
    int index = 0;
    if (m_currentRow >= m_cursor.GetTotal() || !m_cursor.GetAt(m_currentRow, &clip, &index)) {
        Beep();
        return false;
    }
    CEvent event;
    // A copy is changed and sent; the event in the song keeps its velocity.
    clip->GetEvent(event, index);
    if (noteOff) {
        // Other kinds have no sound to end, so this counts as done.
        if (event.GetType() != CEvent::Note)
            return true;
        event.SetVelocity(0);  // the spelling bit stays
    }
    ViewTransport(GetDocument()).SendTrackEventNow(clip->GetTrack(), event);
    return true;
}

// --- cell editing ------------------------------------------------------------------------------

bool CEventView::EditCell(int key, int firstChar, CProperty& property, bool toRightEdge)
{
    // Edits one property of the current cell: Enter opens the in-place editor, and any other key
    // steps the value if the property can step. True means that the property holds an accepted
    // value, which may equal the old one. Storing it in the event and the song is left to
    // HandleCellKey.
    CSeq* song = GetSong();
    bool result = false;
    if (key == kEnter) {
        const QRect r = CellRect(m_currentRow, m_currentColumn, toRightEdge);
        // The cell's outline is switched off and the row painted at once, before the editor covers
        // it. Both come back after the edit.
        m_caretShown = false;
        InvalidateCurrentRow(true);
        CCellPropEditCtrl editor(song, &property);
        const QFont font = CInterfaceFont::Normal();
        result = editor.EditInPlace(this, CRect(r), CCellPropEditCtrl::kBorderStyle, firstChar,
                                    CCellPropEditCtrl::spinNone, &font, 1);
        m_caretShown = true;
        InvalidateCurrentRow(false);
        // The key that closed the editor also moves the current cell. It is posted, not handled
        // here, because HandleCellKey has yet to store the value in the row that was edited. A
        // cancelled edit does not move.
        int qtKey = 0;
        switch (editor.GetEndKey()) {
        case 9: qtKey = Qt::Key_Tab; break;
        case 37: qtKey = Qt::Key_Left; break;
        case 38: qtKey = Qt::Key_Up; break;
        case 39: qtKey = Qt::Key_Right; break;
        case 40: qtKey = Qt::Key_Down; break;
        default: break;
        }
        if (result && qtKey)
            QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, qtKey,
                                                            (QApplication::keyboardModifiers() & Qt::ShiftModifier)
                                                                ? Qt::ShiftModifier
                                                                : Qt::NoModifier));
        // A keyboard edit has ended: the next Enter on a chord cell opens its dialog again.
        g_chordGuard = false;
    } else if (property.CanStep()) {
        property.Step(key, song);
        result = true;
    } else {
        Beep();
    }
    if (result && GetDocument())
        GetDocument()->SetModifiedFlag(true);
    return result;
}

bool CEventView::ApplyEventChange(CStream* clip, int index, CStream* target, const CEvent& event, int* newIndex)
{
    // Puts the changed copy of an event back into the song as one undoable step. A null target
    // means that the event stays in its own clip. The event may land at another index, which
    // newIndex returns, so the caller's old index is no longer valid after success.
    CTunemillDoc* doc = GetDocument();
    CTrkEvtSelection* selection = doc ? doc->GetSelection() : nullptr;
    // The selection state and the old kind are read before the change, as afterwards this index
    // may belong to another event.
    const bool wasSelected = selection && selection->IsEventSelected(clip, index);
    const CEvent* old = clip->GetEventPtr(index, nullptr);
    const int oldType = old ? old->GetType() : 0;
    int placed = -1;
    if (!ModifyEventUndoable(clip, index, target, event, this, false, &placed, nullptr))
        return false;
    if (newIndex)
        *newIndex = placed;
    CStream* at = target ? target : clip;
    // A selected event stays selected through the edit, also when it moved to another place or
    // clip.
    if (wasSelected && placed >= 0 && !selection->IsEventSelected(at, placed))
        selection->SelectEvent(at, placed);
    // Changing a shown kind into a hidden one takes its row out of the list, and the reverse adds
    // one. The rows are then built again, and the current row becomes the one for the Now time.
    const bool oldShown = m_cursor.IsKindShown(oldType), newShown = m_cursor.IsKindShown(event.GetType());
    if (oldShown != newShown) {
        const int32_t now = GetNow();
        m_cursor.RebuildAndSeek(now);
        m_currentRow = m_cursor.SeekTime(now);
        ScrollToCurrentRow();
        UpdateVScroll();
        update();
    }
    return true;
}

void CEventView::HandleCellKey(int key, int firstChar)
{
    // Carries out one edit of the current cell. The key is Enter for the editor, '+' or '-' for a
    // small step, ']' or '[' for a large one; firstChar is the character that opened the editor,
    // or 0. The work is done on a copy of the event. Track and time changes may move the row, so
    // they finish in their own cases; the other columns only set changed and share the ending
    // below.
    CTunemillDoc* doc = GetDocument();
    CSeq* song = GetSong();
    CStream* clip = nullptr;
    int index = 0;
    if (!doc || !song || m_currentRow >= m_cursor.GetTotal() || !m_cursor.GetAt(m_currentRow, &clip, &index)) {
        Beep();
        return;
    }
    CEvent event;
    clip->GetEvent(event, index);
    CTrack* track = clip->GetTrack();
    const int type = event.GetType();
    bool changed = false;
    // Edits a whole number within min and max and stores it only if it differs, so closing the
    // editor on the old value makes no undo step.
    auto editInt = [&](int value, int min, int max, auto store, bool toRight = false) {
        CPropInt prop(value, min, max);
        if (EditCell(key, firstChar, prop, toRight) && prop.m_value != value) {
            store(prop.m_value);
            changed = true;
        }
    };
    switch (m_currentColumn) {
    case 0:
        return;
    case 1: {
        // With a single track in the list there is nowhere to move the event. A value drag must
        // let go of the mouse before the message appears.
        if (m_tracks.GetCount() < 2) {
            if (QWidget::mouseGrabber() == this)
                releaseMouse();
            Warn(16604);
            return;
        }
        int step = 0;
        if (key == '+' || key == ']')
            step = 1;
        else if (key == '-' || key == '[')
            step = -1;
        // The track can only be stepped, so Enter and typed characters are refused. Large steps
        // count as single ones.
        if (!step) {
            Beep();
            return;
        }
        const int n = m_tracks.GetCount();
        int at = 0;
        for (int i = 0; i < n; ++i)
            if (m_tracks.GetValueAt(i) == track)
                at = i;
        // Steps through the view's own tracks and wraps at both ends: with 3 tracks, a step down
        // from position 0 gives (0 - 1 + 3) % 3 = 2.
        CTrack* next = m_tracks.GetValueAt((at + step + n) % n);
        // The event goes into the clip of the new track nearest to its time; a track without one
        // gets a new clip.
        CStream* target = next->FindNearestClip(event.GetTime());
        if (!target)
            target = CStream::Create(next, 16, true);
        if (!target) {
            Warn(17146);
            return;
        }
        int placed = -1;
        if (!ApplyEventChange(clip, index, target, event, &placed)) {
            Warn(17146);
            return;
        }
        // The rows are built again before the search, since the event now belongs to another clip
        // and may sort differently among events of the same time.
        m_cursor.RebuildAndSeek(event.GetTime());
        const int row = m_cursor.FindEvent(target, placed);
        const bool moved = row != m_currentRow;
        m_currentRow = std::min(row, m_cursor.GetTotal());
        if (moved || type == CEvent::Patch) {
            update();
            doc->NotifyViews(this, hintTrackReplaced, -1);
        } else {
            InvalidateCurrentRow(true);
        }
        return;
    }
    case 2:
    case 3: {
        CPropHMSF hmsf(event.GetTime(), 0, 0x7FFFFFFF);
        CPropMBT mbt(event.GetTime(), 0, 0x7FFFFFFF);
        // Both columns edit the same tick time; only the way it is written differs.
        CProperty& prop = m_currentColumn == 2 ? static_cast<CProperty&>(hmsf) : static_cast<CProperty&>(mbt);
        if (!EditCell(key, firstChar, prop, false))
            return;
        const int32_t time = m_currentColumn == 2 ? hmsf.m_value : mbt.m_value;
        // An unchanged time makes no undo step and does not move the Now time.
        if (time == event.GetTime())
            return;
        // A clip holds 24-bit times from its start: a time beyond that reach is refused, not clamped.
        if (static_cast<int64_t>(time) - clip->GetStartOffset() > CEvent::MaxTime) {
            Beep();
            return;
        }
        event.SetTime(time);
        // The Now time goes along with the event, as it does when another row is chosen.
        song->SetNow(time);
        int placed = -1;
        if (!ApplyEventChange(clip, index, clip, event, &placed)) {
            Warn(17146);
            return;
        }
        m_cursor.RebuildAndSeek(time);
        const int row = m_cursor.FindEvent(clip, placed);
        // Rows are in time order, so a new time may put the event on another row. The current row
        // follows it there and is scrolled into view.
        if (row != m_currentRow) {
            m_currentRow = std::min(row, m_cursor.GetTotal());
            ScrollToCurrentRow();
            UpdateVScroll();
            update();
            doc->NotifyViews(this, hintTrackReplaced, -1);
        } else {
            InvalidateCurrentRow(true);
        }
        return;
    }
    case 4:
        if (!event.HasChannel()) {
            Beep();
            return;
        }
        // Shown as 1..16, stored as 0..15.
        editInt(event.GetChannel() + 1, 1, 16, [&](int v) { event.SetChannel(v - 1); });
        break;
    case 5: {
        // The dialog needs the mouse, so a drag's grab ends first.
        if (QWidget::mouseGrabber() == this)
            releaseMouse();
        if (ChangeKind(track, event))
            changed = true;
        else
            return;
        break;
    }
    case 6:
        switch (type) {
        case CEvent::Text:
        case CEvent::MciCmd:
        case CEvent::Expression: {
            CPropText prop(event.GetText() ? event.GetText() : "", 0xFFFF);
            if (EditCell(key, firstChar, prop, true)) {
                event.SetText(prop.m_text.c_str());
                changed = true;
            }
            break;
        }
        case CEvent::Lyric: {
            CPropLyric prop(event.GetText() ? event.GetText() : "", 0xFFFF);
            if (EditCell(key, firstChar, prop, true)) {
                CVariant v;
                prop.GetVariant(v);
                event.SetText(v.bstrVal.c_str());
                changed = true;
            }
            break;
        }
        case CEvent::Audio:
            // Audio is edited in its own view. During a value drag the command is held back, or
            // each pixel of movement would run it again.
            if (m_mouseMode != 1)
                if (IViewHost* host = IViewHost::GetInstalled())
                    host->RunCommand(ID_VIEW_AUDIO);
            return;
        case CEvent::Hairpin:
            // There are just two states, so any key or drag step flips them.
            event.SetCrescendo(!event.IsCrescendo());
            changed = true;
            break;
        case CEvent::Chord:
            // The guard is set before the dialog opens and keeps further keys or drag steps from
            // opening it again. A mouse press, the end of a value drag or an in-place edit clears
            // it. Cancelling the dialog leaves the song as it was.
            if (!g_chordGuard) {
                g_chordGuard = true;
                const FChordDialog& dialog = GetChordDialogHook();
                if (!dialog || !dialog(this, event, track))
                    return;
            }
            changed = true;
            break;
        case CEvent::SysxData: {
            CPropSysx prop(event.GetSysxLength(), event.GetSysxData());
            if (EditCell(key, firstChar, prop, true)) {
                event.SetSysxData(prop.m_bytes.data(), prop.m_count);
                changed = true;
            }
            break;
        }
        case CEvent::Rpn:
        case CEvent::Nrpn: {
            CPropRPN prop(event.GetParamNumber(), 0);
            if (EditCell(key, firstChar, prop, false)) {
                event.SetParamNumber(prop.m_value);
                changed = true;
            }
            break;
        }
        case CEvent::Note:
        case CEvent::KeyAft: {
            // Key and spelling are packed as in FormatCell and taken apart again after the edit,
            // so a note keeps the chosen one of two names for the same key.
            CPropPitch prop(event.GetKey() | event.GetSpelling() << 8, KeySignatureAt(event.GetTime(), track));
            if (EditCell(key, firstChar, prop, false)) {
                event.SetKey(prop.Pitch() & 0x7F);
                event.SetSpelling(prop.Spelling());
                changed = true;
            }
            break;
        }
        case CEvent::Control:
            editInt(event.GetData1(), 0, 127, [&](int v) { event.SetData1(v); });
            break;
        case CEvent::Patch:
            // Enter alone opens the patch dialog, whose last argument is 0, 1 or 2 for columns 6,
            // 7 and 8. A typed character or a step edits just this one field in place.
            if (key == kEnter && firstChar == 0) {
                if (EditPatchEventDlg(song, track->GetNumber(), event, 0)) {
                    changed = true;
                    InvalidateCurrentRow(false);
                }
            } else {
                CPropEnum<CInstrument::BankSelMethod> prop(event.GetBankMethod(), 0, 3);
                if (EditCell(key, firstChar, prop, true)) {
                    event.SetBankMethod(static_cast<int>(prop.GetValue()));
                    changed = true;
                }
            }
            break;
        case CEvent::ChanAft:
            editInt(event.GetData1(), 0, 127, [&](int v) { event.SetData1(v); });
            break;
        case CEvent::Wheel:
            // Edited around 0 as it is shown, then moved back to the stored range 0..16383.
            editInt(event.GetWheelValue() - 8192, -8192, 8191, [&](int v) { event.SetWheelValue(v + 8192); });
            break;
        case CEvent::SysxBank:
            editInt(event.GetData1(), 0, 255, [&](int v) { event.SetSysxBank(v); });
            break;
        default:
            Beep();
            return;
        }
        break;
    case 7:
        switch (type) {
        case CEvent::Note:
            // A velocity of 0 is a note-off in a MIDI file: new values are 1..127.
            editInt(event.GetData2() & 0x7F, 1, 127, [&](int v) { event.SetVelocity(v); });
            break;
        case CEvent::KeyAft:
            // Unlike a note's velocity, a value of 0 is allowed here.
            editInt(event.GetData2() & 0x7F, 0, 127, [&](int v) { event.SetValue(v); });
            break;
        case CEvent::Audio:
            editInt(event.GetAudioVelocity(), 0, 127, [&](int v) { event.SetAudioVelocity(v); });
            break;
        case CEvent::Rpn:
        case CEvent::Nrpn: {
            CPropRPN prop(event.GetParamValue(), 0);
            if (EditCell(key, firstChar, prop, false)) {
                event.SetParamValue(prop.m_value, 0);
                changed = true;
            }
            break;
        }
        case CEvent::Control:
            editInt(event.GetData2(), 0, 127, [&](int v) { event.SetData2(v); });
            break;
        case CEvent::Patch:
            if (key == kEnter && firstChar == 0) {
                if (EditPatchEventDlg(song, track->GetNumber(), event, 1))
                    changed = true;
            } else {
                // -1 stands for no bank and shows as dashes; 16383 is the largest 14-bit number.
                editInt(event.GetBank(), -1, 16383, [&](int v) { event.SetBank(v); }, true);
            }
            break;
        default:
            Beep();
            return;
        }
        break;
    case 8:
        switch (type) {
        case CEvent::Note:
        case CEvent::Hairpin: {
            CPropDur prop(static_cast<uint16_t>(event.GetDuration()));
            if (EditCell(key, firstChar, prop, false)) {
                if (prop.m_value != event.GetDuration()) {
                    event.SetDuration(prop.m_value);
                    changed = true;
                }
            }
            break;
        }
        case CEvent::Patch:
            if (key == kEnter && firstChar == 0) {
                if (EditPatchEventDlg(song, track->GetNumber(), event, 2))
                    changed = true;
            } else {
                editInt(event.GetData1() & 0x7F, 0, 127, [&](int v) { event.SetPatch(v); }, true);
            }
            break;
        default:
            Beep();
            return;
        }
        break;
    default:
        return;
    }
    if (!changed)
        return;
    // The shared ending: the copy replaces the event in its own clip. Its time is unchanged, so no
    // search for the row is needed here.
    if (!ApplyEventChange(clip, index, clip, event)) {
        Warn(17146);
        return;
    }
    // Painted at once, so that the value keeps up with the pointer during a drag.
    InvalidateCurrentRow(true);
}

bool CEventView::ChangeKind(CTrack* track, CEvent& event)
{
    // Changes the kind in the caller's copy only; HandleCellKey then applies it. Cancelling, or
    // choosing the kind the event already has, answers false and nothing is stored.
    int kind = event.GetType();
    bool chosen = false;
    if (g_kindDialog) {
        chosen = g_kindDialog(this, kind);
    } else {
        CEventKindDlg dialog(this);
        dialog.SetKind(kind);
        chosen = dialog.DoModal() == IDOK;
        kind = dialog.GetKind();
    }
    if (!chosen || kind == event.GetType())
        return false;
    if (kind == CEvent::Audio)
        return ChangeKindToAudio(track, event);
    const bool wasPatch = event.GetType() == CEvent::Patch;
    event.ChangeType(kind);
    if (kind == CEvent::Patch) {
        // A new patch event starts without a bank and with the bank method of the instrument
        // assigned to its channel, or method 0 if there is none. The channel is chosen by the same
        // rule as in FormatCell.
        event.SetBank(-1);
        const int channel = track && track->GetChannel() >= 0 ? track->GetChannel() : event.GetChannel();
        CInstrument* instrument = track ? GetAssignedInstrument(track->GetPort(), channel) : nullptr;
        event.SetBankMethod(instrument ? instrument->GetBankSelMethod() : 0);
    }
    if (kind == CEvent::Patch || wasPatch)
        update();
    InvalidateCurrentRow(false);
    return true;
}

bool CEventView::ChangeKindToAudio(CTrack* track, CEvent& event)
{
    // Fills the caller's copy with the imported wave. The left or only part is returned in event
    // for HandleCellKey to store, while a right half is inserted here as an undoable step of its
    // own.
    CTunemillDoc* doc = GetDocument();
    CSeq* song = GetSong();
    if (!doc || !song || !track)
        return false;
    const int32_t time = event.GetTime();
    event.ChangeType(CEvent::Audio);
    // A stereo file split in two sends its right half to the next track.
    CEvent second;
    second.Init(CEvent::Audio, time);
    // If no file is taken, the caller drops its converted copy, and the event in the song keeps
    // its kind.
    if (!ImportWaveIntoEvents(song, event, &second, std::string(), this))
        return false;
    const CAudEvent* right = second.GetAudEvent();
    // A second event without length means that the file was not split, so the next track is left
    // alone.
    if (right && right->GetDuration() >= 1) {
        // Must be asked before the next call, which makes the track if it is absent.
        const CTrack* before = song->GetTrack(track->GetNumber() + 1);
        const bool made = !before;
        CTrack* next = doc->EnsureTrackWithStream(track->GetNumber() + 1);
        CStream* clip = next ? next->FindNearestClip(time) : nullptr;
        // If the right half can't be placed, the user is warned but the left half is still used.
        if (!clip || !InsertEventUndoable(clip, clip->FindTime(time), second, this)) {
            Warn(17146);
        } else if (made) {
            // A track made for the right half plays where the left half does, under its name.
            if (CTrack::IsAudioPort(track->GetPort()))
                next->SetPort(track->GetPort());
            next->SetName(right->GetDescription().c_str());
            doc->NotifyViews(this, hintTracksChanged, next->GetNumber());
        }
    }
    // A song on its internal clock is switched to the audio clock now that it holds audio; other
    // clock settings are kept, and nothing changes while recording.
    if (!IsRecording() && song->GetClock() == CSeq::Internal) {
        song->SetClock(CSeq::AudioClock);
        doc->SetModifiedFlag(true);
    }
    InvalidateCurrentRow(false);
    return true;
}

// --- insert, delete, kinds, tracks -------------------------------------------------------------

void CEventView::InsertEvent()
{
    // What is inserted depends on the current row: on an event it is a copy of that event at the
    // same time, on the empty row a copy of the last event at the Now time, and in an empty list a
    // new note at the Now time.
    CTunemillDoc* doc = GetDocument();
    CSeq* song = GetSong();
    if (!doc || !song)
        return;
    const int total = m_cursor.GetTotal();
    const int32_t now = GetNow();
    CEvent event;
    CStream* clip = nullptr;
    int index = 0;
    if (m_currentRow < total) {
        if (!m_cursor.GetAt(m_currentRow, &clip, &index))
            return;
        clip->GetEvent(event, index);
    } else if (total > 0) {
        if (!m_cursor.GetAt(total - 1, &clip, &index))
            return;
        clip->GetEvent(event, index);
        event.SetTime(now);
        // The copy now has another time, so its place in the clip must be found again to keep the
        // clip in time order.
        index = clip->FindTime(now);
    } else {
        if (m_tracks.GetCount() == 0)
            return;
        CTrack* track = m_tracks.GetValueAt(0);
        // Without a clip at the Now time the track's first clip is used, and one is made if the
        // track has none.
        if (!track->FindClipAt(now, &clip) || !clip) {
            if (!doc->EnsureTrackWithStream(track->GetNumber()) || track->GetStreams().GetCount() == 0)
                return;
            clip = track->GetStreams().GetAt(0);
        }
        // 0x90 is the MIDI note-on status with the channel in the low four bits: channel 3 gives
        // 0x93. A track channel of -1 counts as channel 0.
        event.Init(0x90 | std::max(0, track->GetChannel()), now);
        event.SetKey(60);
        event.SetVelocity(100);
        event.SetDuration(song->GetTimebase());
        index = clip->FindTime(now);
    }
    if (!InsertEventUndoable(clip, index, event, this)) {
        Warn(17146);
        return;
    }
    doc->SetModifiedFlag(true);
    m_cursor.RebuildAndSeek(event.GetTime());
    update();
    UpdateVScroll();
}

void CEventView::DeleteCurrentEvent()
{
    CStream* clip = nullptr;
    int index = 0;
    if (m_currentRow >= m_cursor.GetTotal() || !m_cursor.GetAt(m_currentRow, &clip, &index)) {
        Beep();
        return;
    }
    if (!RemoveEventUndoable(clip, index, this))
        return;
    if (GetDocument())
        GetDocument()->SetModifiedFlag(true);
    // The clip and index found above no longer point at this event, so the rows are built again
    // before anything reads them.
    m_cursor.RebuildAndSeek(GetNow());
    // The row number stays, so the next event moves up under it and Delete can be pressed
    // repeatedly. After the last event is deleted, the current row is the empty one.
    m_currentRow = std::min(m_currentRow, m_cursor.GetTotal());
    update();
    UpdateVScroll();
}

void CEventView::SetKindShown(CEvent::Type kind, bool show, bool refresh)
{
    // With refresh off the caller can set several kinds in a row and must then refresh the list
    // itself.
    m_cursor.SetKindShown(kind, show);
    if (refresh) {
        RebuildAfterChange(GetNow());
        update();
        UpdateVScroll();
    }
}

void CEventView::ToggleKind(CEvent::Type kind, bool refresh)
{
    m_cursor.ToggleKind(kind);
    if (refresh) {
        RebuildAfterChange(GetNow());
        // Unlike SetKindShown, a toggle starts the view again at the first row.
        m_topRow = 0;
        update();
        UpdateVScroll();
    }
}

void CEventView::PickTracks()
{
    CSeq* song = GetSong();
    if (!song)
        return;
    // The dialog starts from the tracks now shown and changes this set in place; after a cancel
    // the view keeps its tracks.
    CSet<int> numbers;
    for (int i = 0; i < m_tracks.GetCount(); ++i)
        numbers.Add(m_tracks.GetKeyAt(i));
    CPickTracksDlg dialog(&numbers, this);
    if (dialog.DoModal() != IDOK)
        return;
    std::vector<CTrack*> tracks;
    // A chosen number may have no track or no clip yet, so both are made sure of here. A track
    // that can't be had is left out.
    for (int i = 0; i < numbers.GetCount(); ++i)
        if (CTrack* t = GetDocument()->EnsureTrackWithStream(numbers.GetAt(i)))
            tracks.push_back(t);
    SetTracks(tracks);
}
