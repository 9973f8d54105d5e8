// The audio view's input: the mouse dispatch from its children, keys, the status text, the
// view's commands from its buttons, faders, toolbar and keys, and the clip name edited in place.
#include "views/audio/AudioView.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/Set.h"
#include "QRVUtil/StringDictDict.h"
#include "audio/AudEvent.h"
#include "audio/AutomationTrack.h"
#include "document/TunemillDoc.h"
#include "editing/FindAudioEvents.h"
#include "editing/CmdAudSplit.h"
#include "editing/CmdCutOrDelete.h"
#include "editing/EnsureTrack.h"
#include "editing/ModifyEvent.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/MessageBox.h"
#include "props/PropText.h"
#include "props/PropTime.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"
#include "ui/ActiveSong.h"
#include "ui/CellPropEditCtrl.h"
#include "ui/ChkBit.h"
#include "ui/PickTracksDlg.h"
#include "ui/ValueControl.h"
#include "ui/ZoomFader.h"
#include "ui/ZoomedFader.h"
#include "views/audio/AudioEventPropsDlg.h"
#include "views/audio/AudioLabelWnd.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioRulerWnd.h"
#include "views/audio/AudioTool.h"
#include "views/audio/AudioToolLine.h"
#include "views/audio/AudioViewFrame.h"
#include "views/audio/ClipEnvelope.h"
#include "views/base/CmdUI.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimerEvent>

#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

namespace {

bool ShiftHeld()
{
    // Button and menu commands carry no modifier keys, so Shift is read from the application as
    // the command runs.
    return QApplication::keyboardModifiers() & Qt::ShiftModifier;
}

} // namespace

// --- status text --------------------------------------------------------------------------------

QString CAudioView::FormatTime(int64_t sample) const
{
    // Without a song there is no tempo map to convert with, so the plain sample number stands in
    // for the other formats too.
    CSeq* song = GetSong();
    if (m_timeFormat == kFormatSamples || !song)
        return QString::number(static_cast<long long>(sample));
    // Both musical and SMPTE text go through whole ticks, so samples that fall within one tick
    // read the same.
    const int32_t ticks = song->SamplesToTicks(sample);
    if (m_timeFormat == kFormatSmpte)
        return QString::fromStdString(song->GetTempoMap()->FormatSmpte(ticks));
    CPropTime time(ticks, 0, 2147483647);
    std::string text;
    time.Format(text, song);
    return QString::fromStdString(text);
}

QString CAudioView::StatusText(int x, int y) const
{
    // Cases are tried in order: a drawing line tool writes its own text, places outside the pane
    // show a fixed zero, an envelope drag shows its value, and otherwise the height within the
    // waveform is given in the ruler's unit. Percent stands in when there are no labels.
    const int unit = m_labels ? m_labels->GetUnit() : CAudioLabelWnd::kPercent;
    const char* suffix = unit == CAudioLabelWnd::kDecibels ? "dB" : unit == CAudioLabelWnd::kPercent ? "%" : "";
    // The line tool's level against its row while it draws.
    if (m_tool && m_tool->IsCaptured() && m_toolKind == kToolLine)
        return static_cast<const CAudioToolLine*>(m_tool.get())->StatusText(x, y);
    if (m_mouseSource != kSourcePane)
        return QString::asprintf("Y = %ld%s", 0L, suffix);
    // The inner clamp handles a pixel left of the song's start, the outer one a snap that lands
    // below zero.
    const int64_t sample = std::max<int64_t>(SnapSamples(std::max<int64_t>(m_h.ToValue(x), 0), 0), 0);
    const QString time = FormatTime(sample);
    if (m_envDrag != kEnvelopeNone)
        return QString::asprintf("X = %s, Y = %s", time.toUtf8().constData(), EnvelopeStatusText(x, y).toUtf8().constData());
    const int64_t v = m_v.ToValue(y);
    // Turns the height into a signed distance from the middle of a 0x8000 high band. The double
    // remainder keeps negative values in range: v = -1 gives 0x7FFF. The top, v = 0, gives 0x4000;
    // the middle, v = 0x4000, gives 0; v = 0x6000 gives -0x2000.
    const int64_t f = 0x4000 - (((v % 0x8000) + 0x8000) % 0x8000);
    // The integer division sets steps of one hundredth: 0x4000 gives 100 and so 1.0, -0x2000 gives
    // -50 and so -0.5.
    const double level = static_cast<double>((200 * f) / 0x8000) / 100.0;
    const double magnitude = std::fabs(level);
    switch (unit) {
    case CAudioLabelWnd::kDecibels:
        // Half level reads 6 * log2(0.5) = -6.0 dB. On the zero line the logarithm has no finite
        // value, so Y is left out there.
        if (magnitude > 0.001)
            return QString::asprintf("X = %s, Y = %.1f dB", time.toUtf8().constData(), 6.0 * std::log2(magnitude));
        return QString::asprintf("X = %s", time.toUtf8().constData());
    case CAudioLabelWnd::kPercent:
        return QString::asprintf("X = %s, Y = %ld", time.toUtf8().constData(), static_cast<long>(magnitude * 100)) +
               " %";
    default: {
        // Full level equals the top of the label scale: with 32768, a level of 0.5 reads 16384. A
        // negative scale counts as zero.
        const double max = m_labels ? m_labels->GetScaleMax() : 32768.0;
        return QString::asprintf("X = %s, Y = %ld", time.toUtf8().constData(),
                                 static_cast<long>(magnitude * std::max(0.0, max)));
    }
    }
}

void CAudioView::ShowStatus(const QString& text)
{
    // The text is kept even when the view has no frame to show it.
    m_status = text;
    if (m_frame)
        m_frame->ShowStatusText(text);
}

// --- mouse --------------------------------------------------------------------------------------

