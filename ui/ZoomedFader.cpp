// Zoom bar popup.
#include "ui/ZoomedFader.h"

#include "platform/ui/Window.h"
#include "ui/ControlDrawing.h"
#include "ui/ValueControl.h"
#include "ui/ZoomFader.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

// The popup follows the drag axis, not the bar's orientation: a horizontal bar dragged across gets
// a vertical popup. Without an owner it is horizontal and has no title.
CZoomedFader::CZoomedFader(CZoomFader* owner)
    : CWnd(owner), m_owner(owner), m_title(owner ? owner->GetTitleText() : QString())
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    m_font = CellHeightFont(QStringLiteral("Ariel"), 12);
    m_fontHeight = 12;
    m_horizontal = owner ? !owner->IsDragAxisVertical() : true;
    const int h = m_fontHeight;
    if (m_horizontal) {
        m_across = 40;
        m_start = 16;
        m_barPos = 20;
        m_labelPos = 27;
        m_travel = kLength - 2 * m_start;
    } else {
        // Half the font height stands in for the width of a character: a title of 10 characters
        // gives 10 * 6 = 60 pixels, a short one gets 50.
        m_across = std::max(50, static_cast<int>((h / 2) * m_title.size()));
        m_start = h + 2;
        m_barPos = 15;
        m_labelPos = 25;
        m_travel = kLength - 2 * m_start - kEndMargin;
    }
    setCursor(m_horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
}

CZoomedFader::~CZoomedFader()
{
    Release();
}

int CZoomedFader::OwnerId() const
{
    return m_owner ? m_owner->GetDlgCtrlID() : 0;
}

void CZoomedFader::Open(QPoint screenTopLeft)
{
    const int w = m_horizontal ? kLength : m_across, h = m_horizontal ? m_across : kLength;
    QPoint p = screenTopLeft;
    // QRect's right() and bottom() are the last pixels inside, hence the + 1. On a screen 1920
    // wide that starts at 0, a left edge at 1800 moves to 1720. The left and top checks come last,
    // so they win when the popup is larger than the screen.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect sr = s->geometry();
        if (p.x() + w > sr.right() + 1)
            p.setX(sr.right() + 1 - w);
        if (p.x() < sr.left())
            p.setX(sr.left());
        if (p.y() + h > sr.bottom() + 1)
            p.setY(sr.bottom() + 1 - h);
        if (p.y() < sr.top())
            p.setY(sr.top());
    }
    setGeometry(p.x(), p.y(), w, h);
    const CRect clip(p.x(), p.y(), p.x() + w, p.y() + h);
    ConfineCursor(&clip);
    show();
    grabMouse();
    grabKeyboard();
}

// Runs at the button's release or on Escape and again from the destructor, so a popup destroyed in
// mid-drag still gives up its grabs.
void CZoomedFader::Release()
{
    if (GetCursorConfinement())
        ConfineCursor(nullptr);
    releaseMouse();
    releaseKeyboard();
}

// Runs once, from the first OnPaint, and puts the pointer on the place of the current value, so
// that the drag goes on from there. At fraction 0.5 a horizontal popup puts it at x = 16 + 84 =
// 100, which OnMouseMove reads back as 84 / 168 = 0.5.
void CZoomedFader::FirstPaint()
{
    m_firstPaint = 0;
    m_windowRect = CRect(QRect(mapToGlobal(QPoint(0, 0)), size()));
    if (!m_owner)
        return;
    const float f = m_owner->GetFraction();
    if (m_horizontal)
        WarpCursor(QPoint(m_windowRect.left + m_start + static_cast<int>(f * m_travel), m_windowRect.top + m_barPos));
    else
        WarpCursor(QPoint(m_windowRect.left + m_barPos,
                          m_windowRect.top + (height() - m_start) - static_cast<int>(f * m_travel)));
    m_ticks.clear();
    const float span = m_owner->GetMax() - m_owner->GetMin();
    // An empty range puts the ticks at the low end instead of dividing by zero. In a range of 0 to
    // 100, a marking at 25 lands at x = 16 + 42 = 58.
    for (int i = 0; i < m_owner->GetMarkingCount(); ++i) {
        // Ticks sit on a linear scale, whatever the bar's scale.
        const float r = span != 0.0f ? (m_owner->GetMarking(i).value - m_owner->GetMin()) / span : 0.0f;
        m_ticks.push_back(m_horizontal ? static_cast<int>(m_start + r * m_travel)
                                       : static_cast<int>(kLength - m_start - r * m_travel));
    }
}

