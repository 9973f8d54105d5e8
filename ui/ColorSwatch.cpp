/*
 * Fills the widget's whole area with one colour and asks for a repaint when a different one is
 * set.
 */
#include "ui/ColorSwatch.h"

CColorSwatch::CColorSwatch(QWidget* parent) : CWnd(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CColorSwatch::SetColor(COLORREF color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void CColorSwatch::OnPaint(CDC& dc)
{
    dc.FillSolidRect(CRect(0, 0, width(), height()), m_color);
}
