// Zoom bar.
#include "ui/ZoomFader.h"

#include "platform/sys/SysClock.h"
#include "platform/ui/Window.h"
#include "ui/ControlDrawing.h"
#include "ui/ZoomedFader.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QToolTip>
#include <cmath>

namespace {
// Turns mouse, key and timer input on a horizontal or vertical bar into a value and reports to the
// parent with ZFN codes. A plain press starts a drag that MouseMove carries on, opens the popup
// or, on an end button, starts a repeat; Shift jumps to a limit or the default. StartRepeat, Pump
// and EndRepeat run the repeat from the mouse button state, the last pointer position and this
// clock, which all bars share. The popup's reports come back through OnCommand. OnPaint draws from
// GetFraction, and dragging goes the other way through ValueFromFraction.
std::function<uint32_t()>& Clock()
{
    static std::function<uint32_t()> c = [] { return GetMsecTime(); };
    return c;
}
constexpr int kRepeatTimer = 1;
// The tool-tip request's text buffer, terminator included.
constexpr int kTipBufferSize = 80;
}  // namespace

void CZoomFader::SetClock(std::function<uint32_t()> clock)
{
    // An empty function brings back the system time, so Clock() can be called without a check.
    Clock() = clock ? std::move(clock) : std::function<uint32_t()>([] { return GetMsecTime(); });
}

// The values are stored as given, without clamping. A step of 0 becomes a twentieth of the range,
// 5 for 0 to 100. m_valueAtPress starts as the value, so Escape before a first press goes back to
// the starting value.
CZoomFader::CZoomFader(float minimum, float maximum, float lowerLimit, float upperLimit, float value,
                       float defaultValue, int scale, int orientation, const QString& title, const QString& text2,
                       int popupMode, COLORREF color2, COLORREF barColor, int bipolar, int thickness, int length,
                       int crossAxis, int endButtons, int toolTips, float step, int placement, int focusable,
                       QWidget* parent)
    : CWnd(parent), m_min(minimum), m_max(maximum), m_lower(lowerLimit), m_upper(upperLimit),
      m_default(defaultValue), m_value(value), m_valueAtPress(value), m_scale(scale), m_orientation(orientation),
      m_title(title), m_text2(text2), m_popupMode(popupMode), m_crossAxis(crossAxis), m_endButtons(endButtons),
      m_toolTips(toolTips), m_step(step != 0.0f ? step : (maximum - minimum) * 0.05f), m_placement(placement),
      m_color2(color2), m_barColor(barColor), m_bipolar(bipolar), m_thickness(thickness), m_length(length),
      m_focusable(focusable)
{
    // Moves must arrive with no button down too, for the cursor shape and ZFN_MOVED.
    setMouseTracking(true);
    setFocusPolicy(focusable ? Qt::ClickFocus : Qt::NoFocus);
}

CZoomFader::~CZoomFader()
{
    KillTimer(kRepeatTimer);
    delete m_popup.data();
}

QString CZoomFader::ToolTipText(const QString& title)
{
    // Cut to the buffer's size less the terminator, never inside a character.
    const QByteArray utf8 = title.toUtf8();
    // 78 ASCII letters and a two-byte character make 80 bytes: the cut at 79 would fall on the
    // second byte of the character, so the loop steps back to 78.
    int n = std::min<int>(static_cast<int>(utf8.size()), kTipBufferSize - 1);
    while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
        --n;
    return QString::fromUtf8(utf8.constData(), n);
}

bool CZoomFader::IsDragAxisVertical() const
{
    // Orientation 1 is horizontal; m_crossAxis makes the drag run across the bar instead of along
    // it.
    return (m_orientation == 0 && !m_crossAxis) || (m_orientation == 1 && m_crossAxis);
}

