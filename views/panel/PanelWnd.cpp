// The panel window's frame of work: picture and overlay, scrolling, cursors, snapping, the panel
// record's part, and the events handed to the use-mode or design-mode handlers.
#include "views/panel/PanelWnd.h"

#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelLibrary.h"
#include "panels/model/PanelMetrics.h"
#include "panels/model/PanelUndoActions.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/WidgetCtl.h"
#include "panels/ui/PanelDC.h"
#include "resources/pictures/DragCopy.xpm"
#include "resources/pictures/DragMove.xpm"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>

#include <algorithm>
#include <cstring>

namespace {

// The kMk word of a mouse event.
unsigned MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // Only the left button, Shift and Control have a bit here; handlers that care about the right
    // button learn of it separately.
    unsigned keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= kMkLButton;
    if (modifiers & Qt::ShiftModifier)
        keys |= kMkShift;
    if (modifiers & Qt::ControlModifier)
        keys |= kMkControl;
    return keys;
}

int ScrollCodeOf(int action)
{
    // Both directions share these codes: left counts as line up and right as line down. An action
    // without a code gives -1.
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return CPanelWnd::kSbLineUp;
    case QAbstractSlider::SliderSingleStepAdd: return CPanelWnd::kSbLineDown;
    case QAbstractSlider::SliderPageStepSub: return CPanelWnd::kSbPageUp;
    case QAbstractSlider::SliderPageStepAdd: return CPanelWnd::kSbPageDown;
    case QAbstractSlider::SliderToMinimum: return CPanelWnd::kSbTop;
    case QAbstractSlider::SliderToMaximum: return CPanelWnd::kSbBottom;
    case QAbstractSlider::SliderMove: return CPanelWnd::kSbThumbTrack;
    default: return -1;
    }
}

void PutInt(uint8_t* record, int offset, int32_t value)
{
    // Copying bytes works at any offset, aligned or not. The record must reach at least 4 bytes
    // past the offset.
    std::memcpy(record + offset, &value, 4);
}

int32_t GetInt(const uint8_t* record, int offset)
{
    int32_t value = 0;
    std::memcpy(&value, record + offset, 4);
    return value;
}

} // namespace

CPanelWnd::CPanelWnd(CPanel* panel, QWidget* parent) : QAbstractScrollArea(parent), CPanelCanvas(panel)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is held, and the handlers would miss
    // plain hovering.
    viewport()->setMouseTracking(true);
    // paintEvent covers the viewport with the image, so a background fill beforehand would be
    // wasted and could flicker.
    viewport()->setAutoFillBackground(false);
    // Bars that are always on keep the viewport's size independent of the scroll ranges, which are
    // themselves computed from that size.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setCornerWidget(new QSizeGrip(this));
    // The rectangle is used as viewport coordinates; no scroll position is taken off here.
    onChanged = [this](const QRect& r) { viewport()->update(r); };
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        // The thumb's travel does not scroll; its release does.
        bar->setTracking(false);
        const Qt::Orientation orientation = bar == verticalScrollBar() ? Qt::Vertical : Qt::Horizontal;
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, orientation](int action) {
            const int code = ScrollCodeOf(action);
            if (code < 0 || code == kSbThumbTrack)
                return;
            // The bar has moved its slider already: our position decides.
            int x = 0, y = 0;
            GetScrollPos(&x, &y);
            const int before = orientation == Qt::Vertical ? y : x;
            const int after = ScrollOne(orientation, code, 0);
            // Qt makes the slider position the bar's value once this handler returns, so setting
            // it here keeps the bar at the place ScrollOne settled on instead of Qt's own step.
            bar->setSliderPosition(after == before ? before : after);
        });
        // With tracking off the bar's value is still the old one at this moment; the slider
        // position tells where the thumb was dropped.
        connect(bar, &QAbstractSlider::sliderReleased, this, [this, bar, orientation] {
            Scroll(orientation, kSbThumbPosition, bar->sliderPosition());
        });
    }
    // The viewport may have no size yet, so the picture starts with at least 1 by 1 pixel.
    Resize(std::max(viewport()->width(), 1), std::max(viewport()->height(), 1));
}

