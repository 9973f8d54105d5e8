// The track grid's keyboard, mouse and context menu: the cursor and its navigation, selecting
// tracks in the number column, dragging a track by its name to another row, value drags, the
// Shift-click assignment of audio inputs, and the keys that reach the frame's tools.
#include "resources/CommandIds.h"
#include "views/track/TrackView.h"

#include "views/base/CmdUI.h"
#include "views/base/ViewAccelerators.h"
#include "document/TunemillDoc.h"
#include "editing/CmdCutOrDelete.h"
#include "editing/Hints.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/MessageBox.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/CheckButton.h"
#include "ui/ControlPictures.h"
#include "ui/SplitterWndEx.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/timeline/TimeRulerView.h"
#include "views/track/TrackViewFrame.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace {

// Navigate takes these codes, and keyPressEvent translates the Qt arrow, paging, Tab and Backtab
// keys into them.
enum { VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
       VK_RIGHT = 0x27, VK_DOWN = 0x28 };
// Pixels, on either axis, that a pressed name must travel before mouseMoveEvent turns the press
// into a drag.
constexpr int kDragDistance = 3;
// Holding the name still for this long starts the drag as well, through timerEvent.
constexpr int kDragDelayMs = 300;
constexpr int kRepeatMs = 100;

// The context menu of the grid, with the texts of its own menu.
struct SMenuItem {
    int id;
    const char* text;
};
// An id of 0 marks a separator: BuildContextMenu tests the id and never reads the null text.
const SMenuItem kMenu[] = {
    {ID_VIEW_PIANO_ROLL, "&Piano Roll"}, {ID_VIEW_EVENT_LIST, "&Event List"}, {ID_VIEW_STAFF,
     "&Staff"}, {ID_VIEW_AUDIO, "&Audio"}, {ID_VIEW_LYRICS, "&Lyrics"},
    {ID_VIEW_PANEL, "Panel&craft"}, {ID_VIEW_CONSOLE, "&Console"}, {0, nullptr}, {ID_TRACK_INSERT,
     "&Insert Track"}, {ID_TRACK_DELETE, "&Delete Track"},
    {0, nullptr}, {ID_TRACK_MUTE, "&Mute"}, {ID_TRACK_ARCHIVE, "Ar&chive"}, {0, nullptr}, {ID_TRACK_SOLO,
     "S&olo"}, {0, nullptr},
    {ID_TRACK_ARM, "A&rm"}, {0, nullptr}, {ID_TRACK_PROPERTIES, "&Track Properties..."},
};

} // namespace


// Walks up the parent chain because splitters can lie between the grid and its frame. The result
// is null when no ancestor is a frame, so callers have to check it.
CTrackViewFrame* CTrackView::Frame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<CTrackViewFrame*>(w))
            return frame;
    return nullptr;
}

// Counts whole rows only and never returns less than 1, which keeps V - 1 a valid row in the
// clamps and paging below. A pane of 110 pixels with 20-pixel rows gives 5.
int CTrackView::VisibleRows() const
{
    return std::max(1, height() / RowHeight());
}

// A code of -1 leaves that axis alone. Inside a splitter the request goes through SyncScroll;
// otherwise both codes are packed into one value, horizontal in the low byte and vertical above
// it, with 0xFF for an idle axis: hCode -1 and vCode 6 give 0x6FF.
void CTrackView::Scroll(int hCode, int vCode, int pos)
{
    if (auto* splitter = dynamic_cast<CSplitterWndEx*>(parentWidget())) {
        splitter->SyncScroll(this, hCode, vCode, pos, true);
        return;
    }
    OnScroll(static_cast<unsigned>((hCode < 0 ? 0xFF : hCode) | ((vCode < 0 ? 0xFF : vCode) << 8)), pos, true);
}

