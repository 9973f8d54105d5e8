// Vertical fader.
#include "ui/Fader.h"

#include "ui/ControlDrawing.h"
#include "ui/ControlPictures.h"

#include <QKeyEvent>
#include <memory>

namespace {
// Shared by all faders, made with the first and dropped with the last.
struct CFaderClass {
    // Turns a value into a thumb row and mouse rows back into a value. m_value is what counts:
    // SetValue, presses and drags change it and notify the parent, and painting derives m_pos from
    // it again. The travel runs from m_top to m_bottom, with the maximum at the top, and follows
    // the height. The thumb picture is shared by all faders through a count of living ones, so
    // Thumb() may be called only while one exists.
    QImage thumb = LoadFaderThumb();
};
int g_faderCount = 0;
std::unique_ptr<CFaderClass> g_faderClass;
constexpr COLORREF kSlotColor = RGB(0x40, 0x40, 0x40);
}  // namespace

CMFC_Fader::CMFC_Fader(QWidget* parent) : CFaderWnd(parent)
{
    if (g_faderCount++ == 0)
        g_faderClass = std::make_unique<CFaderClass>();
    setFocusPolicy(Qt::ClickFocus);
    UpdateTravel();
}

CMFC_Fader::~CMFC_Fader()
{
    if (--g_faderCount == 0)
        g_faderClass.reset();
}

const QImage& CMFC_Fader::Thumb()
{
    return g_faderClass->thumb;
}

// Leaves 18 rows free at both ends: a height of 200 gives a travel from 18 to 182. Below a height
// of 36 the bottom lies above the top, which callers must allow for.
void CMFC_Fader::UpdateTravel()
{
    m_top = 18;
    m_bottom = height() - 18;
}

void CMFC_Fader::OnSize(int, int)
{
    UpdateTravel();
}

float CMFC_Fader::PixelToValue(bool ignoreLimits) const
{
    // Passes the distance up from the bottom and the length of the travel, since rows grow
    // downwards while values grow upwards.
    return ValueAlongTravel(m_bottom - m_pos, m_bottom - m_top, ignoreLimits);
}

int CMFC_Fader::ValueToPixel(float v) const
{
    const float span = m_max - m_min;
    // An empty range has no slope to divide by; the thumb rests at the bottom.
    if (span == 0.0f)
        return m_bottom;
    // With a range of 0 to 127 and a travel of 18 to 182, value 63 gives 100.6, so row 100.
    return static_cast<int>((v - m_min) / span * static_cast<float>(m_top - m_bottom) + static_cast<float>(m_bottom));
}

void CMFC_Fader::SetValue(float v, int force)
{
    v = ClampToLimits(v);
    // Compared after clamping, so a request beyond a limit already reached counts as no change;
    // force then still sends the code, without a redraw.
    if (v == m_value) {
        if (force)
            SendCommandToParent(this, VCN_VALUECHANGED);
        return;
    }
    m_value = v;
    const int pos = ValueToPixel(v);
    // Only the bands of the old and the new thumb are drawn again, each as tall as the thumb's
    // picture (it hangs 15 rows above its centre row and 18 below) and a row more below, where
    // the console's fader puts a thumb whose row it rounds up. Drawn even when the truncated row
    // stays: the rounded one may have moved.
    update(ThumbBand(m_pos));
    update(ThumbBand(pos));
    m_pos = pos;
    SendCommandToParent(this, VCN_VALUECHANGED);
}

QRect CMFC_Fader::ThumbBand(int pos) const
{
    return QRect(0, pos - 15, width(), Thumb().height() + 1);
}

void CMFC_Fader::SetColor(COLORREF c)
{
    m_color = c;
    update();
}

bool CMFC_Fader::HitsThumb(QPoint pt) const
{
    const int x0 = width() / 2 - 10;
    return m_pos - 17 <= pt.y() && pt.y() <= m_pos + 17 && x0 - 10 < pt.x() && pt.x() <= x0 + 10;
}

void CMFC_Fader::PressThumb(unsigned flags, QPoint pt)
{
    m_dragging = 1;
    m_mouseFlags = flags;
    m_pressY = pt.y();
    if (HitsThumb(pt)) {
        // Keeps the distance between pointer and centre row, so the thumb does not jump when
        // grabbed: row 100 pressed at 105 gives -5, and a move to 110 puts it at 105.
        m_grab = m_pos - pt.y();
    } else {
        m_grab = 0;
        // The inner max keeps the upper bound from falling below the lower one in a very low
        // window, where std::clamp would be undefined.
        m_pos = std::clamp(pt.y(), m_top, std::max(m_top, m_bottom));
    }
    const float old = m_value;
    m_value = PixelToValue((flags & MK_CONTROL) != 0);
    setFocus(Qt::MouseFocusReason);
    // The value is already the new one when the parent hears of the press; the change is reported
    // after it.
    SendCommandToParent(this, VCN_LBUTTONDOWN);
    if (m_value != old) {
        update();
        SendCommandToParent(this, VCN_VALUECHANGED);
    }
}