void CAudioView::OnLButtonDown(unsigned flags, int x, int y)
{
    // While a rebuild is due, the press is dropped before it can reach the hit test or the tool.
    if (m_needRebuild)
        return;
    // Noted before the right button is looked at, so OnRButtonDown and the key handlers know the
    // left button is down even when this press starts nothing.
    m_press = QPoint(x, y);
    m_leftDown = true;
    if (QApplication::mouseButtons() & Qt::RightButton)
        return;
    m_hit = SAudioHit();
    // The line tool skips this block, so it can draw across envelopes and clip names without
    // picking them up.
    if (m_mouseSource != kSourceLabel && m_toolKind != kToolLine && m_mouseSource == kSourcePane) {
        HitTestClip(x, y);
        // Envelopes are tried before the name. The drag works on m_envHit, a copy, because m_hit
        // is cleared and filled again by other mouse handling.
        if (m_hit.envelope != kEnvelopeNone) {
            // A segment drag remembers its offsets now; a node's Shift rule waits for the first move.
            m_envHit = m_hit;
            m_envDrag = m_hit.envelope;
            m_envStarted = false;
            m_timeOnly = m_valueOnly = false;
            if (m_envDrag == kEnvelopeSegment)
                StartSegmentDrag(x, y);
            else
                m_envDecisionPending = true;
            // The grab keeps the moves and the release coming to the pane when the pointer leaves
            // it.
            if (m_pane)
                m_pane->grabMouse();
            return;
        }
        if (m_hit.onName) {
            EditClipName();
            return;
        }
    }
    // The current tool takes the press.
    if (m_tool)
        m_tool->OnLButtonDown(x, y, flags);
}

void CAudioView::OnLButtonUp(unsigned flags, int x, int y)
{
    if (m_needRebuild)
        return;
    m_leftDown = false;
    // The release goes to whoever took the press: a ruler drag first, then an envelope drag, then
    // the tool.
    if (m_rulerDrag != kRulerIdle) {
        OnRulerLButtonUp(x, y, flags);
        return;
    }
    if (m_envDrag != kEnvelopeNone)
        EndEnvelopeDrag(x, y);
    else if (m_tool)
        m_tool->OnLButtonUp(x, y, flags);
    // A Z released while the button was down left the lasso on until now.
    if (m_lassoActive && !m_lassoKeyHeld && m_lassoByKey) {
        // m_lassoByKey limits this to a lasso that Z turned on; one set with its button stays on.
        m_lassoByKey = false;
        if (QWidget* b = GetControl(ID_LASSO))
            static_cast<CChkBit*>(b)->SetCheck(0);
        // This toggles: the lasso is active here, so the call ends it and goes back to the saved
        // tool. It runs after the tool has had its release, so the lasso drag is finished with the
        // lasso still on.
        OnCommand(ID_LASSO, CChkBit::kClicked, nullptr);
    }
}

void CAudioView::OnLButtonDblClk(unsigned, int x, int y)
{
    // A drag already under way, or a mouse grab by another widget, makes the double click count
    // for nothing.
    if (m_needRebuild || QWidget::mouseGrabber() || m_envDrag != kEnvelopeNone)
        return;
    m_hit = SAudioHit();
    if (m_mouseSource != kSourcePane || !HitTestClip(x, y))
        return;
    if (m_hit.envelope == kEnvelopeNode) {
        m_envHit = m_hit;
        ResetNode();
    } else if (m_hit.envelope == kEnvelopeSegment) {
        // A node where the segment was clicked, its own undo step, then dragged until the release.
        m_envHit = m_hit;
        // Adding the node changes the envelope, so the clip is hit again to find the new node.
        // Unless that hit is a node, no drag begins.
        if (!AddNodeAt(x, y) || !HitTestClip(x, y) || m_hit.envelope != kEnvelopeNode)
            return;
        m_envHit = m_hit;
        // Qt sends a double click in place of the second press, so OnLButtonDown does not run for
        // it. The state of a node drag is set up here as it would be there.
        m_envDrag = kEnvelopeNode;
        m_envStarted = false;
        m_envDecisionPending = true;
        m_press = QPoint(x, y);
        m_leftDown = true;
        if (m_pane)
            m_pane->grabMouse();
    }
}

void CAudioView::OnRButtonDown(unsigned flags, int x, int y)
{
    if (m_needRebuild)
        return;
    // During a lasso drag the right button turns the lasso's axes; any other drag ignores it.
    if (m_leftDown) {
        // The left button is added to the flags so that the tool sees the drag as still going on.
        if (m_lassoActive && m_tool)
            m_tool->OnRButtonDown(x, y, flags | MK_LBUTTON);
        return;
    }
    m_hit = SAudioHit();
    if (m_mouseSource != kSourcePane)
        return;
    HitTestClip(x, y);
    if (m_hit.envelope != kEnvelopeNone) {
        // The Add Node command takes its position from m_press, so the point has to be stored
        // before the menu opens.
        m_press = QPoint(x, y);
        ShowEnvelopeMenu(m_press);
        return;
    }
    // Shift with the right button on a clip goes straight to its properties, without the menu.
    if ((flags & MK_SHIFT) && m_hit.inside && m_hit.clip.event) {
        ShowAudioEventProperties();
        return;
    }
    // The stored x is the snapped one, while the menu opens at the pointer itself. With snapping
    // to a grid line at pixel 100, a click at 103 stores 100.
    m_press = QPoint(m_h.ToPixel(SnapSamples(m_h.ToValue(x), 0)), y);
    ShowClipMenu(x, y);
}