void CTrackView::Navigate(int key)
{
    CTunemillDoc* doc = GetDocument();
    if (!doc)
        return;
    const int V = VisibleRows();
    const int c = GetCurrentTrack();
    const int v = c - FirstRow;
    // A cursor scrolled out of view is only brought back, about mid-pane, and the key does nothing
    // else. With 10 rows and the cursor on track 40, the new position is 35.
    if (v < 0 || v > V) {
        Scroll(-1, SB_THUMBPOSITION, std::max(0, c - V / 2));
        return;
    }
    const int W = CharWidth();
    const int columnX = Columns[CurrentColumn].Left - Columns[FirstColumn].Left;
    // A jump that scrolled makes its track current directly.
    auto jump = [&](int track) {
        // The old track has to be read before the new one is set, as the hint carries both: new in
        // the upper 16 bits, old in the lower. A jump from 5 to 12 sends 0xC0005.
        const int old = doc->GetCurrentTrack();
        track = std::clamp(track, 0, kTrackCount - 1);
        doc->SetCurrentTrack(track);
        doc->NotifyViews(nullptr, hintCurrentTrack, static_cast<intptr_t>((static_cast<uint32_t>(track) << 16) | old));
        update();
    };
    switch (key) {
    case VK_RIGHT:
        if (CurrentColumn < kTrackColumnCount - 1) {
            // The old cell is invalidated while CurrentColumn still names it.
            update(CursorRect().ToQRect().adjusted(-3, -3, 3, 3));
            ++CurrentColumn;
            // Column positions are in characters, so the right edge is taken relative to the first
            // visible column and compared with the pane width in characters. Left 30 and width 12
            // end at 43, which fits a 400-pixel pane of 8-pixel characters (50).
            const int right = Columns[CurrentColumn].Left + Columns[CurrentColumn].Width + 1 - Columns[FirstColumn].Left;
            if (right > width() / W)
                Scroll(SB_LINEDOWN, -1);
            update();
        }
        break;
    case VK_LEFT:
        if (CurrentColumn > 0) {
            update(CursorRect().ToQRect().adjusted(-3, -3, 3, 3));
            --CurrentColumn;
            if (CurrentColumn < FirstColumn)
                Scroll(SB_LINEUP, -1);
            update();
        }
        break;
    case VK_UP:
        if (c == 0)
            break;
        // Scrolling comes first because the row passed to MoveCursor is counted from the new
        // FirstRow. With FirstRow and cursor both at 5, a scroll to FirstRow 4 makes the row 0.
        if (v == 0)
            Scroll(-1, SB_LINEUP);
        MoveCursor(kKeep, c - 1 - FirstRow);
        break;
    case VK_DOWN:
        if (c >= kTrackCount - 1)
            break;
        // Row V - 1 is the last one wholly visible, so the pane scrolls before the cursor can
        // leave it.
        if (v >= V - 1)
            Scroll(-1, SB_LINEDOWN);
        MoveCursor(kKeep, c + 1 - FirstRow);
        break;
    case VK_PRIOR:
        // Pages only while a full page lies above; otherwise the key acts as Home. With 10 rows,
        // FirstRow 12 and cursor 15, the cursor goes to track 5; with FirstRow 4 it goes to track
        // 0.
        if (FirstRow >= V) {
            Scroll(-1, SB_PAGEUP);
            jump(c - V);
            break;
        }
        [[fallthrough]];
    case VK_HOME:
        if (c == 0)
            break;
        // With FirstRow at 0 the first track is already on screen, and an ordinary cursor move is
        // enough.
        if (FirstRow > 0) {
            Scroll(-1, 6);
            jump(0);
        } else {
            MoveCursor(kKeep, 0);
        }
        break;
    case VK_NEXT:
        // Once the last track is within reach of the pane there is no further page, and the key
        // acts as End.
        if (V + FirstRow < kTrackCount - 1) {
            Scroll(-1, SB_PAGEDOWN);
            jump(std::min(c + V, kTrackCount - 1));
            break;
        }
        [[fallthrough]];
    case VK_END:
        if (c == kTrackCount - 1)
            break;
        // This is the same test as for Page Down, so a Page Down falling through to here always
        // takes the MoveCursor branch.
        if (FirstRow < kTrackCount - 1 - V) {
            Scroll(-1, 7);
            jump(kTrackCount - 1);
        } else {
            MoveCursor(kKeep, kTrackCount - 1 - FirstRow);
        }
        break;
    default:
        break;
    }
    (void)columnX;
}

