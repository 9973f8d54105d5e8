// Horizontal pan fader.
#include "ui/PanFader.h"

#include "ui/ControlDrawing.h"

#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <cmath>
#include <memory>

namespace {
// Shared by all pan faders: the label font and the fine mode of the one holding the mouse.
struct CPanFaderClass {
    QFont font = CellHeightFont(QStringLiteral("MS Sans Serif"), 14);
    bool fineMode = false;
};
// Counts the live faders: the first one creates g_panClass and the last one frees it, so the
// members can use it without a check. IsFineMode is static and may run with no fader alive, hence
// its test.
int g_panCount = 0;
std::unique_ptr<CPanFaderClass> g_panClass;
constexpr COLORREF kGrooveColor = RGB(0x40, 0x40, 0x40);
}  // namespace

CMFC_PanFader::CMFC_PanFader(QWidget* parent)
    : CFaderWnd(parent), m_color(GetSysColor(COLOR_BTNSHADOW)), m_brushColor(GetSysColor(COLOR_BTNSHADOW))
{
    if (g_panCount++ == 0)
        g_panClass = std::make_unique<CPanFaderClass>();
    setFocusPolicy(Qt::ClickFocus);
    UpdateTravel();
}

CMFC_PanFader::~CMFC_PanFader()
{
    if (--g_panCount == 0)
        g_panClass.reset();
}

bool CMFC_PanFader::IsFineMode()
{
    return g_panClass && g_panClass->fineMode;
}

void CMFC_PanFader::UpdateTravel()
{
    // Six pixels stay free at each end, room for the pointer's half width of four: a width of 107
    // gives a travel from 6 to 100.
    m_left = 6;
    m_right = width() - 7;
}

void CMFC_PanFader::OnSize(int, int)
{
    UpdateTravel();
}

void CMFC_PanFader::Setup(float minimum, float maximum, float value, float lowerLimit, float upperLimit, int,
                          COLORREF color, const QString& label)
{
    SetRange(minimum, maximum, value, lowerLimit, upperLimit);
    m_color = color;
    m_brushColor = color;
    m_label = label;
}

float CMFC_PanFader::PixelToValue(bool ignoreLimits) const
{
    return ValueAlongTravel(m_pos - m_left, m_right - m_left, ignoreLimits);
}

int CMFC_PanFader::ValueToPixel(float v) const
{
    const float span = m_max - m_min;
    // An empty range would divide by zero; the pointer then rests at the left end.
    if (span == 0.0f)
        return m_left;
    // Adding 0.5 before the floor rounds to the nearest pixel: with a range of -1 to 1 and a
    // travel from 6 to 100, the value 0 gives 47 + 6 = 53.
    return static_cast<int>(
        std::floor((v - m_min) / span * static_cast<float>(m_right - m_left) + static_cast<float>(m_left) + 0.5f));
}

void CMFC_PanFader::SetValue(float v, int force)
{
    v = ClampToLimits(v);
    if (v != m_value) {
        m_value = v;
        // m_pos is left alone here; PaintFader derives it from the value at the repaint.
        update();
        SendCommandToParent(this, VCN_VALUECHANGED);
    } else if (force) {
        PostCommandToParent(this, VCN_VALUECHANGED);
    }
}

void CMFC_PanFader::SetColor(COLORREF c)
{
    m_color = c;
    m_brushColor = c;
    update();
}