float CZoomFader::GetFraction() const
{
    float f = 0.0f;
    // On the logarithmic scale equal ratios take equal distances: 100 between 10 and 1000 is log
    // 10 / log 100 = 0.5. The logarithms need positive numbers, so otherwise the fraction stays 0.
    if (m_scale == 1) {
        if (m_min > 0.0f && m_max > 0.0f && m_value > 0.0f && m_max != m_min)
            f = static_cast<float>(std::log(m_value / m_min) / std::log(m_max / m_min));
    } else if (m_max != m_min) {
        f = (m_value - m_min) / (m_max - m_min);
    }
    return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
}

// The inverse of GetFraction: 0.5 between 10 and 1000 gives 10 * 100^0.5 = 100 on the logarithmic
// scale and 505 on the linear one.
float CZoomFader::ValueFromFraction(float f) const
{
    if (m_scale == 1) {
        if (m_min <= 0.0f || m_max <= 0.0f)
            return m_min;
        return static_cast<float>(m_min * std::pow(static_cast<double>(m_max) / m_min, f));
    }
    return m_min + f * (m_max - m_min);
}

// Does not clamp, so callers keep to the limits themselves. Before the native window exists the
// value is stored but nothing is posted, and the result is 0.
int CZoomFader::SetPos(float value, int notify)
{
    m_value = value;
    if (!testAttribute(Qt::WA_WState_Created))
        return 0;
    if (notify)
        PostCommandToParent(this, ZFN_CHANGED);
    update();
    return 1;
}

void CZoomFader::SetBarSize(int a, int b, int repaint)
{
    if (m_orientation == 1) {
        m_length = a;
        m_thickness = b;
    } else {
        m_length = b;
        m_thickness = a;
    }
    if (repaint)
        update();
}

void CZoomFader::SetColor(COLORREF c)
{
    m_barColor = c;
    update();
}

void CZoomFader::SetColor2(COLORREF c)
{
    m_color2 = c;
    update();
}

// The end buttons are squares with the bar's thickness as side; the lower one is at the left or,
// on a vertical bar, at the bottom. A bar 20 wide and 200 high has it at y 180 to 200.
bool CZoomFader::OnLowerButton(QPoint pt) const
{
    const int W = width(), H = height(), x = pt.x(), y = pt.y();
    if (m_orientation == 1)
        return x >= 0 && x <= H && y >= 0 && y <= H;
    return y >= H - W && y <= H && x >= 0 && x <= W;
}

bool CZoomFader::OnUpperButton(QPoint pt) const
{
    const int W = width(), H = height(), x = pt.x(), y = pt.y();
    if (m_orientation == 1)
        return x >= W - H && x <= W && y >= 0 && y <= H;
    return y >= 0 && y <= W && x >= 0 && x <= W;
}

bool CZoomFader::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        // Tab is the bar's own key here, not a focus move.
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    if (e->type() == QEvent::ToolTip) {
        if (!m_toolTips)
            return false;
        auto* h = static_cast<QHelpEvent*>(e);
        QToolTip::showText(h->globalPos(), ToolTipText(m_title), this);
        return true;
    }
    return CWnd::event(e);
}