// Ends every kind of capture without moving a track. Escape, Delete and loss of focus come here,
// and mouseReleaseEvent uses it as its final cleanup after it has carried out a finished track
// drag.
void CTrackView::CancelCapture()
{
    // A timer left running could still fire for a press that is already over.
    if (m_dragTimer) {
        killTimer(m_dragTimer);
        m_dragTimer = 0;
    }
    if (m_repeatTimer) {
        killTimer(m_repeatTimer);
        m_repeatTimer = 0;
    }
    // Has to run before the state is reset, since only state 2 has a drag rectangle to erase.
    if (m_dragState == 2)
        update(m_dragRect.adjusted(-2, -2, 2, 2));
    m_dragState = 0;
    m_selecting = false;
    m_valueDrag = false;
    m_captured = false;
    releaseMouse();
}

// The keys are caught here because QWidget::event would spend Tab on changing the focus before
// keyPressEvent saw it.
bool CTrackView::event(QEvent* e)
{
    // Tab and Shift+Tab move the cursor instead of the focus.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return CView::event(e);
}

// Keys are tried in a fixed order: capture, navigation and edit keys, single-letter tools, the
// views' accelerators, and last the text for OnChar. A key taken by one stage never reaches the
// next, so a plain G or Z cannot begin a cell edit.
void CTrackView::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool keypad = mods & Qt::KeypadModifier;
    // While the mouse is captured every key is swallowed; Delete then cancels the drag and deletes
    // nothing.
    if (m_captured) {
        if (key == Qt::Key_Escape || key == Qt::Key_Delete)
            CancelCapture();
        return;
    }
    CTunemillDoc* doc = GetDocument();
    CTrackViewFrame* frame = Frame();
    // The command runs from the event loop, after this handler has returned. Having the frame as
    // the timer's context drops the call if the frame is destroyed first.
    auto post = [frame](int id) {
        if (frame)
            QTimer::singleShot(0, frame, [frame, id] { frame->OnCmdMsg(id, nullptr); });
    };
    switch (key) {
    case Qt::Key_Left: Navigate(VK_LEFT); return;
    case Qt::Key_Right: Navigate(VK_RIGHT); return;
    case Qt::Key_Up: Navigate(VK_UP); return;
    case Qt::Key_Down: Navigate(VK_DOWN); return;
    case Qt::Key_PageUp: Navigate(VK_PRIOR); return;
    case Qt::Key_PageDown: Navigate(VK_NEXT); return;
    case Qt::Key_Home: Navigate(VK_HOME); return;
    case Qt::Key_End: Navigate(VK_END); return;
    case Qt::Key_Tab: Navigate(shift ? VK_LEFT : VK_RIGHT); return;
    case Qt::Key_Backtab: Navigate(VK_LEFT); return;
    case Qt::Key_Shift:
        // Only the real press counts, not its repeats, so holding Shift over several clicks
        // continues one series in PressSourceWithShift.
        if (!e->isAutoRepeat())
            m_shiftFresh = true;
        return;
    case Qt::Key_Space:
        if (shift)
            ToggleTrackSelection(GetCurrentTrack() - FirstRow, true);
        return;
    case Qt::Key_Insert:
        InsertTrack();
        return;
    case Qt::Key_Delete:
        // Selected events take precedence; tracks are deleted only when the document's selection
        // is empty.
        if (doc && doc->GetSelection() && doc->GetSelection()->HasAnySelection())
            DeleteSelection(doc->GetSelection());
        else
            DeleteTracks();
        return;
    case Qt::Key_F2:
        EditCell(13);
        return;
    case Qt::Key_Equal:
        EditCell(13, shift ? '+' : '=');
        return;
    case Qt::Key_Plus:
        // The keypad sends the sign itself as the code, the same step a value drag makes, while
        // the main keyboard passes it as the first character of an edit.
        if (keypad)
            EditCell('+');
        else
            EditCell(13, '+');
        return;
    case Qt::Key_Minus:
        if (keypad)
            EditCell('-');
        else
            EditCell(13, shift ? '_' : '-');
        return;
    case Qt::Key_Underscore:
        EditCell(13, '_');
        return;
    default:
        break;
    }
    // Shift is not in this mask, so Shift+G does the same as G.
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        CTimeRulerView* ruler = frame ? frame->GetTimeRuler() : nullptr;
        switch (key) {
        case Qt::Key_G:
            if (ruler)
                ruler->CenterOnTime(ruler->GetShownNow());
            return;
        case Qt::Key_U:
            if (ruler)
                ruler->PopZoomHistory();
            if (frame)
                frame->PopVerticalZoom();
            return;
        case Qt::Key_I:
            post(ID_ZOOM_IN_V);
            post(ID_ZOOM_IN_H);
            return;
        case Qt::Key_O:
            post(ID_ZOOM_OUT_V);
            post(ID_ZOOM_OUT_H);
            return;
        case Qt::Key_N:
            post(ID_SNAP_TO_GRID);
            return;
        case Qt::Key_Z:
            // The lasso lasts as long as Z is held. The flag stops repeats from posting the
            // command again and tells keyReleaseEvent that the key, not the button, switched it
            // on.
            if (!m_lassoByKey && !e->isAutoRepeat()) {
                m_lassoByKey = true;
                if (auto* lasso = frame ? dynamic_cast<CCheckButton*>(frame->GetButton(ID_LASSO)) : nullptr)
                    lasso->SetCheck(1);
                post(ID_LASSO);
            }
            return;
        default:
            break;
        }
    }
    // A key of the views' accelerator table is the program's command, never a cell edit's
    // first character.
    if (ViewAcceleratorOfKey(*e)) {
        e->ignore();
        return;
    }
    const QString text = e->text();
    // Both Enter keys are sent as a carriage return whatever text or modifiers they carry, and
    // OnChar opens the cell on it.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        OnChar('\r');
        return;
    }
    if (!text.isEmpty() && !(mods & (Qt::ControlModifier | Qt::AltModifier)))
        OnChar(text[0].unicode());
    else
        CView::keyPressEvent(e);
}