void CMFC_PanFader::PressPointer(unsigned flags, QPoint pt)
{
    m_dragging = 1;
    m_mouseFlags = flags;
    m_pressX = pt.x();
    if (flags & MK_SHIFT) {
        // The middle is that of the whole range, not of the limits, so it still has to be clamped.
        m_value = ClampBetweenLimits((m_min + m_max) / 2);
        m_pos = ValueToPixel(m_value);
    } else {
        // Up to ten pixels away the press takes hold of the pointer without moving it, and m_grab
        // keeps the distance for the drag. With the pointer at 50, a press at 47 gives 3, and
        // moving on to 60 puts the pointer at 63. Farther away the pointer jumps to the mouse.
        if (std::abs(pt.x() - m_pos) <= 10) {
            m_grab = m_pos - pt.x();
        } else {
            m_grab = 0;
            // std::clamp needs its bounds in order, and a very narrow window breaks that: a width
            // of 10 makes m_right 3, below m_left at 6. The std::max then pins the pointer to
            // m_left.
            m_pos = std::clamp(pt.x(), m_left, std::max(m_left, m_right));
        }
        m_value = PixelToValue((flags & MK_CONTROL) != 0);
    }
    update();
    setFocus(Qt::MouseFocusReason);
    // Value and position are already new when the parent hears of the press, and the press is
    // reported before the value.
    SendCommandToParent(this, VCN_LBUTTONDOWN);
    SendCommandToParent(this, VCN_VALUECHANGED);
}

void CMFC_PanFader::OnLButtonDown(unsigned flags, QPoint pt)
{
    if (m_locked)
        return;
    PressPointer(flags, pt);
}

void CMFC_PanFader::OnRButtonDown(unsigned flags, QPoint pt)
{
    if (m_locked)
        return;
    m_rightPt = pt;
    // With the left button down too, this press starts the fine mode and sends no code. From here
    // on m_rightPt holds screen coordinates, while a plain right press leaves it in window
    // coordinates.
    if (flags & MK_LBUTTON) {
        // The fine mode's anchor: the pointer stays on this screen row, put back here at each step.
        m_rightPt = mapToGlobal(pt);
        const QScreen* s = QGuiApplication::primaryScreen();
        const int screenW = s ? s->geometry().width() : 0;
        const CRect row(0, m_rightPt.y(), screenW, m_rightPt.y() + 1);
        ConfineCursor(&row);
        g_panClass->fineMode = true;
        return;
    }
    m_mouseFlags = flags;
    SendCommandToParent(this, VCN_RBUTTONDOWN);
}

void CMFC_PanFader::OnMouseMove(unsigned flags, QPoint pt)
{
    if (m_locked)
        return;
    m_mouseFlags = flags;
    // The button flag alone is not enough: a drag also needs a press that began on this fader.
    if (!(flags & MK_LBUTTON) || !m_dragging)
        return;
    if (g_panClass->fineMode) {
        KeepCursorConfined();
        const QPoint sp = mapToGlobal(pt);
        // A move that ends on the anchor, such as one caused by putting the pointer back, changes
        // nothing.
        if (sp.x() != m_rightPt.x()) {
            const int d = sp.x() - m_rightPt.x();
            // The distance per event picks between two step sizes: with a range of 2 and a fine
            // step of 0.01, one to five pixels move the value by 0.02 and more than five by 0.2.
            const float step = m_fineStep * (m_max - m_min);
            if (d >= 1 && d <= 5)
                m_value += step;
            else if (d <= -1 && d >= -5)
                m_value -= step;
            else if (d > 5)
                m_value += 10 * step;
            else
                m_value -= 10 * step;
            // Bounded by the ends of the range, where the Shift press uses the limits.
            m_value = ClampBetweenEnds(m_value);
            // Here the value leads and the pixel follows, since a fine step can be smaller than a
            // pixel and would be lost in a round trip through m_pos. In the plain drag below the
            // pixel leads.
            m_pos = ValueToPixel(m_value);
            // Where the platform does not warp the pointer, the next step is measured from here.
            if (!WarpCursor(m_rightPt))
                m_rightPt = sp;
        }
    } else {
        m_pos = std::clamp(pt.x() + m_grab, m_left, std::max(m_left, m_right));
        m_value = PixelToValue((flags & MK_CONTROL) != 0);
    }
    update();
    SendCommandToParent(this, VCN_MOUSEMOVE);
    SendCommandToParent(this, VCN_VALUECHANGED);
}