void CAudioView::OnPaneMouseMove(unsigned flags, int x, int y)
{
    if (m_needRebuild)
        return;
    // Moves are handed out in a fixed order: ruler drag, envelope drag, a tool that has captured
    // the mouse, and then plain hovering, which just sets the hit and the cursor. A drag returns
    // early so that hovering cannot replace its cursor.
    m_autoRepeat.Track(QPoint(x, y));
    m_lastMoveSource = m_mouseSource;
    if (m_rulerDrag != kRulerIdle) {
        OnRulerMouseMove(x, y, flags);
        m_lastMouse = QPoint(x, y);
        return;
    }
    if (m_envDrag != kEnvelopeNone) {
        OnEnvelopeMouseMove(flags, x, y);
        // Asked again because handling the move can end the drag; the move is then treated as the
        // tool's or as hovering.
        if (m_envDrag != kEnvelopeNone) {
            ShowStatus(StatusText(x, y));
            // The first node gets the up and down cursor like a segment. Other nodes get the
            // four-way one unless the drag is limited to time or to value.
            if (m_pane)
                m_pane->setCursor(m_envDrag == kEnvelopeSegment || m_valueOnly || m_envHit.node == 0
                                      ? m_cursors[kCursorUpDown]
                                  : m_timeOnly ? m_cursors[kCursorLeftRight]
                                               : m_cursors[kCursorFourWay]);
            m_lastMouse = QPoint(x, y);
            return;
        }
    }
    ShowStatus(StatusText(x, y));
    if (m_tool && m_tool->IsCaptured()) {
        m_tool->OnMouseMove(x, y, flags);
        m_lastMouse = QPoint(x, y);
        return;
    }
    // The last hit is kept while a widget holds the mouse.
    if (!QWidget::mouseGrabber())
        m_hit = SAudioHit();
    QWidget* target = m_mouseSource == kSourceRuler ? static_cast<QWidget*>(m_ruler)
                      : m_mouseSource == kSourceLabel ? static_cast<QWidget*>(m_labels)
                                                      : static_cast<QWidget*>(m_pane);
    // HitTestClip fills m_hit as it answers. The tests before it keep it from running for the
    // ruler, the labels or the line tool, so the cursor choice below reads m_hit only when paneHit
    // is true.
    const bool paneHit = m_mouseSource == kSourcePane && m_toolKind != kToolLine && HitTestClip(x, y);
    if (target) {
        // The order matches the press: node, segment, name. On the ruler the marker cursors apply
        // to the strip above MS; m_ruler needs no null check there, since it is the target and has
        // passed the test above.
        if (paneHit && m_hit.envelope == kEnvelopeNode)
            target->setCursor(m_hit.node == 0 ? m_cursors[kCursorUpDown] : m_cursors[kCursorFourWay]);
        else if (paneHit && m_hit.envelope == kEnvelopeSegment)
            target->setCursor(m_cursors[kCursorUpDown]);
        else if (paneHit && m_hit.onName)
            target->setCursor(Qt::IBeamCursor);
        else if (m_mouseSource == kSourceRuler && y < AudioViewMetrics().MS)
            target->setCursor(m_ruler->MarkerAt(x, y) >= 0 ? m_cursors[kCursorMarkerMove] : m_cursors[kCursorTabletop]);
        else if (m_tool && m_mouseSource == kSourcePane)
            m_tool->UpdateCursor();
        else
            target->setCursor(Qt::ArrowCursor);
    }
    m_lastMouse = QPoint(x, y);
}

void CAudioView::OnCancelMode()
{
    // An envelope drag is cancelled alone; the tool and the ruler are not touched.
    if (m_envDrag != kEnvelopeNone) {
        CancelEnvelopeDrag();
        setFocus();
        return;
    }
    if (m_tool)
        m_tool->Cancel();
    // A ruler drag also forgets its marker and end, so that the next drag starts with neither.
    if (m_rulerDrag != kRulerIdle) {
        EndRulerDrag();
        m_rulerMarker = -1;
        m_rulerEnd = 0;
        if (m_ruler)
            m_ruler->setCursor(m_cursors[kCursorTabletop]);
    }
    // Catches a grab that is still held after the tool and the ruler have ended theirs. The focus
    // then returns to the view so that its keys work again.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    setFocus();
}

// --- keys ---------------------------------------------------------------------------------------

bool CAudioView::HandleKeyDown(int key, Qt::KeyboardModifiers mods, bool autoRepeat)
{
    // The tool first: Delete ends its drag rather than deleting the selection.
    if (m_tool && m_tool->OnKey(key, true, autoRepeat ? 1 : 0, (mods & Qt::ShiftModifier) ? MK_SHIFT : 0u))
        return true;
    // Any mouse grab counts here, not just one by this view's own drags.
    const bool captured = QWidget::mouseGrabber() != nullptr;
    switch (key) {
    case Qt::Key_Escape:
        OnCancelMode();
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Scrolling would shift the contents under a drag, so these keys just beep until the mouse
        // is let go.
        if (captured) {
            MessageBeep();
            return true;
        }
        // Home and End go to the top and bottom of the rows, not to the ends of the song; just
        // Left and Right scroll in time.
        switch (key) {
        case Qt::Key_PageUp: OnVScroll(kScrollPageUp, 0); break;
        case Qt::Key_PageDown: OnVScroll(kScrollPageDown, 0); break;
        case Qt::Key_End: OnVScroll(kScrollBottom, 0); break;
        case Qt::Key_Home: OnVScroll(kScrollTop, 0); break;
        case Qt::Key_Up: OnVScroll(kScrollLineUp, 0); break;
        case Qt::Key_Down: OnVScroll(kScrollLineDown, 0); break;
        case Qt::Key_Left: OnHScroll(kScrollLineUp, 0); break;
        default: OnHScroll(kScrollLineDown, 0); break;
        }
        return true;
    case Qt::Key_Delete:
        // An envelope drag is held by the view and not by the tool, so the tool's turn above does
        // not end it.
        if (m_envDrag != kEnvelopeNone) {
            CancelEnvelopeDrag();
            return true;
        }
        if (CTunemillDoc* doc = GetDocument())
            DeleteSelection(doc->GetSelection());
        return true;
    case Qt::Key_G:
        // Now can be negative when it is not set; the view then centres on the song's start.
        CentreHorizontal(std::max<int64_t>(m_now, 0), true);
        return true;
    case Qt::Key_I:
        // Posted, so the zoom runs after this key has been dealt with. The code must be kPressed,
        // since OnCommand ignores other codes for the zoom buttons.
        PostCommand(this, ID_ZOOM_IN_V, CChkBit::kPressed, nullptr);
        PostCommand(this, ID_ZOOM_IN_H, CChkBit::kPressed, nullptr);
        return true;
    case Qt::Key_O:
        PostCommand(this, ID_ZOOM_OUT_V, CChkBit::kPressed, nullptr);
        PostCommand(this, ID_ZOOM_OUT_H, CChkBit::kPressed, nullptr);
        return true;
    case Qt::Key_U:
        PopZoomHistory();
        return true;
    case Qt::Key_Z:
        // Holding Z sends repeats, and without these tests the toggle would flip with each one.
        // m_lassoByKey is set just when Z itself turns the lasso on, so releasing Z leaves alone a
        // lasso that was on before.
        if (!m_lassoKeyHeld && !autoRepeat) {
            m_lassoKeyHeld = true;
            if (!m_lassoActive) {
                m_lassoByKey = true;
                if (QWidget* b = GetControl(ID_LASSO))
                    static_cast<CChkBit*>(b)->SetCheck(1);
                PostCommand(this, ID_LASSO, CChkBit::kClicked, nullptr);
            }
        }
        return true;
    default:
        return false;
    }
}