CPanelWnd::~CPanelWnd()
{
    // The undo actions go while the window's members and bases still exist.
    m_history.Clear();
}

bool CPanelWnd::IsDesign() const
{
    return m_panel && m_panel->IsDesignMode();
}

bool CPanelWnd::PushUndo(std::unique_ptr<CPanelUndoAction> action)
{
    // The history takes ownership. A null action gives false, as does a push the history refuses.
    return action && m_history.Push(std::move(action));
}

void CPanelWnd::Finish(std::unique_ptr<CPanelUndoAction> action)
{
    if (!action)
        return;
    // Complete has to run before the move, after which the pointer is empty.
    action->Complete();
    m_history.Push(std::move(action));
}

void CPanelWnd::GetDragOffsets(int32_t* dx, int32_t* dy, int32_t* dw, int32_t* dh) const
{
    // Callers may pass null for offsets they do not need.
    if (dx)
        *dx = m_dx;
    if (dy)
        *dy = m_dy;
    if (dw)
        *dw = m_dw;
    if (dh)
        *dh = m_dh;
}

void CPanelWnd::SetSnapGrid(int x, int y)
{
    // SnapPoint divides by these, so zero and negative steps become 1, which leaves coordinates as
    // they are.
    m_gridX = x > 0 ? x : 1;
    m_gridY = y > 0 ? y : 1;
}

void CPanelWnd::GetSnapGrid(int* x, int* y) const
{
    if (x)
        *x = m_gridX;
    if (y)
        *y = m_gridY;
}

void CPanelWnd::SnapPoint(int32_t& x, int32_t& y) const
{
    if (!m_snap)
        return;
    // Integer division drops the remainder towards zero: with a step of 8, 23 becomes 16 and -5
    // becomes 0.
    x = x / m_gridX * m_gridX;
    y = y / m_gridY * m_gridY;
}

// Tells which part of a widget's frame a panel point hits: 0 for a miss, kHitInside for the
// middle, otherwise edge flags. A horizontal and a vertical flag together mean a corner.
int CPanelWnd::DesignHitTest(CWidget* widget, int32_t x, int32_t y) const
{
    CWidgetCtl* ctl = widget ? widget->GetCtl() : nullptr;
    if (!ctl || !ctl->HitTestFrame(x, y))
        return 0;
    const SPanelRect& f = ctl->GetRect();
    if (x >= f.left + kInnerMargin && x < f.right - kInnerMargin && y >= f.top + kInnerMargin &&
        y < f.bottom - kInnerMargin)
        return kHitInside;
    int flags = 0;
    // Left is tested before right and top before bottom, so on a widget too small to tell them
    // apart left and top win. A point that meets no edge test gives 0, the same as a miss.
    if (x < f.left + kEdgeMargin)
        flags |= kHitLeft;
    else if (x > f.right - kEdgeMargin)
        flags |= kHitRight;
    if (y < f.top + kEdgeMargin)
        flags |= kHitTop;
    else if (y > f.bottom - kEdgeMargin)
        flags |= kHitBottom;
    return flags;
}

Qt::CursorShape CPanelWnd::HitCursorShape(int flags)
{
    // Opposite corners share a diagonal: top left and bottom right one shape, top right and bottom
    // left the other. Flag mixes that DesignHitTest does not produce get the cross.
    switch (flags) {
    case 0: return Qt::ArrowCursor;
    case kHitLeft:
    case kHitRight: return Qt::SizeHorCursor;
    case kHitTop:
    case kHitBottom: return Qt::SizeVerCursor;
    case kHitLeft | kHitTop:
    case kHitRight | kHitBottom: return Qt::SizeFDiagCursor;
    case kHitRight | kHitTop:
    case kHitLeft | kHitBottom: return Qt::SizeBDiagCursor;
    case kHitInside: return Qt::SizeAllCursor;
    default: return Qt::CrossCursor;
    }
}

