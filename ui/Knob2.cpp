// Rotary knob.
#include "ui/Knob2.h"

#include "ui/ControlDrawing.h"
#include "ui/ControlPictures.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <cmath>
#include <memory>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;

// Shared by all knobs: the cursors, and the vertical drag of the knob that holds the mouse.
struct CKnobClass {
    // The drag state can be shared because one knob at a time holds the mouse. accumulated counts
    // the pixels moved since the press, upward positive.
    QCursor vertical = LoadGroupCursor("DRAG_VERTICAL");
    QCursor circular = LoadGroupCursor("DRAG_CIRCULAR");
    bool verticalDrag = false;
    int accumulated = 0;
};
// Counts the living knobs: the first one creates the shared cursors and the last one frees them.
int g_knobCount = 0;
std::unique_ptr<CKnobClass> g_knobClass;

CRect ScreenRect()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? CRect(s->geometry()) : CRect(0, 0, 0, 0);
}

int RoundHalfUp(float v)
{
    int i = static_cast<int>(v);
    if (v - static_cast<float>(i) > 0.5f)
        ++i;
    return i;
}
}  // namespace

CMFC_Knob2::CMFC_Knob2(QWidget* parent) : CWnd(parent), CValueRange(0.0f), m_backColor(GetSysColor(COLOR_BTNFACE))
{
    if (g_knobCount++ == 0)
        g_knobClass = std::make_unique<CKnobClass>();
    // Without tracking, Qt reports moves only while a button is down, and OnMouseMove could not
    // change the cursor on hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

CMFC_Knob2::~CMFC_Knob2()
{
    if (--g_knobCount == 0)
        g_knobClass.reset();
}

bool CMFC_Knob2::IsVerticalDrag()
{
    return g_knobClass && g_knobClass->verticalDrag;
}

void CMFC_Knob2::Init(float minimum, float maximum, float value, float, float lowerLimit, float upperLimit,
                      int radius, int, int, int, int, COLORREF backColor, COLORREF color)
{
    SetRange(minimum, maximum, value, lowerLimit, upperLimit);
    m_radius = radius;
    m_backColor = backColor;
    m_color = color;
    m_dragging = 0;
    m_focused = 0;
}

bool CMFC_Knob2::GetRightClickPoint(QPoint* pt) const
{
    if (m_pressPt == QPoint(-1, -1))
        return false;
    if (pt)
        *pt = m_pressPt;
    return true;
}

void CMFC_Knob2::SetDefaultValue(float v)
{
    m_default = ClampBetweenEnds(v);
}

void CMFC_Knob2::SetMin(float a)
{
    // The value and the maximum are raised after the minimum: with 0 to 10 and value 4, a minimum
    // of 12 leaves all three at 12. The limits stay as they are, and nothing is posted or
    // repainted.
    m_min = a;
    if (m_value < a)
        m_value = a;
    if (m_max < m_min)
        m_max = m_min;
}

void CMFC_Knob2::SetMax(float a)
{
    m_max = a;
    if (m_value > a)
        m_value = a;
    if (m_min > m_max)
        m_min = m_max;
}

void CMFC_Knob2::SetValue(float v, int force)
{
    // The value is clamped before the comparison, so a request beyond a limit the knob already
    // rests on counts as no change.
    v = ClampToLimits(v);
    if (v != m_value) {
        m_value = v;
        PostCommandToParent(this, VCN_VALUECHANGED);
    } else if (force) {
        PostCommandToParent(this, VCN_VALUECHANGED);
    }
    // A small change may leave the tip on the same pixel; the parent is still told, but no repaint
    // is spent on it.
    if (UpdatePointer())
        update();
}

void CMFC_Knob2::SetColor(COLORREF c)
{
    m_color = c;
    update();
}

void CMFC_Knob2::SetLocked(int locked)
{
    m_locked = locked;
    update();
}

double CMFC_Knob2::AngleOf(QPoint pt) const
{
    const double dx = pt.x() - m_cx, dy = pt.y() - m_cy;
    // Swapping the arguments of atan2 and negating puts zero straight down, as y grows downward.
    // Left of the centre gives pi/2, the top pi, and the right 3*pi/2 once the negative result is
    // lifted by a full turn.
    double a = -std::atan2(dx, dy);
    if (a < 0)
        a += 2 * kPi;
    return a;
}

int CMFC_Knob2::ValueFromVertical(QPoint pt, int ignoreLimits)
{
    // Works from the value at press and the whole offset, so rounding does not build up over a
    // drag. With a range of 0 to 100, a pixel is worth 0.5: 20 pixels up from 30 give 40.
    float v = static_cast<float>(m_cy - pt.y()) * ((m_max - m_min) * 0.005f) + m_valueAtPress;
    v = ClampBetweenEnds(v);
    if (!ignoreLimits)
        v = ClampBetweenLimits(v);
    m_value = v;
    return UpdatePointer();
}

int CMFC_Knob2::ValueFromAngle(QPoint pt, int ignoreLimits)
{
    const double a = AngleOf(pt);
    // The wrap guard: once the pointer has gone into a lower quarter, it holds until the mouse comes
    // back through the upper quarter on the same side, so the value never jumps across the gap.
    if (a > 1.5 * kPi && !m_leftEnd)
        m_rightEnd = 1;
    if (a < 0.5 * kPi && !m_rightEnd)
        m_leftEnd = 1;
    if (a > kPi && a < 1.5 * kPi)
        m_rightEnd = 0;
    if (a > 0.5 * kPi && a < kPi)
        m_leftEnd = 0;
    // Example: dragging past the upper end to 5.5 sets m_rightEnd. Moving on through the bottom to
    // 0.5 then returns here with the value kept, instead of dropping to the lower end. Coming back
    // between pi and 1.5 pi clears the flag.
    if ((a < 1.5 * kPi && m_rightEnd) || (a > 0.5 * kPi && m_leftEnd))
        return 0;
    // Inside the gap the value snaps to the nearer limit, not to the minimum or maximum, whatever
    // ignoreLimits says.
    if (a < m_gap) {
        m_value = m_lower;
    } else if (a > 2 * kPi - m_gap) {
        m_value = m_upper;
    } else {
        // The usable sweep is a full turn less a gap on either side of the bottom. At the top, a
        // is pi, so the fraction is one half and a scale of 0 to 100 gives 50.
        float v = m_min + (m_max - m_min) * static_cast<float>((a - m_gap) / (2 * kPi - 2 * m_gap));
        v = ClampBetweenEnds(v);
        if (!ignoreLimits)
            v = ClampBetweenLimits(v);
        m_value = v;
    }
    return UpdatePointer();
}

int CMFC_Knob2::UpdatePointer()
{
    // The size is taken from the window once, on the first call; this replaces a radius stored
    // earlier.
    if (m_geometryPending) {
        m_radius = width() / 2;
        m_cx = width() / 2;
        m_cy = m_cx;
        m_geometryPending = 0;
    }
    const float span = m_max - m_min;
    // An empty range would divide by zero, so the pointer then rests at the start of the scale.
    const float frac = span != 0.0f ? (m_value - m_min) / span : 0.0f;
    // Turns the clockwise scale angle into the usual counter-clockwise one for cos and sin. Half
    // way along the scale this is pi/2, straight up. y is subtracted below because it grows
    // downward.
    const double angle = 1.5 * kPi - m_gap - frac * (2 * kPi - 2 * m_gap);
    const float length = static_cast<float>(m_radius - 3);
    const float x = static_cast<float>(m_cx) + static_cast<float>(std::cos(angle)) * length;
    const float y = static_cast<float>(m_cy) - static_cast<float>(std::sin(angle)) * length;
    const QPoint tip(RoundHalfUp(x), RoundHalfUp(y));
    // Comparing whole pixels lets the callers skip repaints that would show no difference.
    if (tip == m_tip)
        return 0;
    m_tip = tip;
    return 1;
}

void CMFC_Knob2::OnLButtonDown(unsigned flags, QPoint pt)
{
    if (m_locked)
        return;
    m_mouseFlags = flags;
    m_valueAtPress = m_value;
    // A press can come before the first paint, and the distance below needs the centre and radius.
    if (m_geometryPending)
        UpdatePointer();
    const double dx = pt.x() - m_cx, dy = pt.y() - m_cy;
    const double r = std::sqrt(dx * dx + dy * dy) / m_radius;
    int changed;
    if (r < 0.5) {
        m_pressPt = mapToGlobal(pt);
        const CRect screen = ScreenRect();
        // A column one pixel wide and as high as the screen leaves the pointer only vertical
        // movement.
        const CRect column(m_pressPt.x(), 0, m_pressPt.x() + 1, screen.Height());
        ConfineCursor(&column);
        g_knobClass->verticalDrag = true;
        g_knobClass->accumulated = 0;
        changed = 1;
    } else {
        // Outside half the radius the value goes to the pressed angle at once, before any
        // movement.
        changed = ValueFromAngle(pt, 0);
        g_knobClass->verticalDrag = false;
    }
    // The window system keeps the mouse with the pressed window until the release: that is the
    // capture the drag needs.
    setFocus(Qt::MouseFocusReason);
    m_dragging = 1;
    if (changed)
        update();
    PostCommandToParent(this, VCN_LBUTTONDOWN);
    // Posted on every accepted press, even when the value stayed the same; the drag moves below do
    // likewise.
    PostCommandToParent(this, VCN_VALUECHANGED);
}

void CMFC_Knob2::OnMouseMove(unsigned flags, QPoint pt)
{
    if (m_locked)
        return;
    m_mouseFlags = flags;
    if (!m_dragging) {
        if (m_geometryPending)
            UpdatePointer();
        const double dx = pt.x() - m_cx, dy = pt.y() - m_cy;
        // The same half radius as in OnLButtonDown, so the cursor tells in advance which drag a
        // press would start.
        if (std::sqrt(dx * dx + dy * dy) < m_radius * 0.5)
            setCursor(g_knobClass->vertical);
        else
            setCursor(Qt::ArrowCursor);
        return;
    }
    if (!(flags & MK_LBUTTON))
        return;
    int moved = 0;
    if (g_knobClass->verticalDrag) {
        KeepCursorConfined();
        const QPoint sp = mapToGlobal(pt);
        // A move at the anchor's height, such as one following a warp back to it, adds nothing.
        if (sp.y() != m_pressPt.y()) {
            setCursor(g_knobClass->vertical);
            g_knobClass->accumulated += m_pressPt.y() - sp.y();
            // ValueFromVertical subtracts y from m_cy, so this point hands it exactly the
            // accumulated offset: 3 pixels up and then 2 more count as 5.
            moved = ValueFromVertical(QPoint(0, m_cy - g_knobClass->accumulated), 0);
            // Where the platform does not warp the pointer, the next move is measured from here.
            if (!WarpCursor(m_pressPt))
                m_pressPt = sp;
        }
        // Example: pressed at 90 on a scale of 0 to 100 with the upper limit 100, the step is 0.5
        // and the offset is held at 20, so one pixel down gives 99.5. Equal ends make the step
        // zero, and the division is skipped.
        const float step = (m_max - m_min) * 0.005f;
        if (step != 0.0f) {
            // At a limit the offset is pulled back, so reversing the drag acts at once.
            if (m_value >= m_upper)
                g_knobClass->accumulated = static_cast<int>((m_upper - m_valueAtPress) / step);
            else if (m_value <= m_lower)
                g_knobClass->accumulated = static_cast<int>((m_lower - m_valueAtPress) / step);
        }
    } else {
        moved = ValueFromAngle(pt, 0);
    }
    if (moved)
        update();
    PostCommandToParent(this, VCN_MOUSEMOVE);
    PostCommandToParent(this, VCN_VALUECHANGED);
}

void CMFC_Knob2::OnLButtonUp(unsigned, QPoint)
{
    if (m_locked)
        return;
    ConfineCursor(nullptr);
    m_dragging = 0;
    // The wrap guard belongs to one drag; a flag left set could block the next press on the other
    // side.
    m_leftEnd = m_rightEnd = 0;
    if (g_knobClass)
        g_knobClass->verticalDrag = false;
    PostCommandToParent(this, VCN_LBUTTONUP);
}

void CMFC_Knob2::OnRButtonDown(unsigned flags, QPoint pt)
{
    // m_pressPt is also the anchor of a vertical drag, so a right press must not overwrite it
    // while the left button is down.
    if (m_locked || (flags & MK_LBUTTON))
        return;
    m_pressPt = pt;
    PostCommandToParent(this, VCN_RBUTTONDOWN);
}

void CMFC_Knob2::OnLButtonDblClk(unsigned, QPoint)
{
    if (m_locked)
        return;
    // SetValue posts its code while the double-click is sent, so the parent hears of the
    // double-click before it handles the change.
    SetValue(m_default, 0);
    SendCommandToParent(this, VCN_LBUTTONDBLCLK);
}

bool CMFC_Knob2::OnKeyDown(QKeyEvent* e)
{
    StepByKey(this, e);
    return true;
}

void CMFC_Knob2::OnSetFocus()
{
    m_focused = 1;
    SendCommandToParent(this, VCN_SETFOCUS);
    update();
}

void CMFC_Knob2::OnKillFocus()
{
    m_focused = 0;
    update();
}

void CMFC_Knob2::OnPaint(CDC& dc)
{
    m_cx = m_cy = width() / 2;
    if (m_geometryPending)
        UpdatePointer();
    const int d = std::min(width(), height());
    int size = d - 2, x0 = 1, y0 = 1;
    const QPen black(Qt::black, 1), white(Qt::white, 1), face(ToQColor(GetSysColor(COLOR_BTNFACE)), 1);

    DrawEllipse(dc, CRect(x0, y0, x0 + size, y0 + size), black,
                QBrush(ToQColor(m_locked ? m_color : GetSysColor(COLOR_BTNSHADOW))));
    size -= 2;
    x0 += 1;
    y0 += 1;

    // Three lines, two of them shifted by one pixel to the left or up, thicken the pointer. They
    // are drawn before the cap, which covers their inner end.
    dc.SelectPen(white);
    dc.MoveTo(m_tip.x() - 1, m_tip.y());
    dc.LineTo(m_cx - 1, m_cy);
    dc.MoveTo(m_tip.x(), m_tip.y() - 1);
    dc.LineTo(m_cx, m_cy - 1);
    dc.MoveTo(m_tip.x(), m_tip.y());
    dc.LineTo(m_cx, m_cy);

    // For a knob 40 pixels wide, size is now 36, so q is 9 and the cap spans 11 to 30 round the
    // centre at 20. The coloured disc in it has radius 6.
    const int q = size / 4;
    const CRect ring(x0, y0, x0 + size, y0 + size), inner(x0 + 1, y0 + 1, x0 + size - 1, y0 + size - 1);
    const CRect cap(m_cx - q, m_cy - q, m_cx + q + 1, m_cy + q + 1);
    auto lowerLeft = [](const CRect& r) { return QPoint(r.left, r.bottom); };
    auto upperRight = [](const CRect& r) { return QPoint(r.right, r.top); };
    // Shadow on the ring's lower right and the cap's upper left, light on the other halves: the
    // ring looks raised and the cap sunk.
    DrawArc(dc, ring, lowerLeft(ring), upperRight(ring), black);
    DrawArc(dc, inner, lowerLeft(inner), upperRight(inner), black);
    DrawArc(dc, cap, upperRight(cap), lowerLeft(cap), black);
    DrawArc(dc, ring, upperRight(ring), lowerLeft(ring), face);
    DrawArc(dc, inner, upperRight(inner), lowerLeft(inner), face);
    DrawArc(dc, cap, lowerLeft(cap), upperRight(cap), face);

    // A very small knob would make the radius zero or negative, so it is held at 1.
    const int r = std::max(1, q - 3);
    DrawEllipse(dc, CRect(m_cx - r, m_cy - r, m_cx + r + 1, m_cy + r + 1), face, QBrush(ToQColor(m_color)));

    // Every paint starts from a clean picture, so the focus rectangle is drawn whenever focused.
    if (m_focused)
        dc.DrawFocusRect(GetClientRect());
    m_focusShown = m_focused;
}