bool CAudioView::HandleKeyUp(int key, bool autoRepeat)
{
    if (m_tool && m_tool->OnKey(key, false, autoRepeat ? 1 : 0, 0))
        return true;
    // A release counts only after a press seen here; otherwise it goes on to the base class.
    if (key != Qt::Key_Z || autoRepeat || !m_lassoKeyHeld)
        return false;
    // Cleared even if the lasso stays on for now, since OnLButtonUp looks for an active lasso
    // whose key is up.
    m_lassoKeyHeld = false;
    // With the button down the lasso stays on until the click ends.
    if (!m_leftDown && !(QApplication::mouseButtons() & Qt::LeftButton) && m_lassoByKey) {
        m_lassoByKey = false;
        if (QWidget* b = GetControl(ID_LASSO))
            static_cast<CChkBit*>(b)->SetCheck(0);
        PostCommand(this, ID_LASSO, CChkBit::kClicked, nullptr);
    }
    return true;
}

bool CAudioView::event(QEvent* e)
{
    // While a tool or an envelope drag holds the mouse, Delete is the drag's (it cancels it) and
    // must not reach the frame's Edit > Delete shortcut.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Accepting a shortcut override makes Qt deliver the key as an ordinary press.
        // HandleKeyDown then offers it to the tool first and cancels an envelope drag itself.
        if (key->key() == Qt::Key_Delete && ((m_tool && m_tool->IsCaptured()) || m_envDrag != kEnvelopeNone)) {
            e->accept();
            return true;
        }
    }
    return CView::event(e);
}

void CAudioView::keyPressEvent(QKeyEvent* e)
{
    // The frame's letters, A B C H L M N S T, go before the view's own, G I O U Z. The two sets
    // share no letter; a new key in one must stay out of the other or the frame's wins.
    if (m_frame && m_frame->TranslateAccelerator(e->key(), e->modifiers())) {
        e->accept();
        return;
    }
    if (HandleKeyDown(e->key(), e->modifiers(), e->isAutoRepeat()))
        e->accept();
    else
        CView::keyPressEvent(e);
}

void CAudioView::keyReleaseEvent(QKeyEvent* e)
{
    if (HandleKeyUp(e->key(), e->isAutoRepeat()))
        e->accept();
    else
        CView::keyReleaseEvent(e);
}

void CAudioView::contextMenuEvent(QContextMenuEvent* e)
{
    if (QWidget::mouseGrabber())
        return;
    // The event's position is relative to the view, but ShowClipMenu expects pane coordinates.
    const QPoint pt = m_pane ? m_pane->mapFrom(this, e->pos()) : e->pos();
    ShowClipMenu(pt.x(), pt.y());
}

void CAudioView::StartToolTimer(int id, int ms)
{
    // There is room for one tool timer; starting another drops the one before it. m_toolTimerId is
    // the tool's own number, m_toolTimer the one Qt gave.
    KillToolTimer();
    m_toolTimerId = id;
    m_toolTimer = startTimer(ms);
}

void CAudioView::KillToolTimer()
{
    // Zero means no timer is running; Qt does not give that number to a timer it has started.
    if (m_toolTimer)
        killTimer(m_toolTimer);
    m_toolTimer = 0;
}

unsigned CAudioView::CurrentMouseFlags()
{
    // Builds the mouse flags from the present state, for callers that have no mouse event at hand.
    // The MK_ flags have no bit for Alt, so it gets one of the view's own.
    const Qt::MouseButtons buttons = QApplication::mouseButtons();
    const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
    return ((buttons & Qt::LeftButton) ? MK_LBUTTON : 0u) | ((buttons & Qt::RightButton) ? MK_RBUTTON : 0u) |
           ((mods & Qt::ShiftModifier) ? MK_SHIFT : 0u) | ((mods & Qt::ControlModifier) ? MK_CONTROL : 0u) |
           ((mods & Qt::AltModifier) ? kAudioMkAlt : 0u);
}

void CAudioView::timerEvent(QTimerEvent* e)
{
    if (m_toolTimer && e->timerId() == m_toolTimer) {
        // One shot: the tool starts it again when it wants another.
        KillToolTimer();
        // The timer is killed before this call because OnTimer may start a new one, which a kill
        // afterwards would stop.
        if (m_tool)
            m_tool->OnTimer(m_toolTimerId);
        return;
    }
    if (e->timerId() == m_pending.TimerId()) {
        PollPendingPictures();
        return;
    }
    CView::timerEvent(e);
}