void CMFC_PanFader::OnLButtonUp(unsigned flags, QPoint)
{
    if (m_locked)
        return;
    // The fine mode lasts until the left button is released, not the right one. Without this call
    // the pointer would stay confined after the drag.
    ConfineCursor(nullptr);
    g_panClass->fineMode = false;
    m_dragging = 0;
    m_mouseFlags = flags;
    update();
    SendCommandToParent(this, VCN_LBUTTONUP);
    SendCommandToParent(this, VCN_VALUECHANGED);
}

bool CMFC_PanFader::OnKeyDown(QKeyEvent* e)
{
    StepByKey(this, e);
    return false;
}

void CMFC_PanFader::OnPaint(CDC& dc)
{
    PaintFader(dc, true);
}

void CMFC_PanFader::PaintFader(CDC& dc, bool panStyle)
{
    // Travel and position are worked out again at each paint, so a value set by Setup or SetValue
    // shows in the right place and the next press is measured from the pointer as painted.
    UpdateTravel();
    m_pos = ValueToPixel(m_value);
    const int w = width(), h = height();
    // The picture is built off screen and copied in one go, so no half-drawn state shows. It is at
    // least 1 x 1, because a painter cannot open on an empty image.
    QImage mem(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    {
        // The inner block ends this painter before the image is copied below.
        QPainter mp(&mem);
        CDC m(mp);
        DrawFaderWell(m, GetClientRect(), m_locked != 0, m_color);
        int y0 = 4;
        if (!m_label.isEmpty()) {
            // y0 moves groove and pointer together: the groove takes rows 5 to 7 without a label
            // and rows 1 to 3 with one.
            y0 = 0;
            m.SelectFont(g_panClass->font);
            m.SetBkMode(OPAQUE);
            m.SetBkColor(m_locked ? m_color : GetSysColor(COLOR_BTNSHADOW));
            // The clip keeps a long label inside the frame and is undone at once, so that it does
            // not cut the marks and the pointer drawn later.
            mp.save();
            mp.setClipRect(QRect(1, 1, w - 3, h - 3));
            m.TextOut(10, 3, m_label);
            mp.restore();
        }
        m.SelectSolidPen(GetSysColor(COLOR_3DLIGHT));
        const int markTop = panStyle ? y0 + 2 : 2;
        m.MoveTo(m_left, markTop);
        m.LineTo(m_left, h / 2 + y0);
        m.MoveTo(m_right, markTop);
        m.LineTo(m_right, h / 2 + y0);
        if (panStyle) {
            // Rounded as in ValueToPixel, so that the pointer at the middle value sits on the
            // line: a travel from 6 to 100 gives 53 in both.
            const int cx = static_cast<int>(std::floor((m_left + m_right) * 0.5 + 0.5));
            m.SelectStockBlackPen();
            m.MoveTo(cx, 2);
            m.LineTo(cx, h - 2);
        }
        m.FillSolidRect(CRect(m_left, y0 + 1, m_right + 1, y0 + 4), kGrooveColor);
        m.SelectSolidPen(GetSysColor(COLOR_3DLIGHT));
        // A light edge on the right and along the bottom makes the groove look sunken.
        m.MoveTo(m_right, y0 + 1);
        m.LineTo(m_right, y0 + 3);
        m.LineTo(m_left - 1, y0 + 3);
        if (m_focused)
            DrawDottedFrame(m, 1, 1, w - 2, h - 2);
        // Drawn last, so that the pointer covers groove and marks; its tip marks m_pos.
        DrawPolygon(m, {{m_pos - 4, y0 + 1}, {m_pos + 4, y0 + 1}, {m_pos, y0 + 9}},
                    QPen(ToQColor(GetSysColor(COLOR_BTNSHADOW)), 1), QBrush(ToQColor(m_brushColor)));
    }
    dc.DrawImage(0, 0, mem);
}