void CTrackView::keyReleaseEvent(QKeyEvent* e)
{
    // Held keys can produce repeated releases; only the final one ends the key's lasso.
    if (e->key() == Qt::Key_Z && !e->isAutoRepeat() && m_lassoByKey) {
        m_lassoByKey = false;
        // With the left button still down only the flag is cleared, and neither the check mark nor
        // the command is touched here.
        if (!m_buttonDown) {
            if (CTrackViewFrame* frame = Frame()) {
                if (auto* lasso = dynamic_cast<CCheckButton*>(frame->GetButton(ID_LASSO)))
                    lasso->SetCheck(0);
                QTimer::singleShot(0, frame, [frame] { frame->OnCmdMsg(ID_LASSO, nullptr); });
            }
        }
        return;
    }
    CView::keyReleaseEvent(e);
}

void CTrackView::OnChar(int ch)
{
    if (m_captured)
        return;
    switch (ch) {
    // Most of these already have their action by key code in keyPressEvent; dropping the
    // characters here keeps them from also starting an edit.
    case 8: case 9: case 27: case ' ': case '+': case '-': case '=': case '_':
        return;
    case '\r': case '\n':
        EditCell(13);
        return;
    // Passed as codes of their own, the same ones a value drag sends for its larger steps.
    case '[': case ']':
        EditCell(ch);
        return;
    case ',':
        ToggleTrackSelection(GetCurrentTrack() - FirstRow, true);
        return;
    default: {
        const int kind = Columns[std::clamp(CurrentColumn, 0, kTrackColumnCount - 1)].Kind;
        // Number and toggle columns hold no typed text, and control characters cannot begin an
        // edit.
        if (kind == ColNumber || IsToggleColumn(kind) || ch < ' ')
            return;
        EditCell(13, ch);
        return;
    }
    }
}