void CAudioView::PollPendingPictures()
{
    // The transport's state is passed along with the setting for drawing while audio plays; the
    // function below repaints one row.
    const bool busy = ViewTransport(GetDocument()).IsRunning();
    m_pending.Poll(busy, AudioViewDefaults().drawPlayingAudio, [this](int row) {
        if (!m_pane)
            return;
        // The height comes from the top of the next row, not from a rounded row height, so
        // neighbouring rows meet without a gap at each zoom.
        const int y0 = m_v.ToPixel(row * CAudioRows::kRowUnits), y1 = m_v.ToPixel((row + 1) * CAudioRows::kRowUnits);
        m_pane->update(0, y0, m_pane->width(), y1 - y0);
    });
}

// --- commands -----------------------------------------------------------------------------------

void CAudioView::UpdateZoomButtons()
{
    auto enable = [this](int id, bool on) {
        if (QWidget* b = GetControl(id))
            b->setEnabled(on);
    };
    // A smaller zoom value is a closer view: zooming in is possible while the value is above its
    // minimum, zooming out while it is below its maximum.
    enable(ID_ZOOM_IN_H, m_h.GetZoom() > m_h.GetMinZoom());
    enable(ID_ZOOM_OUT_H, m_h.GetZoom() < m_h.GetMaxZoom());
    enable(ID_ZOOM_IN_V, m_v.GetZoom() > m_v.GetMinZoom());
    enable(ID_ZOOM_OUT_V, m_v.GetZoom() < m_v.GetMaxZoom());
}

void CAudioView::OnZoomButton(int id, bool shift)
{
    // Stored before the zoom changes, so that the U key can return to the view as it was.
    PushZoomHistory();
    const bool in = id == ID_ZOOM_IN_H || id == ID_ZOOM_IN_V;
    if (id == ID_ZOOM_IN_H || id == ID_ZOOM_OUT_H) {
        if (ZoomHorizontal(in, 1, shift)) {
            if (m_hFader)
                m_hFader->SetPos(m_h.GetZoom(), 0);
            // The half aims at the middle of the focused row: row 2 gives 2.5 row heights.
            CentreVertical(static_cast<int64_t>((m_focusRow + 0.5) * CAudioRows::kRowUnits), true);
        }
    } else if (ZoomVertical(in, true, shift)) {
        if (m_vFader)
            m_vFader->SetPos(m_v.GetZoom(), 0);
    }
    UpdateZoomButtons();
}

bool CAudioView::OnCommand(int id, int code, QWidget*)
{
    switch (id) {
    case ID_ZOOM_IN_H:
    case ID_ZOOM_OUT_H:
    case ID_ZOOM_IN_V:
    case ID_ZOOM_OUT_V:
        // The zoom acts as the button goes down; its other notifications count as handled and do
        // nothing.
        if (code == CChkBit::kPressed)
            OnZoomButton(id, ShiftHeld());
        return true;
    case ID_HZOOM_CONTROL:
        if (code == ZFN_CHANGED && m_hFader) {
            PushZoomHistory();
            // A fader that already stands at the axis's zoom leaves the scale and scroll position
            // alone.
            if (m_hFader->GetPos() != m_h.GetZoom()) {
                m_h.SetZoom(m_hFader->GetPos());
                // The range covers the audio or Now plus a margin, whichever reaches further. It
                // is set before centring so that a Now beyond the last clip can still be scrolled
                // to.
                m_h.SetExtent(std::max(m_rows.GetAudioExtent(), std::max<int64_t>(m_now, 0) + ExtentMargin()));
                m_h.UpdateScrollBar();
                CentreHorizontal(std::max<int64_t>(m_now, 0), true);
            }
            UpdateZoomButtons();
        }
        return true;
    case ID_VZOOM_CONTROL:
        if (code == ZFN_CHANGED && m_vFader) {
            PushZoomHistory();
            if (m_vFader->GetPos() != m_v.GetZoom()) {
                // As with the buttons, the vertical zoom keeps the focused row in the middle.
                m_v.SetZoom(m_vFader->GetPos());
                m_v.UpdateScrollBar();
                CentreVertical(static_cast<int64_t>((m_focusRow + 0.5) * CAudioRows::kRowUnits), true);
            }
            UpdateZoomButtons();
        }
        return true;
    case ID_LASSO:
        if (code == CChkBit::kClicked) {
            // The lasso is a mode of the select tool: turning it on switches to that tool, turning
            // it off returns to the tool in use before.
            if (m_lassoActive) {
                m_lassoActive = false;
                SelectToolByKind(m_lassoSavedTool);
            } else {
                // Saved before SelectToolByKind changes m_toolKind; afterwards it would just hold
                // the select tool.
                m_lassoSavedTool = m_toolKind;
                SelectToolByKind(kToolSelect);
                m_lassoActive = true;
            }
            if (QWidget* b = GetControl(ID_LASSO))
                static_cast<CChkBit*>(b)->SetCheck(m_lassoActive ? 1 : 0);
        }
        return true;
    default:
        return false;
    }
}