void CPanelWnd::SetCursorKind(ECursor kind, Qt::CursorShape shape)
{
    m_cursorKind = kind;
    m_cursorShape = shape;
    // The move and copy pictures have their hot spot at the top left pixel; the shape argument
    // counts only for the plain kind.
    if (kind == kCursorMove)
        viewport()->setCursor(QCursor(QPixmap(DragMove_xpm), 0, 0));
    else if (kind == kCursorCopy)
        viewport()->setCursor(QCursor(QPixmap(DragCopy_xpm), 0, 0));
    else
        viewport()->setCursor(shape);
}

void CPanelWnd::SetHitCursor(int flags)
{
    m_hitFlags = flags;
    // While a type is pending (0 or more), any hit shows the move picture; a miss still shows the
    // arrow.
    if (m_pendingType >= 0 && flags)
        SetCursorKind(kCursorMove);
    else
        SetCursorKind(kCursorShape, HitCursorShape(flags));
}

void CPanelWnd::SetCaptureWidget(CWidget* widget)
{
    // The first widget to ask keeps the capture until ReleaseCapture, which clears it whoever
    // holds it. Later requests in between are dropped silently.
    if (!m_capture)
        m_capture = widget;
}

void CPanelWnd::ReleaseCapture()
{
    m_capture = nullptr;
}

void CPanelWnd::MoveCursor(int32_t x, int32_t y)
{
    int sx = 0, sy = 0;
    GetScrollPos(&sx, &sy);
    // The point comes in panel coordinates: 250 in a view scrolled by 100 is 150 in the viewport,
    // which is then mapped to the screen.
    QCursor::setPos(viewport()->mapToGlobal(QPoint(x - sx, y - sy)));
    CPanelCanvas::MoveCursor(x, y);
}

void CPanelWnd::FillPanelRecord(uint8_t* record)
{
    // The window fills bytes 56 to 83 of the record, so the buffer must hold at least 84.
    // ApplyPanelRecord takes back only the snap switch and the grid steps; the screen size and
    // text measures are not read there.
    const QScreen* screen = QGuiApplication::primaryScreen();
    PutInt(record, 56, m_snap ? 1 : 0);
    PutInt(record, 60, m_gridX);
    PutInt(record, 64, m_gridY);
    PutInt(record, 68, screen ? screen->geometry().width() : 0);
    PutInt(record, 72, screen ? screen->geometry().height() : 0);
    PutInt(record, 76, GetPanelAvgCharWidth());
    PutInt(record, 80, GetPanelLineHeight());
    if (m_panel && m_panel->GetHostApp())
        m_panel->GetHostApp()->WindowStateSaved();
}

void CPanelWnd::ApplyPanelRecord(const uint8_t* record)
{
    m_snap = GetInt(record, 56) != 0;
    // Going through the setter turns a zero step in the record into 1 before SnapPoint can divide
    // by it.
    SetSnapGrid(GetInt(record, 60), GetInt(record, 64));
}

QPoint CPanelWnd::PanelPoint(const QPointF& client) const
{
    int sx = 0, sy = 0;
    const_cast<CPanelWnd*>(this)->GetScrollPos(&sx, &sy);
    // The mouse position is rounded first, then shifted: client (10.6, 20.2) with scroll (100, 40)
    // becomes panel point (111, 60).
    return client.toPoint() + QPoint(sx, sy);
}

// Scrolling.

int CPanelWnd::GetScrollRangeX() const
{
    SPanelRect r{};
    if (!m_panel || !m_panel->GetPanelRect(&r))
        return 0;
    // A panel 900 wide in a viewport of 640 can scroll by 260; one that fits gives 0, never a
    // negative range.
    return std::max(0, r.Width() - viewport()->width());
}

int CPanelWnd::GetScrollRangeY() const
{
    SPanelRect r{};
    if (!m_panel || !m_panel->GetPanelRect(&r))
        return 0;
    return std::max(0, r.Height() - viewport()->height());
}