// Gives the clicked track the next audio input in turn, so Shift-clicking down the column numbers
// the tracks. With two inputs, a fresh Shift and three clicks on tracks without one assign 1, 2
// and 1 again.
void CTrackView::PressSourceWithShift()
{
    CSeq* song = Song();
    CTunemillDoc* doc = GetDocument();
    const int inputs = ViewTransport(doc).GetAudioInputCount();
    if (!song || !doc || IsTransportBusy() || inputs <= 0)
        return;
    CTrack* current = song->GetTrack(GetCurrentTrack());
    // Read before the clearing below. A fresh Shift-click on a track that had an input therefore
    // clears all of them and assigns none, and a later click on an assigned track leaves it as it
    // is.
    const bool hadInput = current && current->GetAudioInput() >= 0;
    if (m_shiftFresh) {
        // A fresh Shift restarts the assignment at the first input, clearing every track's.
        m_shiftFresh = false;
        m_nextSourceInput = 1;
        const auto& tracks = song->GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i)
            tracks.GetValueAt(i)->SetAudioInput(-1);
        doc->NotifyViews(nullptr, hintTracksChanged, -1);
        // Only the horizontal extent of this cell is used; the strip is repainted over the pane's
        // full height.
        const CRect r = GetCellRect(ColSource, FirstRow);
        repaint(QRect(r.left, 0, r.Width(), height()));
    }
    if (hadInput)
        return;
    bool created = false;
    // The clicked row may have no track yet; when one was created, the whole row needs redrawing,
    // not just this cell.
    if (!EnsureCurrentTrack(&created))
        return;
    if (created)
        RedrawTrackEverywhere(GetCurrentTrack());
    SetSourceOfCurrent(m_nextSourceInput);
    // Counts from 1 and wraps: with four inputs, 3 is followed by 4 and 4 by 1.
    m_nextSourceInput = m_nextSourceInput >= inputs ? 1 : m_nextSourceInput + 1;
    update();
}

// Splits the pane into the number column, which selects tracks, the cells, which act by column
// kind, and the space right of the last column, which is ignored. The mode flags set here decide
// what mouseMoveEvent and mouseReleaseEvent do.
void CTrackView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        CView::mousePressEvent(e);
        return;
    }
    // Set ahead of the early returns, because keyReleaseEvent needs to know about the button
    // wherever it went down.
    m_buttonDown = true;
    const QPoint pt = e->position().toPoint();
    const int R = RowHeight(), W = CharWidth();
    const int row = pt.y() / R;
    const int track = FirstRow + row;
    if (pt.y() < 0 || track >= kTrackCount)
        return;
    CTunemillDoc* doc = GetDocument();
    CTrkEvtSelection* selection = doc ? doc->GetSelection() : nullptr;
    if (!doc || !selection)
        return;
    const int x = pt.x() / W;
    // The number column can be hit only while it is not scrolled away; x is in characters, like
    // the column positions.
    if (FirstColumn == 0 && x < Columns[1].Left) {
        m_captured = true;
        m_selecting = true;
        const Qt::KeyboardModifiers mods = e->modifiers();
        if (mods & Qt::ControlModifier) {
            ToggleTrackSelection(row, true);
        } else if (mods & Qt::ShiftModifier) {
            SelectTrack(track, true);
        } else {
            // Worked out before SelectNone wipes the answer. A plain click on the only selected
            // track deselects it; on another track it leaves just that one selected.
            const bool onlyThis = IsTrackSelected(track) && [&] {
                const auto& tracks = Song()->GetTracks();
                for (int i = 0; i < tracks.GetCount(); ++i)
                    if (tracks.GetKeyAt(i) != track && IsTrackSelected(tracks.GetKeyAt(i)))
                        return false;
                return true;
            }();
            // SelectNone drops the time range too, so it is saved and selected again. Equal ends
            // mean there was no range to restore.
            const int32_t from = selection->GetFrom(), thru = selection->GetThru();
            selection->SelectNone();
            InvalidateNumberColumn();
            if (from != thru)
                selection->SelectTimeRange(from, thru);
            if (!onlyThis)
                SelectTrack(track, true);
        }
        if (CSelectionHolder* holder = doc->GetSelectionHolder())
            holder->NotifyChanged(this);
        MoveCursor(kKeep, row);
        // The sweep in mouseMoveEvent extends the selection from this track.
        m_selectAnchor = track;
        return;
    }
    const int last = Columns[kTrackColumnCount - 1].Left + Columns[kTrackColumnCount - 1].Width + 1 - Columns[FirstColumn].Left;
    if (x >= last)
        return;
    // Has to come first: the code below reads the clicked cell from CurrentColumn and
    // GetCurrentTrack.
    MoveCursor(x, row);
    const int kind = Columns[CurrentColumn].Kind;
    CSeq* song = Song();
    switch (kind) {
    case ColName:
        if (ViewTransport(GetDocument()).IsRunning())
            return;
        // State 1 is a press that may still be a plain click, 2 a running drag and 0 none.
        // Distance or the timer takes it from 1 to 2, so a quick click never moves a track.
        m_dragState = 1;
        m_dragTrack = GetCurrentTrack();
        m_dragTimer = startTimer(kDragDelayMs);
        m_captured = true;
        setFocus();
        m_dragRect = QRect(0, (m_dragTrack - FirstRow) * R, width(), R);
        // Offset of the press within the row; while the rectangle has not moved, adding it back
        // gives the press position.
        m_grab = pt - m_dragRect.topLeft();
        return;
    case ColMute:
    case ColSolo:
    case ColRecord:
        if (song && song->GetTrack(GetCurrentTrack()))
            EditCell(13);
        return;
    case ColSource:
        if (e->modifiers() & Qt::ShiftModifier) {
            PressSourceWithShift();
            return;
        }
        [[fallthrough]];
    default:
        m_valueDrag = true;
        // -1 means no reference height yet; the first move only records one and changes no value.
        m_spinLastY = -1;
        m_captured = true;
        return;
    }
}