bool CAudioView::OnCmdMsg(int id, CCmdUI* ui)
{
    // Each command has two uses. With a CCmdUI it reports whether it is enabled, checked or
    // renamed; with null it runs. The result says whether the view knows the command, not whether
    // it could act.
    switch (id) {
    case ID_TOOL_SELECT:
    case ID_TOOL_SPLIT_SELECTION:
    case ID_TOOL_DRAW_LINE:
    case ID_TOOL_SCRUB: {
        const int kind = id == ID_TOOL_SELECT ? kToolSelect
                         : id == ID_TOOL_SPLIT_SELECTION ? kToolScissors
                         : id == ID_TOOL_DRAW_LINE ? kToolLine
                                                   : kToolScrub;
        // Scrubbing needs audio hardware to be heard on.
        const bool can = kind != kToolScrub || ViewTransport(GetDocument()).IsAudioHardwareInstalled();
        if (ui) {
            ui->Enable(can);
            ui->SetCheck(m_toolKind == kind ? 1 : 0);
        } else if (can) {
            SelectToolByKind(kind);
        }
        return true;
    }
    case ID_SELECT_FROM_NOW:
    case ID_SELECT_THRU_NOW:
        if (ui)
            ui->Enable(true);
        else
            SelectToNow(id == ID_SELECT_FROM_NOW);
        return true;
    case ID_SET_LOOP_POINTS:
        if (ui)
            ui->Enable(true);
        else
            SetLoopPointsFromSelection();
        return true;
    case ID_SNAP_TO_GRID:
        if (ui) {
            ui->Enable(true);
            ui->SetCheck(m_snap.IsEnabled() ? 1 : 0);
        } else if (ShiftHeld()) {
            // Cancel changes nothing here. OK turns snapping on and stores the chosen grid in the
            // shared defaults as well.
            if (m_snap.RunDialog(-1, -1, nullptr)) {
                m_snap.Enable(true);
                SAudioViewDefaults& d = AudioViewDefaults();
                d.gridNumerator = m_snap.GetGrid();
                // The timebase serves as a denominator, so a stored value is at least 1.
                d.gridDenominator = std::max(1, m_snap.GetGridTimebase());
                d.snap = true;
            }
        } else {
            m_snap.Enable(!m_snap.IsEnabled());
            AudioViewDefaults().snap = m_snap.IsEnabled();
        }
        return true;
    case ID_SNAP_ZERO_CROSSING:
        if (ui) {
            ui->Enable(true);
            ui->SetCheck(m_snap.IsZeroCrossing() ? 1 : 0);
        } else {
            // The default takes what EnableZeroCrossing returns, which need not be what was asked
            // for.
            AudioViewDefaults().zeroCrossing = m_snap.EnableZeroCrossing(!m_snap.IsZeroCrossing());
        }
        return true;
    case ID_SNAP_PROPERTIES:
        if (ui) {
            ui->Enable(true);
        } else {
            // Snapping is on afterwards whatever the dialog's answer.
            m_snap.RunDialog(-1, -1, nullptr);
            // The shared defaults are not written here, unlike in the Shift branch of Snap to
            // Grid.
            m_snap.Enable(true);
        }
        return true;
    case ID_DISPLAY_MBT:
    case ID_DISPLAY_SMPTE:
    case ID_DISPLAY_SAMPLES: {
        // The format is the id's distance from ID_DISPLAY_MBT, giving 0, 1 or 2 when the ids
        // follow one another. Their order has to match the kFormat values.
        const int format = id - ID_DISPLAY_MBT;
        if (ui) {
            ui->Enable(true);
            ui->SetCheck(m_timeFormat == format ? 1 : 0);
        } else {
            SetTimeFormat(format);
        }
        return true;
    }
    case ID_AUDIO_PICK_TRACKS:
        if (ui)
            ui->Enable(true);
        else
            PickTracks();
        return true;
    case ID_SHOW_VOLUME_ENVELOPES:
    case ID_SHOW_PAN_ENVELOPES: {
        // A reference, so that the toggle below changes the member itself. Just the drawing is
        // affected; the envelopes in the clips stay as they are.
        bool& flag = id == ID_SHOW_VOLUME_ENVELOPES ? m_showVolume : m_showPan;
        if (ui) {
            ui->Enable(true);
            ui->SetCheck(flag ? 1 : 0);
        } else {
            flag = !flag;
            if (m_pane)
                m_pane->update();
        }
        return true;
    }
    case ID_ZOOM_IN_H:
    case ID_ZOOM_OUT_H:
    case ID_ZOOM_IN_V:
    case ID_ZOOM_OUT_V:
        if (ui) {
            // The same limits as in UpdateZoomButtons, so the menu and the view's buttons agree.
            const CAudioAxis& a = id == ID_ZOOM_IN_H || id == ID_ZOOM_OUT_H ? m_h : m_v;
            const bool in = id == ID_ZOOM_IN_H || id == ID_ZOOM_IN_V;
            ui->Enable(in ? a.GetZoom() > a.GetMinZoom() : a.GetZoom() < a.GetMaxZoom());
        } else {
            OnZoomButton(id, ShiftHeld());
        }
        return true;
    case ID_LASSO:
        if (!ui)
            OnCommand(ID_LASSO, CChkBit::kClicked, nullptr);
        return true;
    case ID_AUDIO_SPLIT:
        if (ui) {
            ui->Enable(GetDocument() && FindAudioEvents(GetDocument()->GetSelection()));
        } else if (auto* split = new (std::nothrow) CCmdAudSplitEvents) {
            // The dialog proposes this view's Now in this view's time format.
            split->ProposeFromAudioView(m_now, m_timeFormat);
            // RunCommand takes the command over, so the pointer is not used after this.
            RunCommand(split);
        }
        return true;
    case ID_ENVELOPE_CREATE_VOLUME:
    case ID_ENVELOPE_CREATE_PAN: {
        const uint32_t envelope = id == ID_ENVELOPE_CREATE_VOLUME ? ClipEnvelope::kVolumeId : ClipEnvelope::kPanId;
        if (ui) {
            // Goes by the clip of the last hit, which a right click sets before it opens the menu.
            const bool onClip = m_hit.inside && m_hit.clip.event;
            ui->Enable(onClip);
            // One command both creates and deletes, so its text follows the clip: with a volume
            // envelope present the item offers to delete it.
            const bool has = onClip && m_hit.clip.event->GetAutomationTrack(ClipEnvelope::EngineKind(envelope));
            const int text = id == ID_ENVELOPE_CREATE_VOLUME ? (has ? kStrDeleteVolume : kStrCreateVolume)
                                                             : (has ? kStrDeletePan : kStrCreatePan);
            ui->SetText(GetResString(GetResourceModule(), text));
        } else {
            ToggleEnvelope(envelope);
        }
        return true;
    }
    case ID_ENVELOPE_JUMP:
    case ID_ENVELOPE_LINEAR:
    case ID_ENVELOPE_FAST_CURVE:
    case ID_ENVELOPE_SLOW_CURVE:
    case ID_ENVELOPE_RESET_NODE:
    case ID_ENVELOPE_DELETE_NODE:
    case ID_ENVELOPE_ADD_NODE:
    case ID_ENVELOPE_DELETE:
    case ID_ENVELOPE_CLEAR_ALL:
    case ID_ENVELOPE_NODE_PROPERTIES:
        if (ui) {
            // These work on the envelope kept in m_envHit, not on m_hit, which is cleared as the
            // mouse moves.
            ui->Enable(m_envHit.envelope != kEnvelopeNone && m_envHit.clip.event);
            return true;
        }
        switch (id) {
        case ID_ENVELOPE_JUMP: SetNodeCurve(CAutomationTrack::Jump); break;
        case ID_ENVELOPE_LINEAR: SetNodeCurve(CAutomationTrack::Linear); break;
        case ID_ENVELOPE_FAST_CURVE: SetNodeCurve(CAutomationTrack::FastCurve); break;
        case ID_ENVELOPE_SLOW_CURVE: SetNodeCurve(CAutomationTrack::SlowCurve); break;
        case ID_ENVELOPE_RESET_NODE: ResetNode(); break;
        case ID_ENVELOPE_DELETE_NODE: DeleteNode(); break;
        // m_press holds the pane position of the right click that opened the envelope menu.
        case ID_ENVELOPE_ADD_NODE: AddNodeAt(m_press.x(), m_press.y()); break;
        case ID_ENVELOPE_DELETE: DeleteEnvelope(); break;
        case ID_ENVELOPE_CLEAR_ALL: ClearAllNodes(); break;
        default: ShowNodeProperties(); break;
        }
        return true;
    case ID_AUDIO_EVENT_PROPERTIES:
        if (ui) {
            ui->Enable(m_hit.inside && m_hit.clip.event);
        } else {
            ShowAudioEventProperties();
            update();
        }
        return true;
    default:
        return false;
    }
}