void CPanelWnd::UpdateScrollBars()
{
    // A bar shown or hidden changes the client size and calls back here.
    if (m_inScrollUpdate)
        return;
    m_inScrollUpdate = true;
    int x = 0, y = 0;
    GetScrollPos(&x, &y);
    const int rangeY = GetScrollRangeY();
    const int rangeX = GetScrollRangeX();
    // The panel or the viewport may have changed size since the last call: position 260 with a new
    // range of 100 is pulled back to 100.
    y = std::clamp(y, 0, rangeY);
    x = std::clamp(x, 0, rangeX);
    // The range is set before the value, because the bar clamps a value to the range it has at
    // that moment.
    verticalScrollBar()->setRange(0, rangeY);
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
    verticalScrollBar()->setSingleStep(2 * GetPanelLineHeight());
    verticalScrollBar()->setValue(y);
    horizontalScrollBar()->setRange(0, rangeX);
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    horizontalScrollBar()->setSingleStep(2 * GetPanelAvgCharWidth());
    horizontalScrollBar()->setValue(x);
    ApplyScroll(x, y);
    m_inScrollUpdate = false;
}

void CPanelWnd::ApplyScroll(int x, int y)
{
    int sx = 0, sy = 0;
    GetScrollPos(&sx, &sy);
    // An unchanged position costs no repaint.
    if (sx != x || sy != y) {
        SetScroll(x, y);
        viewport()->update();
    }
}

// Moves the view one step in one direction and returns the resulting position, changed or not. It
// leaves the bar alone: Scroll and the bar's action handler each set it from the result.
int CPanelWnd::ScrollOne(Qt::Orientation orientation, int code, int thumb)
{
    const bool vertical = orientation == Qt::Vertical;
    int x = 0, y = 0;
    GetScrollPos(&x, &y);
    const int pos = vertical ? y : x;
    const int range = vertical ? GetScrollRangeY() : GetScrollRangeX();
    const int page = vertical ? viewport()->height() : viewport()->width();
    const int line = 2 * (vertical ? GetPanelLineHeight() : GetPanelAvgCharWidth());
    int next = pos;
    switch (code) {
    case kSbLineUp:
        if (pos > 0)
            next = pos - line;
        break;
    case kSbLineDown:
        if (pos < range)
            next = pos + line;
        break;
    case kSbPageUp:
        if (pos > 0)
            next = pos - page;
        break;
    case kSbPageDown:
        if (pos < range)
            next = pos + page;
        break;
    case kSbThumbPosition: {
        QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
        // The thumb is scaled from the bar's range to the present one: 50 of 200 with a range of
        // 300 gives 75. The product is taken in 64 bits so it cannot overflow, and a bar with
        // maximum 0 leaves the position as it is.
        if (bar->maximum() > 0)
            next = int(int64_t(thumb) * range / bar->maximum());
        break;
    }
    case kSbTop:
        if (pos > 0)
            next = 0;
        break;
    case kSbBottom:
        if (pos < range)
            next = range;
        break;
    default:
        // The thumb's travel among them: the view jumps when it is let go.
        break;
    }
    // The steps above may overshoot: with a line height of 14 a line down is 28, so 250 in a range
    // of 260 becomes 278 and is cut back to 260.
    next = std::clamp(next, 0, range);
    if (next != pos)
        ApplyScroll(vertical ? x : next, vertical ? next : y);
    return next;
}

void CPanelWnd::Scroll(Qt::Orientation orientation, int code, int thumb)
{
    const int next = ScrollOne(orientation, code, thumb);
    QScrollBar* bar = orientation == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    // The view has already moved in ScrollOne; blocking the signals keeps the new value from
    // reaching the scroll area as a second scroll.
    const QSignalBlocker block(bar);
    bar->setValue(next);
}

void CPanelWnd::ScrollVert(int code, int thumb)
{
    Scroll(Qt::Vertical, code, thumb);
}

void CPanelWnd::ScrollHorz(int code, int thumb)
{
    Scroll(Qt::Horizontal, code, thumb);
}

// Picture and overlay.

bool CPanelWnd::IsFrameShown(CWidget* widget) const
{
    // IsDesign comes first because it also makes sure there is a panel to ask.
    return IsDesign() && widget && m_panel->IsSelected(widget) && !m_allFramesHidden && !m_hiddenFrames.count(widget);
}

