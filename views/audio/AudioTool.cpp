#include "views/audio/AudioTool.h"

#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioRows.h"
#include "views/audio/AudioView.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

#include <algorithm>

bool CAudioTool::Attach(CAudioView* view)
{
    m_view = view;
    return true;
}

bool CAudioTool::OnKey(int key, bool down, int, unsigned)
{
    if (down && key == Qt::Key_Delete && IsCaptured()) {
        Cancel();
        return true;
    }
    return false;
}

void CAudioTool::OnMouseMove(int, int, unsigned)
{
    UpdateCursor();
}

void CAudioTool::UpdateCursor()
{
    if (m_view && m_view->GetPane())
        m_view->GetPane()->setCursor(m_cursor);
}

void CAudioTool::SetBand(int64_t from, int64_t to, int64_t v0, int64_t v1)
{
    if (!m_view)
        return;
    CAudioAxis& h = m_view->Horizontal();
    CAudioAxis& v = m_view->Vertical();
    const QRect old = m_band;
    const int x0 = h.ToPixel(std::min(from, to)), x1 = h.ToPixel(std::max(from, to));
    const int y0 = v.ToPixel(std::min(v0, v1)), y1 = v.ToPixel(std::max(v0, v1));
    // Its left and top not above -1, so that the dotted edges stay in sight at the pane's edges.
    m_band = QRect(QPoint(std::max(x0, -1), std::max(y0, -1)), QPoint(std::max(x1, -1), std::max(y1, -1)));
    if (CAudioPaneWnd* pane = m_view->GetPane())
        pane->update(old.united(m_band).adjusted(-2, -2, 2, 2));
}

void CAudioTool::ClearBand()
{
    if (m_view && m_view->GetPane() && !m_band.isNull())
        m_view->GetPane()->update(m_band.adjusted(-2, -2, 2, 2));
    m_band = QRect();
}

void CAudioTool::PaintOverlay(QPainter& p) const
{
    // A dotted rectangle without fill, inverting what it crosses so that it shows on the clips'
    // faces as on the window.
    if (m_band.isNull())
        return;
    p.save();
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(m_band);
    p.restore();
}
