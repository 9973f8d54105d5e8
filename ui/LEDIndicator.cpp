// Round lamp.
#include "ui/LEDIndicator.h"

#include "ui/ControlDrawing.h"

CMFC_LEDIndicator::CMFC_LEDIndicator(QWidget* parent) : CWnd(parent), m_backColor(GetSysColor(COLOR_BTNFACE))
{
    setFocusPolicy(Qt::NoFocus);
}

void CMFC_LEDIndicator::Setup(int state, COLORREF onColor, COLORREF offColor, int transparent, COLORREF backColor)
{
    m_state = state;
    m_onColor = onColor;
    m_offColor = offColor;
    m_transparent = transparent;
    m_backColor = backColor;
}

void CMFC_LEDIndicator::SetState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    update();
}

void CMFC_LEDIndicator::OnPaint(CDC& dc)
{
    // Nothing erases this window's background, so when transparent the lamp goes straight over
    // what is already on the screen behind it.
    if (!m_transparent)
        dc.FillSolidRect(GetClientRect(), m_backColor);
    const COLORREF c = m_state ? m_onColor : m_offColor;
    const COLORREF half = RGB(GetRValue(c) >> 1, GetGValue(c) >> 1, GetBValue(c) >> 1);
    const QPen pen(ToQColor(half), 1);
    DrawEllipse(dc, CRect(1, 4, 10, 13), pen, QBrush(ToQColor(c)));
    DrawArc(dc, CRect(3, 6, 8, 11), QPoint(5, 6), QPoint(8, 9), pen);
}