void CTrackView::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (!m_captured) {
        const int kind = Columns[ColumnAtX(pt.x() / CharWidth())].Kind;
        if (kind == ColName)
            setCursor(LoadGroupCursor("SPINCTRL_DRAG"));
        else
            unsetCursor();
        return;
    }
    const int R = RowHeight();
    // Kept so that timerEvent can replay this move while the pointer rests outside the pane.
    m_lastMove = pt;
    m_lastButtons = e->buttons();
    // Outside the pane the move repeats, so that the rows keep scrolling while the pointer rests.
    const bool outside = (m_selecting || m_dragState == 2) && (pt.y() < 0 || pt.y() >= height());
    if (outside && !m_repeatTimer)
        m_repeatTimer = startTimer(kRepeatMs);
    else if (!outside && m_repeatTimer) {
        killTimer(m_repeatTimer);
        m_repeatTimer = 0;
    }
    if (m_selecting) {
        int row = pt.y() / R;
        bool scrolled = false;
        if (pt.y() < 0) {
            Scroll(-1, SB_LINEUP);
            row = 0;
            scrolled = true;
        } else if (pt.y() >= height()) {
            Scroll(-1, SB_LINEDOWN);
            row = VisibleRows() - 1;
            scrolled = true;
        }
        // Uses FirstRow as it stands after the scroll, so the row just uncovered is included.
        const int track = std::clamp(FirstRow + row, 0, kTrackCount - 1);
        bool changed = false;
        // Visits every track after the anchor up to and including the current one, so a fast move
        // skips none: from 3 to 6 it takes 4, 5 and 6, from 3 to 1 it takes 2 and 1. Sweeping back
        // deselects nothing.
        const int step = track > m_selectAnchor ? 1 : -1;
        for (int t = m_selectAnchor + step; track != m_selectAnchor && t != track + step; t += step) {
            if (Song() && Song()->GetTrack(t) && !IsTrackSelected(t)) {
                SelectTrack(t, true);
                changed = true;
            }
        }
        if (changed && GetDocument()->GetSelectionHolder())
            GetDocument()->GetSelectionHolder()->NotifyChanged(this);
        m_selectAnchor = track;
        if (scrolled) {
            // Painted at once, not queued, so that the grid and the clips pane stay level during
            // repeated scrolling.
            repaint();
            if (m_clips)
                m_clips->repaint();
        }
        return;
    }
    if (m_dragState == 1) {
        // The press position. A press at y 100 becomes a drag at 97 or 103, and the block below
        // handles the same event.
        const QPoint grabbed = m_dragRect.topLeft() + m_grab;
        if (std::abs(pt.x() - grabbed.x()) >= kDragDistance || std::abs(pt.y() - grabbed.y()) >= kDragDistance) {
            m_dragState = 2;
            update(m_dragRect.adjusted(-2, -2, 2, 2));
        }
    }
    if (m_dragState == 2) {
        // Both the place the rectangle leaves and the one it reaches are invalidated, with a
        // margin of 2 pixels.
        update(m_dragRect.adjusted(-2, -2, 2, 2));
        if (pt.y() < 0 && FirstRow > 0)
            Scroll(-1, SB_LINEUP);
        else if (pt.y() >= height())
            Scroll(-1, SB_LINEDOWN);
        // Whole rows at a time, never above the pane's top.
        const int maxRow = std::min(VisibleRows() - 1, kTrackCount - 1 - FirstRow);
        // With 20-pixel rows, y 73 gives row 3 and a top of 60. The inner max keeps the upper
        // bound from falling below the lower one, which std::clamp does not allow.
        const int row = std::clamp(pt.y() < 0 ? 0 : pt.y() / R, 0, std::max(0, maxRow));
        m_dragRect.moveTop(row * R);
        update(m_dragRect.adjusted(-2, -2, 2, 2));
        return;
    }
    if (m_valueDrag) {
        if (m_spinLastY < 0) {
            m_spinLastY = pt.y();
            return;
        }
        // Holding the right button as well switches to the larger steps.
        const bool big = e->buttons() & Qt::RightButton;
        // Moving up raises the value. The reference is set one pixel back and the pointer is put
        // on it, so the move event this causes compares equal and is ignored: from 100 to 98 sends
        // one '+', then both rest at 99.
        if (pt.y() < m_spinLastY) {
            EditCell(big ? ']' : '+');
            m_spinLastY = pt.y() + 1;
        } else if (pt.y() > m_spinLastY) {
            EditCell(big ? '[' : '-');
            m_spinLastY = pt.y() - 1;
        } else {
            return;
        }
        // Back to the cell, so that every move is one step.
        const CRect cell = GetCellRect(Columns[CurrentColumn].Kind, GetCurrentTrack());
        QCursor::setPos(mapToGlobal(QPoint(cell.right - 1, m_spinLastY)));
    }
}