// The area of the selection and of the dragged outlines, in viewport coordinates and with 4 pixels
// added on each side. Selected widgets whose frames are hidden are included as well, which at
// worst repaints too much.
QRect CPanelWnd::OverlayRect() const
{
    QRect area;
    int sx = 0, sy = 0;
    const_cast<CPanelWnd*>(this)->GetScrollPos(&sx, &sy);
    auto add = [&](const SPanelRect& r) {
        area |= QRect(r.left - sx, r.top - sy, r.Width(), r.Height()).adjusted(-4, -4, 4, 4);
    };
    if (!m_panel)
        return area;
    for (int i = 0; i < m_panel->GetSelectedCount(); ++i)
        if (CWidget* w = m_panel->GetSelectedAt(i); w && w->GetCtl())
            add(w->GetCtl()->GetRect());
    for (CWidget* w : m_outlined)
        if (w && w->GetCtl()) {
            SPanelRect r = w->GetCtl()->GetRect();
            r.left += m_dx;
            r.top += m_dy;
            // The right edge takes both the move and the growth: 10 to 60 with a move of 5 and a
            // growth of 20 becomes 15 to 85.
            r.right += m_dx + m_dw;
            r.bottom += m_dy + m_dh;
            add(r);
        }
    return area;
}

// The caller takes OverlayRect before changing the selection or the drag and passes it in;
// repainting both areas wipes the old frames and draws the new ones.
void CPanelWnd::OverlayChanged(const QRect& before)
{
    viewport()->update(before | OverlayRect());
}

void CPanelWnd::PaintOverlay(QPainter& painter)
{
    if (!IsDesign())
        return;
    int sx = 0, sy = 0;
    GetScrollPos(&sx, &sy);
    painter.save();
    // After this shift, frames and outlines are drawn in panel coordinates, like the widgets'
    // rectangles.
    painter.translate(-sx, -sy);
    CPanelDC dc(painter, m_panel);
    for (int i = 0; i < m_panel->GetSelectedCount(); ++i) {
        CWidget* w = m_panel->GetSelectedAt(i);
        if (IsFrameShown(w) && w->GetCtl())
            w->GetCtl()->DrawSelectionFrame(dc, 0, 0, 0, 0);
    }
    for (CWidget* w : m_outlined)
        if (w && w->GetCtl())
            w->GetCtl()->DrawDragOutline(dc, m_dx, m_dy, m_dw, m_dh);
    painter.restore();
}

void CPanelWnd::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    // The overlay is painted over the finished picture and never into it, so a drag can move its
    // outlines without the widgets being drawn again.
    p.drawImage(0, 0, Image());
    PaintOverlay(p);
}

void CPanelWnd::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The picture takes the new size before CatchUpWithNow brings scroll position and widgets up
    // to date.
    Resize(viewport()->width(), viewport()->height());
    CatchUpWithNow();
}

void CPanelWnd::CatchUpWithNow()
{
    UpdateScrollBars();
    // Widgets may have missed Now changes while the window was hidden or small.
    if (m_panel)
        m_panel->UpdateToTime(m_panel->GetNow(), 0);
    viewport()->update();
}

bool CPanelWnd::viewportEvent(QEvent* event)
{
    // Keys and wheel stay ours; the base would scroll the bars itself.
    if (event->type() == QEvent::Wheel)
        return false;
    return QAbstractScrollArea::viewportEvent(event);
}

// Events to the mode's handlers.

void CPanelWnd::mousePressEvent(QMouseEvent* event)
{
    const QPoint pt = PanelPoint(event->position());
    const unsigned keys = MouseKeys(event->buttons(), event->modifiers());
    // Keys go to the widget with the focus, so a click has to bring it here.
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        // On a press, buttons() already includes the new button; a left press while the right one
        // is held is ignored.
        if (event->buttons() & Qt::RightButton)
            return;
        if (IsDesign())
            DesignLButtonDown(pt.x(), pt.y(), keys, false);
        else
            UseLButtonDown(pt.x(), pt.y(), keys, false);
    } else if (event->button() == Qt::RightButton && IsDesign()) {
        // The right button acts only in design mode, and not during a left press.
        if (!(event->buttons() & Qt::LeftButton))
            DesignRButtonDown(pt.x(), pt.y(), keys);
    }
}

void CPanelWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || (event->buttons() & Qt::RightButton))
        return;
    const QPoint pt = PanelPoint(event->position());
    const unsigned keys = MouseKeys(event->buttons(), event->modifiers());
    // Qt sends a double click in place of the second press, so it is passed on as a button down
    // with the last argument true; otherwise that press would be lost.
    if (IsDesign())
        DesignLButtonDown(pt.x(), pt.y(), keys, true);
    else
        UseLButtonDown(pt.x(), pt.y(), keys, true);
}

void CPanelWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = PanelPoint(event->position());
    const unsigned keys = MouseKeys(event->buttons(), event->modifiers());
    if (IsDesign())
        DesignMouseMove(pt.x(), pt.y(), keys);
    else
        UseMouseMove(pt.x(), pt.y(), keys);
}

void CPanelWnd::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pt = PanelPoint(event->position());
    const unsigned keys = MouseKeys(event->buttons(), event->modifiers());
    // On a release, buttons() no longer includes the released button, so this tells whether the
    // other one is still down. These are Qt's button bits, not a MouseKeys word.
    const unsigned held = event->buttons() & (Qt::LeftButton | Qt::RightButton);
    if (event->button() == Qt::LeftButton) {
        if (IsDesign())
            DesignLButtonUp(pt.x(), pt.y(), keys);
        else
            UseLButtonUp(pt.x(), pt.y(), keys);
    } else if (event->button() == Qt::RightButton) {
        if (IsDesign())
            DesignRButtonUp(pt.x(), pt.y(), held);
        else
            UseRButtonUp(pt.x(), pt.y(), held);
    }
}

void CPanelWnd::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Design mode uses the arrows to nudge by one unit; in use mode the same keys scroll. Keys not
    // taken here go on to the host below.
    if (IsDesign()) {
        switch (key) {
        case Qt::Key_Control: DesignControlKey(true); return;
        case Qt::Key_Escape: DesignCancelMode(); return;
        case Qt::Key_Left: Nudge(-1, 0); return;
        case Qt::Key_Up: Nudge(0, -1); return;
        case Qt::Key_Right: Nudge(1, 0); return;
        case Qt::Key_Down: Nudge(0, 1); return;
        default: break;
        }
    } else {
        int code = -1;
        Qt::Orientation orientation = Qt::Vertical;
        switch (key) {
        case Qt::Key_PageUp: code = kSbPageUp; break;
        case Qt::Key_PageDown: code = kSbPageDown; break;
        case Qt::Key_End: code = kSbBottom; break;
        case Qt::Key_Home: code = kSbTop; break;
        case Qt::Key_Up: code = kSbLineUp; break;
        case Qt::Key_Down: code = kSbLineDown; break;
        // Sideways scrolling uses the line codes too; the orientation tells the two apart.
        case Qt::Key_Left: code = kSbLineUp, orientation = Qt::Horizontal; break;
        case Qt::Key_Right: code = kSbLineDown, orientation = Qt::Horizontal; break;
        default: break;
        }
        // A scroll key ends here even when it only beeps, so it reaches neither the widget, the
        // host nor the base class.
        if (code >= 0) {
            // The widget holding the mouse keeps the view still.
            if (m_capture)
                IPanelMetrics::Get().Beep();
            else
                Scroll(orientation, code, 0);
            return;
        }
        // Keys without text, such as function keys, skip UseChar; for the others only the first
        // UTF-16 unit is passed.
        if (!event->text().isEmpty() && UseChar(event->text().at(0).unicode()))
            return;
    }
    // The host gets what the panel did not use, except while a widget holds the mouse; the base
    // class comes last.
    if (m_panel && m_panel->GetHostApp() && !m_capture && m_panel->GetHostApp()->HandleKey(key))
        return;
    QAbstractScrollArea::keyPressEvent(event);
}

void CPanelWnd::keyReleaseEvent(QKeyEvent* event)
{
    // Counterpart of the press, which sent true: the design handlers learn that Control was let
    // go.
    if (IsDesign() && event->key() == Qt::Key_Control) {
        DesignControlKey(false);
        return;
    }
    QAbstractScrollArea::keyReleaseEvent(event);
}