void CAudioView::RunCommand(CCommand* command)
{
    // Takes ownership in either case: the document gets the command, or without a document it is
    // deleted here.
    if (CTunemillDoc* doc = GetDocument())
        doc->RunCommand(command);
    else
        delete command;
}

void CAudioView::PickTracks()
{
    CSeq* song = GetSong();
    if (!song)
        return;
    // The dialog works on this set of numbers, so cancelling leaves the picked tracks as they
    // were.
    CSet<int> numbers;
    for (const auto& [n, t] : m_rows.Picked())
        numbers.Add(n);
    CPickTracksDlg dlg(&numbers, this);
    if (dlg.DoModal() != IDOK)
        return;
    m_rows.Picked().clear();
    for (int i = 0; i < numbers.GetCount(); ++i) {
        const int n = numbers.GetAt(i);
        // A number for which no track can be had is left out of the map, so this loop adds no null
        // tracks.
        if (CTrack* t = EnsureTrackWithStream(song, n))
            m_rows.Picked()[n] = t;
    }
    RequestRebuild();
}

// --- clip names ---------------------------------------------------------------------------------

void CAudioView::EditClipName()
{
    // Copied because m_hit is cleared further down and can change while the edit is open.
    const SAudViewClip clip = m_hit.clip;
    const int row = m_hit.row;
    if (!clip.stream || !clip.event || !m_pane || row < 0 || row >= m_rows.GetRowCount())
        return;
    // No length limit on a clip's name.
    CPropText text(clip.event->GetDescription(), std::numeric_limits<unsigned>::max());
    CCellPropEditCtrl edit(GetSong(), &text);
    const QFontMetrics fm(CInterfaceFont::Normal());
    const QString shown = QString::fromStdString(clip.event->GetDescription());
    // Room for at least twenty widths of m_mWidth, so that a short or empty name still leaves
    // space to type: with 10 pixels each that is 204.
    const int w = std::max(fm.horizontalAdvance(shown), 20 * m_mWidth) + 4;
    const int h = std::max(fm.height(), m_mHeight) + 4;
    const int left = m_h.ToPixel(clip.start), top = m_v.ToPixel(m_hit.row * CAudioRows::kRowUnits);
    // The edit takes the keyboard, so the widget that had it is noted now and gets it back
    // afterwards.
    QWidget* focus = QApplication::focusWidget();
    const bool accepted = edit.EditInPlace(m_pane, CRect(left, top, left + w, top + h), 0, 0,
                                           CCellPropEditCtrl::spinNone, &CInterfaceFont::Normal(), 1);
    if (focus)
        focus->setFocus();
    // An unchanged name ends here, so it leaves no undo step.
    if (!accepted || text.m_text == clip.event->GetDescription())
        return;
    // The name is set in a copy, which then replaces the event at its index; changing the event in
    // place would leave nothing to undo.
    CEvent copy;
    if (!clip.stream->GetEvent(copy, clip.index) || !copy.GetAudEvent())
        return;
    copy.GetAudEvent()->SetDescription(text.m_text);
    const int track = m_rows.GetRow(row).GetNumber();
    ModifyEventUndoable(clip.stream, clip.index, clip.stream, copy, this, false, nullptr, nullptr);
    // As the sender we get no hint: the row's records still point at the replaced event.
    m_hit = SAudioHit();
    RebuildRows(track);
}

void CAudioView::RefreshRow(int track)
{
    // The axes depend on the rows, so they follow only when the row was really rebuilt.
    if (m_rows.RebuildRow(track))
        UpdateAxesAfterRebuild();
}