void CTrackView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        CView::mouseReleaseEvent(e);
        return;
    }
    m_buttonDown = false;
    if (!m_captured)
        return;
    const int R = RowHeight();
    const QPoint pt = e->position().toPoint();
    if (m_selecting) {
        m_selecting = false;
        // A repeat timer still running is left to timerEvent, which stops it once nothing is
        // captured.
        m_captured = false;
        MoveCursor(kKeep, std::clamp(pt.y() / R, 0, VisibleRows() - 1));
        return;
    }
    if (m_dragState == 2) {
        update(m_dragRect.adjusted(-2, -2, 2, 2));
        m_dragState = 0;
        // Rounds from the middle of the rectangle: top 60, 20-pixel rows and FirstRow 4 give row
        // 3, track 7.
        const int target = std::clamp((m_dragRect.top() + R / 2) / R + FirstRow, 0, kTrackCount - 1);
        if (target != m_dragTrack && m_dragTrack >= 0) {
            // The cursor follows the track to its new row, and the column is put back whatever the
            // two calls did to it.
            const int column = CurrentColumn;
            MoveTrack(m_dragTrack, target);
            MoveCursor(kKeep, target - FirstRow);
            CurrentColumn = column;
            m_dragTrack = -1;
        }
    }
    // Value drags end here, and so does a name press that never became a drag, which moves
    // nothing.
    CancelCapture();
}

