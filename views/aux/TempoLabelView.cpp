/*
 * Paints the tempo scale on a local copy of the graph's axis, with the top pushed in through
 * SetTopTempo and the zoom read from the graph at paint time, and passes any focus it gets on to
 * the graph.
 */
#include "views/aux/TempoLabelView.h"

#include "platform/ui/InterfaceFont.h"
#include "views/aux/TempoView.h"

#include <QPaintEvent>
#include <QPainter>
#include <cstdio>

CTempoLabelView::CTempoLabelView(CTunemillDoc* doc, QWidget* parent) : CView(doc, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CTempoLabelView::focusInEvent(QFocusEvent*)
{
    // The scale is never the active pane: the graph takes the focus.
    if (m_graph)
        m_graph->setFocus();
}

void CTempoLabelView::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QRect clip = e->rect();
    p.fillRect(clip, palette().color(QPalette::Button));
    if (!m_graph)
        return;
    CTempoGraph axis;
    axis.SetAxis(m_top, m_graph->Graph().GetZoom());
    p.setFont(CInterfaceFont::Normal());
    p.setPen(palette().color(QPalette::ButtonText));
    const QFontMetrics metrics(p.font());
    // QRect::bottom() is the last row inside the clip, while Labels takes an exclusive end, hence
    // the + 1.
    for (auto [y, value] : axis.Labels(clip.top(), clip.bottom() + 1)) {
        p.drawLine(0, y, clip.right(), y);
        char text[32];
        // Hundredths split into whole and fraction: 9550 gives " 95.50".
        std::snprintf(text, sizeof text, "%3d.%02d", value / 100, value % 100);
        p.drawText(0, y + 1 + metrics.ascent(), QString::fromLatin1(text));
    }
}