void CZoomedFader::OnPaint(CDC& dc)
{
    if (m_firstPaint)
        FirstPaint();
    const int w = width(), h = height();
    QImage mem(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    {
        // This block ends the painter before the finished image goes to the window.
        QPainter mp(&mem);
        CDC m(mp);
        const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
        m.FillSolidRect(CRect(0, 0, w, h), GetSysColor(COLOR_BTNFACE));
        m.Draw3dRect(CRect(0, 0, w, h), light, shadow);
        m.Draw3dRect(CRect(1, 1, w - 1, h - 1), light, shadow);
        m.SelectFont(m_font);
        m.SelectSolidPen(light);
        m.SetTextColor(GetSysColor(COLOR_BTNTEXT));
        m.SetBkMode(TRANSPARENT);
        const int fh = m_fontHeight, b = m_barPos, s = m_start, T = m_travel;
        if (m_owner) {
            // Markings added after the first paint have no tick position, so the smaller count
            // bounds the loop.
            for (int i = 0; i < m_owner->GetMarkingCount() && i < static_cast<int>(m_ticks.size()); ++i) {
                const QString& label = m_owner->GetMarking(i).label;
                const int tick = m_ticks[static_cast<size_t>(i)];
                if (m_horizontal) {
                    m.TextOut(tick - (static_cast<int>(label.size()) * fh / 2) / 2, m_labelPos, label);
                    m.MoveTo(tick, b - 5);
                    m.LineTo(tick, b - 3);
                } else {
                    m.TextOut(m_labelPos, tick - fh / 2, label);
                    m.MoveTo(b - 5, tick);
                    m.LineTo(b - 3, tick);
                }
            }
        }
        m.TextOut(5, 2, m_title);
        const float f = m_owner ? std::clamp(m_owner->GetFraction(), 0.0f, 1.0f) : 0.0f;
        const int F = static_cast<int>(f * T);
        const COLORREF bar = m_owner ? m_owner->GetBarColor() : RGB(0, 0, 0);
        const bool bipolar = m_owner && m_owner->IsBipolar();
        if (m_horizontal) {
            DrawRaisedFrame(m, CRect(s - 3, b - 6, s - 3 + T + 7, b + 6));
            DrawSunkenFrame(m, CRect(s - 1, b - 4, s - 1 + T + 3, b + 4));
            // A bipolar bar fills between the middle and the value: with T = 168, a fraction of
            // 0.75 fills x from 100 to 143, and 0.25 fills from 58 to 99.
            if (bipolar && f >= 0.5f)
                m.FillSolidRect(CRect(s + T / 2, b - 3, s + F + 1, b + 2), bar);
            else if (bipolar)
                m.FillSolidRect(CRect(s + F, b - 3, s + T / 2 - 1, b + 2), bar);
            else
                m.FillSolidRect(CRect(s, b - 3, s + F + 1, b + 2), bar);
        } else {
            const int e = kEndMargin;
            DrawRaisedFrame(m, CRect(b - 6, s + e - 2, b + 6, s + e - 2 + T + 7));
            DrawSunkenFrame(m, CRect(b - 4, s + e, b + 4, s + e + T + 3));
            // y grows downwards, so F is taken off the lower end: v is 14 + 15 + 157 = 186 at
            // fraction 0 and 29 at fraction 1.
            const int mid = s + e + T / 2, v = s + e + T - F;
            if (bipolar && f >= 0.5f)
                m.FillSolidRect(CRect(b - 3, v, b + 2, mid), bar);
            else if (bipolar)
                m.FillSolidRect(CRect(b - 3, mid, b + 2, v), bar);
            else
                m.FillSolidRect(CRect(b - 3, v, b + 2, s + e + T + 1), bar);
        }
    }
    dc.DrawImage(0, 0, mem);
}

void CZoomedFader::OnMouseMove(unsigned, QPoint pt)
{
    // Before the first paint has placed the pointer, a move would set the value from wherever the
    // button was pressed.
    if (m_firstPaint || !m_owner)
        return;
    KeepCursorConfined();
    // The distance from the low end can be negative or exceed the travel near the popup's edges;
    // the clamp below brings the value back within the limits.
    const int a = m_horizontal ? pt.x() - m_start : height() - m_start - pt.y();
    float v = m_owner->ValueFromFraction(static_cast<float>(a) / static_cast<float>(m_travel));
    // The two limits may come in either order, but std::clamp needs the lower one first.
    const float lo = std::min(m_owner->GetLowerLimit(), m_owner->GetUpperLimit());
    const float hi = std::max(m_owner->GetLowerLimit(), m_owner->GetUpperLimit());
    v = std::clamp(v, lo, hi);
    m_owner->SetPos(v, 1);
    PostCommand(m_owner, OwnerId(), ZFN_CHANGED, this);
    PostCommand(m_owner, OwnerId(), ZFN_MOVED, this);
    update();
}

void CZoomedFader::OnLButtonUp(unsigned, QPoint)
{
    Release();
    PostCommand(m_owner, OwnerId(), ZFN_RELEASED, this);
}

void CZoomedFader::OnLButtonDblClk(unsigned, QPoint) {}

// Leaves the value where the last move put it; the owner learns of the cancel only through the
// posted code.
void CZoomedFader::CancelMode()
{
    Release();
    PostCommand(m_owner, OwnerId(), ZFN_CANCELLED, this);
}

bool CZoomedFader::OnKeyDown(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        CancelMode();
        return true;
    }
    return false;
}
