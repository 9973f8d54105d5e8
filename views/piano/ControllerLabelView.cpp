/*
 * Paints the scale numbers beside a pane of controller values. Range, scale and kind are read from
 * m_pane at each paint, so a change of kind needs no more than a repaint here; without a pane a
 * plain 0..127 scale is shown. The top value is a copy that the pane sets through SetTopValue and
 * that OnScroll can also move.
 */
#include "views/piano/ControllerLabelView.h"

#include "platform/ui/InterfaceFont.h"
#include "platform/ui/SysColor.h"
#include "views/piano/ControllerView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>

CControllerLabelView::CControllerLabelView(CTunemillDoc* doc, QWidget* parent) : CView(doc, parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void CControllerLabelView::OnInitialUpdate()
{
    m_top = m_pane ? m_pane->GetMaxValue() : 127;
    update();
}

void CControllerLabelView::SetTopValue(int top)
{
    if (top == m_top)
        return;
    m_top = top;
    update();
}

void CControllerLabelView::OnDraw(QPainter& p, const QRect& clip)
{
    p.fillRect(clip, ToQColor(GetSysColor(COLOR_BTNFACE)));
    p.setPen(ToQColor(GetSysColor(COLOR_BTNTEXT)));
    p.setFont(CInterfaceFont::Normal());
    const QFontMetrics fm(p.font());
    const int m = m_pane ? m_pane->GetMaxValue() : 127;
    const int vpp = m_pane ? m_pane->GetValuesPerPixel() : 1;
    const bool wheel = m_pane && m_pane->GetKindNumber() == SControllerKind::kWheel;
    // 32 for a maximum of 127, giving labels at 32, 64 and 96; 4096 for 16383, which the wheel
    // shows as -4096, 0 and 4096.
    const int step = (m + 1) / 4;
    // Heights as the pane's: its scale over this pane's own top value.
    auto y = [&](int v) { return vpp == 1 ? m_top - v : (m_top - vpp / 2 - v) / vpp + 1; };
    auto label = [&](int v, int shown, int align) {
        const QString text = QString::number(shown) + QLatin1Char(' ');
        const int h = fm.height();
        // Centred on the value's row; the two end labels hang below or stand above theirs, so
        // neither is cut in half.
        int top = y(v) - h / 2;
        if (align > 0)
            top = y(v);
        else if (align < 0)
            top = y(v) - h;
        p.drawText(QRect(0, top, width(), h), Qt::AlignRight | Qt::AlignVCenter, text);
    };
    for (int v = step; v < m; v += step)
        label(v, wheel ? v - 8192 : v, 0);
    label(m, wheel ? 8191 : m, 1);
    label(0, wheel ? -8192 : 0, -1);
}

void CControllerLabelView::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.setClipRegion(e->region());
    OnDraw(p, e->rect());
}

bool CControllerLabelView::OnScroll(unsigned code, int pos, bool doScroll)
{
    // Codes run from 0 to 7; a larger byte means no vertical scroll.
    const unsigned v = (code >> 8) & 0xFF;
    if (v > 7 || !m_pane)
        return false;
    const int top = ScrollTopValue(v, pos, m_top, m_pane->GetMaxValue(), height() * m_pane->GetValuesPerPixel());
    if (top == m_top)
        return false;
    if (doScroll)
        SetTopValue(top);
    return true;
}