void CMFC_Fader::OnLButtonDown(unsigned flags, QPoint pt)
{
    if (m_locked)
        return;
    PressThumb(flags, pt);
}

void CMFC_Fader::OnMouseMove(unsigned flags, QPoint pt)
{
    if (m_locked)
        return;
    m_mouseFlags = flags;
    // While Shift is held, moves leave thumb and value alone; just the flags are recorded.
    if (!(flags & MK_LBUTTON) || !m_dragging || (flags & MK_SHIFT))
        return;
    // The plain drag row. In fine mode the way from the press is divided instead: pressed at 100,
    // pointer at 140, divisor 4 and no grab offset give row 110.
    int pos = pt.y() + m_grab;
    // Fine drag only where the range has more steps than the travel has pixels.
    if ((flags & MK_RBUTTON) && (m_max - m_min) > static_cast<float>(m_bottom - m_top) && m_fineDivisor != 0.0f)
        pos = static_cast<int>(static_cast<float>(m_pressY) + static_cast<float>(pt.y() - m_pressY) / m_fineDivisor +
                               static_cast<float>(m_grab));
    m_pos = std::clamp(pos, m_top, std::max(m_top, m_bottom));
    const float old = m_value;
    m_value = PixelToValue((flags & MK_CONTROL) != 0);
    // A move that leaves the value the same sends nothing and asks for no redraw.
    if (m_value != old) {
        update();
        SendCommandToParent(this, VCN_MOUSEMOVE);
        SendCommandToParent(this, VCN_VALUECHANGED);
    }
}

void CMFC_Fader::OnLButtonUp(unsigned flags, QPoint)
{
    if (m_locked)
        return;
    m_dragging = 0;
    m_mouseFlags = flags;
    update();
    SendCommandToParent(this, VCN_LBUTTONUP);
}

void CMFC_Fader::OnRButtonDown(unsigned flags, QPoint pt)
{
    // With the left button down, the right one serves the fine drag and is not reported as a press
    // of its own.
    if (m_locked || (flags & MK_LBUTTON))
        return;
    m_rightPt = pt;
    m_mouseFlags = flags;
    SendCommandToParent(this, VCN_RBUTTONDOWN);
}

bool CMFC_Fader::OnKeyDown(QKeyEvent* e)
{
    StepByKey(this, e);
    return true;
}

void CMFC_Fader::OnPaint(CDC& dc)
{
    // Travel and thumb row are worked out afresh, so the picture matches the value even if the
    // size or range has changed since.
    UpdateTravel();
    m_pos = ValueToPixel(m_value);
    const int w = width(), h = height();
    // At least one pixel each way, because a painter cannot work on an empty image.
    QImage mem(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    {
        QPainter mp(&mem);
        CDC m(mp);
        DrawFaderWell(m, GetClientRect(), m_locked != 0, m_color);
        const int x0 = w / 2 - 10;
        const COLORREF light = GetSysColor(COLOR_3DLIGHT);
        m.SelectSolidPen(light);
        const int tick = (m_bottom - m_top) / 10;
        // A travel of 164 gives a step of 16 and ticks from 18 to 178. Under 10 rows the step is
        // 0, and the guard on tick prevents an endless loop.
        for (int y = m_top; tick > 0 && y <= m_bottom; y += tick) {
            m.MoveTo(2, y);
            m.LineTo(x0 + 6, y);
            m.MoveTo(x0 + 14, y);
            m.LineTo(w - 2, y);
        }
        m.MoveTo(x0 + 12, m_top);
        m.LineTo(x0 + 12, m_bottom);
        m.LineTo(x0 + 8, m_bottom);
        m.MoveTo(x0 + 11, m_top + 1);
        m.LineTo(x0 + 11, m_bottom - 1);
        m.LineTo(x0 + 9, m_bottom - 1);
        if (m_focused)
            m.DrawFocusRect(CRect(2, 2, w - 2, h - 2));
        m.FillSolidRect(CRect(x0 + 8, m_top, x0 + 13, m_bottom), kSlotColor);
        m.SelectSolidPen(GetSysColor(COLOR_BTNSHADOW));
        m.MoveTo(x0 + 9, m_bottom - 1);
        m.LineTo(x0 + 9, m_top + 1);
        m.LineTo(x0 + 12, m_top + 1);
        mp.drawImage(QPoint(x0, m_pos - 15), Thumb(), QRect(0, 0, 20, 34));
    }
    dc.DrawImage(0, 0, mem);
    const int x0 = w / 2 - 10;
    // Drawn straight onto the target after the image has been copied, otherwise the copy would
    // cover it.
    DrawEllipse(dc, CRect(x0 + 8, m_pos - 3, x0 + 14, m_pos + 3), QPen(Qt::black, 1), QBrush(ToQColor(m_color)));
}