void CAudioView::ShowAudioEventProperties()
{
    // Clip and row are copied because m_hit is cleared before the event is replaced.
    const SAudViewClip clip = m_hit.clip;
    const int row = m_hit.row;
    CSeq* song = GetSong();
    if (!song || !clip.stream || !clip.event || row < 0 || row >= m_rows.GetRowCount())
        return;
    CEvent event;
    int64_t start = 0, end = 0;
    // The event and its sample range are read before the dialog opens; if either fails there is
    // nothing to show and nothing has changed.
    if (!clip.stream->GetEvent(event, clip.index) || !event.GetAudEvent() ||
        !clip.stream->GetEventSamples(clip.index, &start, &end))
        return;
    // The dialog's fields read and write times of this song, whichever song was active.
    CSeq* active = GetActiveSong();
    SetActiveSong(song);
    CAudioEventPropsDlg dlg(song, event, start, this);
    const int answer = dlg.DoModal();
    // Put back before the answer is looked at, so that Cancel restores the active song too.
    SetActiveSong(active);
    if (answer != IDOK)
        return;
    CEvent copy(event);
    // Either field may have been edited, so both are compared with the values the dialog was
    // given.
    const bool moved = dlg.GetTime() != event.GetTime() || dlg.GetSample() != start;
    // The dialog's sample is the clip's left edge, while the event is placed by its anchor. An
    // edge at 44100 with an anchor 1000 samples in gives 45100.
    if (moved)
        copy.SetStartSample(song, dlg.GetSample() + copy.GetAudEvent()->GetAnchorPoint(), true);
    copy.SetAudioVelocity(dlg.GetVelocity());
    copy.GetAudEvent()->SetDescription(dlg.GetName());
    const int track = m_rows.GetRow(row).GetNumber();
    // Cleared before the change, as the hit's event pointer refers to the event about to be
    // replaced.
    m_hit = SAudioHit();
    if (moved) {
        // Every view hears of the move, this one too.
        ModifyEventUndoable(clip.stream, clip.index, clip.stream, copy, nullptr, true, nullptr, nullptr);
        return;
    }
    // This view is the sender here and updates itself below; on failure nothing is redrawn.
    if (!ModifyEventUndoable(clip.stream, clip.index, clip.stream, copy, this, true, nullptr, nullptr))
        return;
    // In place: the row's records follow the new event and only the clip is painted again.
    RefreshRow(track);
    SAudRect r, full;
    // Neither end has moved in this branch, so the samples read before the dialog still give the
    // clip's place.
    CAudioRows::ClipRect(m_h, m_v, row, start, end, r, full);
    // A QRect made of two points includes both corners, while right and bottom lie just past the
    // clip, hence the ones taken off.
    if (m_pane)
        m_pane->update(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
}

void CAudioView::ShowClipMenu(int x, int y)
{
    // The clip menu with its own texts; the processing items are the document's commands, the
    // envelope and properties items the view's own.
    struct SItem {
        int id;
        const char* text;
    };
    // An id of 0 stands for a separator and -1 for the Envelope submenu; the others are command
    // ids.
    static const SItem kItems[] = {
        {ID_AUDIO_SPLIT, "Spli&t..."}, {ID_AUDIO_COMBINE, "C&ombine..."}, {ID_EDIT_DELETE, "&Delete..."}, {0, nullptr},
        {ID_AUDIO_REMOVE_SILENCE, "Remove &Silence..."}, {ID_AUDIO_EXTRACT_TIMING, "E&xtract Timing..."},
        {ID_AUDIO_PITCH_DETECTION, "P&itch Detection..."}, {0, nullptr}, {ID_AUDIO_GRAPHIC_EQ, "Graphic &EQ..."},
        {ID_AUDIO_PARAMETRIC_EQ, "&Parametric EQ..."}, {0, nullptr}, {ID_AUDIO_LOUDER, "3dB Lo&uder"},
        {ID_AUDIO_QUIETER, "3dB &Quieter"}, {ID_AUDIO_NORMALIZE, "&Normalize"}, {0, nullptr},
        {-1, "E&nvelope"}, {ID_AUDIO_FADE, "&Fade..."}, {ID_AUDIO_CROSSFADE, "&Crossfade..."},
        {ID_AUDIO_REVERSE, "&Reverse"}, {0, nullptr}, {ID_AUDIO_EVENT_PROPERTIES, "E&vent Properties..."}};
    if (!m_pane)
        return;
    QMenu menu(this);
    IViewHost* host = IViewHost::GetInstalled();
    auto add = [&](QMenu* to, int id, const QString& text) {
        QAction* a = to->addAction(text);
        a->setData(id);
        CCmdUI ui(id);
        // The view is asked first and the host only if the view does not know the command, the
        // same order in which the choice is run below. An item known to neither is greyed.
        const bool own = OnCmdMsg(id, &ui);
        a->setEnabled((own || (host && host->RouteCommand(id, &ui))) && ui.IsEnabled());
        // A handler may supply its own text, as the envelope items do when they turn from create
        // to delete.
        if (ui.TextSet())
            a->setText(QString::fromUtf8(ui.GetText().c_str()));
    };
    // The audio plug-ins' popup goes where this disabled placeholder stands.
    add(&menu, ID_AUDIO_PLUGIN_ROOT, QStringLiteral("AUDIO PLUGIN ROOT"));
    for (const SItem& item : kItems) {
        if (!item.id) {
            menu.addSeparator();
        } else if (item.id < 0) {
            QMenu* envelope = menu.addMenu(QString::fromUtf8(item.text));
            add(envelope, ID_ENVELOPE_CREATE_VOLUME, QStringLiteral("Create &Volume"));
            add(envelope, ID_ENVELOPE_CREATE_PAN, QStringLiteral("Create &Pan"));
        } else {
            add(&menu, item.id, QString::fromUtf8(item.text));
        }
    }
    // Runs after the loop, when the placeholder is already in the menu for the host to find.
    if (host)
        host->AddPlugInPopups(&menu);
    QAction* chosen = menu.exec(m_pane->mapToGlobal(QPoint(x, y)));
    if (!chosen)
        return;
    // The id travels in the action's data, so one piece of code serves the main menu and the
    // submenu.
    const int id = chosen->data().toInt();
    // A null CCmdUI means run it. What the view does not know, such as the processing items, goes
    // to the host.
    if (!OnCmdMsg(id, nullptr) && host)
        host->RunCommand(id);
}