// Qt sends this in place of the second press, so the first click has already moved the cursor and
// CurrentColumn names the clicked cell.
void CTrackView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pt = e->position().toPoint();
    const int row = pt.y() / RowHeight();
    if (pt.y() < 0 || FirstRow + row >= kTrackCount) {
        MessageBeep();
        return;
    }
    CTunemillDoc* doc = GetDocument();
    CTrkEvtSelection* selection = doc ? doc->GetSelection() : nullptr;
    if (!selection)
        return;
    const int x = pt.x() / CharWidth();
    if (FirstColumn == 0 && x < Columns[1].Left) {
        update();
        if (m_clips)
            m_clips->update();
        // Successive double-clicks on the number column alternate between selecting everything and
        // nothing.
        if (m_allSelected)
            selection->SelectNone();
        else
            selection->SelectAll();
        update();
        m_allSelected = !m_allSelected;
        if (CSelectionHolder* holder = doc->GetSelectionHolder())
            holder->NotifyChanged(this);
        return;
    }
    // Two quick Shift-clicks arrive as a double-click; treating the second as a press keeps it in
    // the input series.
    if (Columns[CurrentColumn].Kind == ColSource && (e->modifiers() & Qt::ShiftModifier)) {
        mousePressEvent(e);
        return;
    }
    EditCell(13);
}

void CTrackView::focusOutEvent(QFocusEvent* e)
{
    // Losing the focus (another window, a dialog) ends a drag as a cancel would.
    if (m_captured)
        CancelCapture();
    CView::focusOutEvent(e);
}

void CTrackView::timerEvent(QTimerEvent* e)
{
    if (e->timerId() == m_repeatTimer) {
        if (!m_captured) {
            killTimer(m_repeatTimer);
            m_repeatTimer = 0;
            return;
        }
        // Replays the last move at the same point, so mouseMoveEvent scrolls one more step on each
        // tick.
        QMouseEvent move(QEvent::MouseMove, QPointF(m_lastMove), QPointF(mapToGlobal(m_lastMove)), Qt::NoButton,
                         m_lastButtons, Qt::NoModifier);
        mouseMoveEvent(&move);
        return;
    }
    if (e->timerId() == m_dragTimer) {
        killTimer(m_dragTimer);
        m_dragTimer = 0;
        // The timer fires once. If the pointer's travel has already started the drag, there is
        // nothing left to do.
        if (m_dragState == 1) {
            m_dragState = 2;
            update(m_dragRect.adjusted(-2, -2, 2, 2));
        }
        return;
    }
    CView::timerEvent(e);
}

void CTrackView::contextMenuEvent(QContextMenuEvent* e)
{
    if (!hasFocus() || m_captured)
        return;
    QPoint at;
    // The keyboard opens the menu beside the cursor cell. A click first moves the cursor there,
    // keeping the row when it lies below the last track.
    if (e->reason() == QContextMenuEvent::Keyboard) {
        const CRect r = CursorRect();
        at = QPoint(r.right, (r.top + r.bottom) / 2);
    } else {
        at = e->pos();
        const int row = at.y() / RowHeight();
        MoveCursor(at.x() / CharWidth(), FirstRow + row < kTrackCount ? row : kKeep);
    }
    // Built after the cursor has moved, because the commands are probed for their state now. The
    // pointer frees the menu on closing, which its parent would do only when the view is
    // destroyed.
    std::unique_ptr<QMenu> menu(BuildContextMenu());
    menu->exec(mapToGlobal(at));
}

// The caller owns the returned menu.
QMenu* CTrackView::BuildContextMenu()
{
    auto* menu = new QMenu(this);
    IViewHost* app = IViewHost::GetInstalled();
    for (const SMenuItem& item : kMenu) {
        if (!item.id) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setData(item.id);
        const int id = item.id;
        CCmdUI probe(id);
        // With a probe, OnGridCommand only reports the command's state; with null it runs it. What
        // the grid does not claim is offered to the host, and an item nobody handles is disabled.
        const bool own = OnGridCommand(id, &probe);
        if (!own && !(app && app->RouteCommand(id, &probe)))
            probe.Enable(false);
        action->setEnabled(probe.IsEnabled());
        QObject::connect(action, &QAction::triggered, this, [this, id, own] {
            if (own)
                OnGridCommand(id, nullptr);
            else if (IViewHost* a = IViewHost::GetInstalled())
                a->RunCommand(id);
        });
    }
    return menu;
}