void CZoomFader::OnLButtonDown(unsigned flags, QPoint pt)
{
    m_buttons |= MK_LBUTTON;
    m_lastPt = pt;
    m_valueAtPress = m_value;
    // The window system keeps the mouse with the pressed window until the release: that is the
    // capture a drag needs.
    if (m_focusable) {
        setFocus(Qt::MouseFocusReason);
        update();
    }
    // A drag measures from this fraction, so the value does not jump to the pointer.
    m_fractionAtPress = GetFraction();
    m_dragging = 1;
    PostCommandToParent(this, ZFN_PRESSED);
    if (flags & MK_SHIFT) {
        // The pressed flags draw the button sunken and, while set, also stop MouseMove from
        // dragging.
        if (m_endButtons && OnLowerButton(pt)) {
            m_lowerPressed = 1;
            m_value = m_lower;
        } else if (m_endButtons && OnUpperButton(pt)) {
            m_upperPressed = 1;
            m_value = m_upper;
        } else {
            m_value = m_default;
        }
        update();
        PostCommandToParent(this, ZFN_CHANGED);
        return;
    }
    if (m_endButtons && (OnLowerButton(pt) || OnUpperButton(pt))) {
        setFocus(Qt::MouseFocusReason);
        StartRepeat(pt);
        return;
    }
    // The popup takes over from here; MouseMove does not drag in this mode, so it needs no press
    // point.
    if (m_popupMode) {
        OpenPopup();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_pressPt = pt;
}

void CZoomFader::OnLButtonDblClk(unsigned flags, QPoint pt)
{
    // The bar's window class takes no double-clicks: the second click is a press.
    OnLButtonDown(flags, pt);
}

void CZoomFader::OnRButtonDown(unsigned, QPoint pt)
{
    m_buttons |= MK_RBUTTON;
    m_lastPt = pt;
    if (m_endButtons && !m_repeating && (OnLowerButton(pt) || OnUpperButton(pt)))
        StartRepeat(pt);
}

void CZoomFader::StartRepeat(QPoint pt)
{
    m_multiplier = (m_buttons & MK_RBUTTON) ? 5 : 1;
    if (OnUpperButton(pt)) {
        m_direction = 1;
        m_upperPressed = 1;
    } else {
        m_direction = -1;
        m_lowerPressed = 1;
    }
    m_lastPt = pt;
    m_repeating = true;
    m_firstStep = true;
    // Due at once, so the Pump call below takes the first step without waiting for the timer.
    m_due = Clock()();
    update();
    Pump();
    // Pump may have ended the repeat; starting the timer then would leave it running with nothing
    // to do.
    if (m_repeating)
        SetTimer(kRepeatTimer, 10);
}

void CZoomFader::Pump()
{
    if (!m_repeating)
        return;
    if (!(m_buttons & (MK_LBUTTON | MK_RBUTTON)) ||
        !((m_endButtons && (OnLowerButton(m_lastPt) || OnUpperButton(m_lastPt))))) {
        EndRepeat();
        return;
    }
    const uint32_t now = Clock()();
    // The signed difference survives the wrap of the 32-bit clock: due at 5 and now 0xFFFFFFFB
    // gives -10, still 10 ms early.
    if (static_cast<int32_t>(now - m_due) < 0)
        return;
    bool changed = false;
    // At the limit nothing is posted, but the repeat goes on. Otherwise the last step is cut
    // short: 98 plus 5 stops at an upper limit of 100.
    if (m_direction > 0 && m_value != m_upper) {
        m_value = std::min(m_upper, m_value + static_cast<float>(m_multiplier) * m_step);
        changed = true;
    } else if (m_direction < 0 && m_value != m_lower) {
        m_value = std::max(m_lower, m_value - static_cast<float>(m_multiplier) * m_step);
        changed = true;
    }
    if (changed) {
        update();
        PostCommandToParent(this, (m_buttons & MK_RBUTTON) ? ZFN_RSTEP : ZFN_PRESSED);
        PostCommandToParent(this, ZFN_CHANGED);
    }
    // Steps come at about 0, 500, 550 and 600 ms, as closely as the 10 ms timer allows. Counting
    // from now rather than from the old due time avoids a burst of steps after a delay.
    m_due = now + (m_firstStep ? 500 : 50);
    m_firstStep = false;
}

void CZoomFader::EndRepeat()
{
    if (!m_repeating)
        return;
    m_repeating = false;
    KillTimer(kRepeatTimer);
    if (m_buttons & MK_LBUTTON)
        LeftRelease();
    else
        RightRelease();
}

void CZoomFader::OnTimer(int id)
{
    if (id == kRepeatTimer)
        Pump();
}

void CZoomFader::OnMouseMove(unsigned, QPoint pt)
{
    m_lastPt = pt;
    MouseMove(&pt);
}

// pt is null when the popup reports a move: that at most passes on ZFN_MOVED and leaves cursor and
// value alone.
void CZoomFader::MouseMove(const QPoint* pt)
{
    if (m_upperPressed || m_lowerPressed) {
        // During the auto-repeat the pointer only decides whether it goes on.
        if (m_repeating && pt && !(OnLowerButton(*pt) || OnUpperButton(*pt)))
            EndRepeat();
        return;
    }
    if (pt) {
        if (m_endButtons && (OnLowerButton(*pt) || OnUpperButton(*pt)))
            setCursor(Qt::ArrowCursor);
        else
            setCursor(IsDragAxisVertical() ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    }
    PostCommandToParent(this, ZFN_MOVED);
    if (m_popupMode || !m_dragging || !pt)
        return;
    // Up and right count as positive; y grows downwards, so the vertical difference is reversed.
    const int d = IsDragAxisVertical() ? m_pressPt.y() - pt->y() : pt->x() - m_pressPt.x();
    // The pointer must travel three bar lengths for the full range, which gives finer control. On
    // a bar of 100, 60 pixels from a fraction of 0.5 give 60 / 300 + 0.5 = 0.7.
    const float f = m_length != 0 ? static_cast<float>(d) / static_cast<float>(3 * m_length) + m_fractionAtPress
                                  : m_fractionAtPress;
    const float v = ValueFromFraction(std::clamp(f, 0.0f, 1.0f));
    // The limits may be narrower than the range or reversed, and std::clamp needs them in order.
    m_value = std::clamp(v, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    update();
    PostCommandToParent(this, ZFN_CHANGED);
}

void CZoomFader::LeftRelease()
{
    if (m_focusable) {
        setFocus(Qt::MouseFocusReason);
        update();
    }
    if (m_upperPressed || m_lowerPressed) {
        m_upperPressed = m_lowerPressed = 0;
        update();
    }
    m_dragging = 0;
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    PostCommandToParent(this, ZFN_RELEASED);
}

void CZoomFader::RightRelease()
{
    if (m_upperPressed || m_lowerPressed) {
        m_upperPressed = m_lowerPressed = 0;
        update();
    }
    PostCommandToParent(this, ZFN_RRELEASED);
}

void CZoomFader::OnLButtonUp(unsigned, QPoint pt)
{
    m_lastPt = pt;
    m_buttons &= ~MK_LBUTTON;
    LeftRelease();
    if (m_repeating && !(m_buttons & MK_RBUTTON))
        EndRepeat();
}

void CZoomFader::OnRButtonUp(unsigned, QPoint pt)
{
    m_lastPt = pt;
    m_buttons &= ~MK_RBUTTON;
    RightRelease();
    if (m_repeating && !(m_buttons & MK_LBUTTON))
        EndRepeat();
}

// Does not restore the value: OnKeyDown and OnCommand set it back and post ZFN_CHANGED before this
// posts ZFN_CANCELLED in place of ZFN_RELEASED.
void CZoomFader::CancelMode()
{
    m_dragging = 0;
    m_upperPressed = m_lowerPressed = 0;
    update();
    PostCommandToParent(this, ZFN_CANCELLED);
}

bool CZoomFader::OnKeyDown(QKeyEvent* e)
{
    const int vk = VirtualKeyOf(e);
    // The absolute value keeps ']' going up when the minimum is the larger end.
    const float step10 = std::fabs(m_max - m_min) * 0.1f;
    switch (vk) {
    case VK_ESCAPE:
        m_value = m_valueAtPress;
        PostCommandToParent(this, ZFN_CHANGED);
        CancelMode();
        return true;
    case VK_TAB:
        PostCommandToParent(this, (e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier)) ? ZFN_SHIFTTAB
                                                                                                       : ZFN_TAB);
        break;
    case VK_ADD:
    case VK_OEM_PLUS: SetPos(std::min(m_value + 1.0f, m_upper), 1); break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS: SetPos(std::max(m_value - 1.0f, m_lower), 1); break;
    case VK_OEM_6: SetPos(std::min(m_value + step10, m_upper), 1); break;
    case VK_OEM_4: SetPos(std::max(m_value - step10, m_lower), 1); break;
    default: return false;
    }
    PostCommandToParent(this, ZFN_CHANGED);
    PostCommandToParent(this, ZFN_KEYDOWN);
    return true;
}

void CZoomFader::OnSetFocus()
{
    update();
}

void CZoomFader::OnKillFocus()
{
    update();
}

void CZoomFader::OpenPopup()
{
    delete m_popup.data();
    auto* popup = new CZoomedFader(this);
    m_popup = popup;
    CRect r(QRect(mapToGlobal(QPoint(0, 0)), size()));
    const QScreen* s = QGuiApplication::primaryScreen();
    const QRect sr = s ? s->geometry() : QRect(0, 0, 0, 0);
    const int midX = sr.left() + sr.width() / 2, midY = sr.top() + sr.height() / 2;
    switch (m_placement) {
    case 0: r.OffsetRect(0, -20); break;
    case 1: r.OffsetRect(20, 0); break;
    case 2: r.OffsetRect(0, 20); break;
    case 3: r.OffsetRect(-20, 0); break;
    // Opens towards the middle of the screen so that it has room: a horizontal popup for a bar at
    // x 1500 on a screen 1920 wide starts at 1500 - 210 = 1290.
    case 4:
        if (popup->IsHorizontal())
            r.OffsetRect(r.left > midX ? -210 : 10, r.top > midY ? -50 : 10);
        else
            r.OffsetRect(r.left > midX ? -50 : 10, r.top > midY ? -210 : 10);
        break;
    default: break;
    }
    popup->Open(QPoint(r.left, r.top));
}

void CZoomFader::ClosePopup()
{
    if (CZoomedFader* p = m_popup.data()) {
        // Cleared first, so a call that comes back here during the closing finds no popup.
        // deleteLater lets popup code still running return before the object goes.
        m_popup = nullptr;
        p->Release();
        p->hide();
        p->deleteLater();
    }
}

bool CZoomFader::OnCommand(int, int code, QWidget*)
{
    switch (code - 0x8000) {
    case 0:
        if (m_popupMode) {
            ClosePopup();
            const float f = GetFraction();
            // Puts the pointer where the value now lies on the bar: length 200, thickness 20 and
            // fraction 0.5 give 20 + 0.5 * 160 = 100. On a vertical bar this counts from the
            // bottom.
            const int along = m_endButtons ? static_cast<int>(m_thickness + f * (m_length - 2 * m_thickness))
                                           : static_cast<int>(m_length * f);
            const QPoint local = m_orientation == 1 ? QPoint(along, m_thickness / 2)
                                                    : QPoint(m_thickness / 2, height() - along);
            WarpCursor(mapToGlobal(local));
        }
        LeftRelease();
        break;
    case 1:
        repaint();
        PostCommandToParent(this, ZFN_CHANGED);
        break;
    case 5: MouseMove(nullptr); break;
    case 6:
        if (m_popupMode)
            ClosePopup();
        m_value = m_valueAtPress;
        PostCommandToParent(this, ZFN_CHANGED);
        CancelMode();
        break;
    default: break;
    }
    return false;
}

void CZoomFader::DrawButton(CDC& dc, const CRect& r, bool pressed, bool plus)
{
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    if (pressed)
        dc.Draw3dRect(r, shadow, light);
    else
        dc.Draw3dRect(r, light, shadow);
    // The glyph sits in the square made odd-sized, so its lines have a middle.
    CRect g = r;
    // A width of 16 becomes 15, which leaves 7 columns on both sides of the middle one.
    if (g.Width() % 2 == 0)
        g.right -= 1;
    if (g.Height() % 2 == 0)
        g.bottom -= 1;
    const int mx = g.left + g.Width() / 2, my = g.top + g.Height() / 2;
    dc.SelectStockBlackPen();
    dc.MoveTo(g.left + 2, my);
    dc.LineTo(g.right - 2, my);
    if (plus) {
        dc.MoveTo(mx, g.top + 2);
        dc.LineTo(mx, g.bottom - 2);
    }
}

void CZoomFader::OnPaint(CDC& dc)
{
    if (m_sizePending) {
        // Cleared before resizing, so that a paint the resize brings on does not resize again.
        m_sizePending = 0;
        if (m_orientation == 1)
            resize(m_length, m_thickness);
        else
            resize(m_thickness, m_length);
    }
    const CRect client = GetClientRect();
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    const float f = GetFraction();
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    const int L = m_length, t = m_thickness, mg = m_margin;
    if (m_orientation == 1) {
        int x;
        if (m_endButtons) {
            dc.Draw3dRect(CRect(t, 0, L - t, t), light, shadow);
            DrawButton(dc, CRect(0, 0, t, t), m_lowerPressed != 0, false);
            DrawButton(dc, CRect(L - t, 0, L, t), m_upperPressed != 0, true);
            // The track between the buttons, less the margins, is spread over the fraction: length
            // 200, thickness 20, margin 0 and fraction 0.5 give 20 + 159 * 0.5 = 99 after
            // truncation.
            x = static_cast<int>(mg + t + (L - 2 * mg - 2 * t - 1) * f);
        } else {
            dc.Draw3dRect(CRect(0, 0, L, t), light, shadow);
            x = static_cast<int>(mg + (L - 2 * mg - 1) * f);
        }
        const int top = m_endButtons ? 2 : 1, bottom = m_endButtons ? t - 2 : t - 1;
        if (m_bipolar) {
            // A bipolar bar grows from the middle to the value, to either side.
            if (x > L / 2)
                dc.FillSolidRect(CRect(L / 2, top, x + 1, bottom), m_barColor);
            else
                dc.FillSolidRect(CRect(x, top, L / 2 + 1, bottom), m_barColor);
        } else {
            dc.FillSolidRect(CRect(m_endButtons ? t + 1 : 1, top, x + 1, m_endButtons ? height() - 2 : height() - 1),
                             m_barColor);
        }
    } else {
        int y;
        if (m_endButtons) {
            dc.Draw3dRect(CRect(0, t, t, L - t), light, shadow);
            DrawButton(dc, CRect(0, 0, t, t), m_upperPressed != 0, true);
            DrawButton(dc, CRect(0, L - t, t, L), m_lowerPressed != 0, false);
            // y falls as the value rises: with length 200, thickness 20 and margin 0, fraction 0
            // gives 179 at the bottom and 1 gives 20 at the top.
            y = static_cast<int>((L - t - mg - 1) - (L - 2 * mg - 2 * t - 1) * f);
        } else {
            dc.Draw3dRect(CRect(0, 0, t, L), light, shadow);
            y = static_cast<int>((L - mg - 1) - (L - 2 * mg - 1) * f);
        }
        const int left = m_endButtons ? 2 : 1, right = m_endButtons ? t - 2 : t - 1;
        const int mid = L / 2;
        if (m_bipolar) {
            if (f >= 0.5f)
                dc.FillSolidRect(CRect(left, y, right, mid + 1), m_barColor);
            else
                dc.FillSolidRect(CRect(left, mid - 1, right, y), m_barColor);
        } else {
            dc.FillSolidRect(CRect(left, y, right, m_endButtons ? L - t - 1 : L - 1), m_barColor);
        }
    }
    // Drawn last, so the bar does not paint over it.
    if (m_focusable && hasFocus())
        DrawDottedFrame(dc, 0, 0, width() - 1, height() - 1);
}
