#include "views/timeline/Tool.h"

namespace {

bool SameCursor(const QCursor& a, const QCursor& b)
{
    if (a.shape() != b.shape())
        return false;
    if (a.shape() != Qt::BitmapCursor)
        return true;
    return a.pixmap().cacheKey() == b.pixmap().cacheKey() && a.hotSpot() == b.hotSpot();
}

} // namespace

CTool::~CTool()
{
    if (m_cursor && m_shownOn && SameCursor(m_shownOn->cursor(), *m_cursor))
        m_shownOn->setCursor(Qt::ArrowCursor);
}

void CTool::ApplyCursor(QWidget* view)
{
    if (!m_cursor || !view)
        return;
    view->setCursor(*m_cursor);
    m_shownOn = view;
}

void CTool::ReleaseCaptureOf(QWidget* view)
{
    if (view && QWidget::mouseGrabber() == view)
        view->releaseMouse();
}

void CTool::OnLButtonDown(QWidget*, unsigned, QPoint) {}
void CTool::OnRButtonDown(QWidget*, unsigned, QPoint) {}
void CTool::OnLButtonDblClk(QWidget*, unsigned, QPoint) {}

void CTool::OnMouseMove(QWidget* view, unsigned, QPoint)
{
    ApplyCursor(view);
}

void CTool::OnLButtonUp(QWidget* view, unsigned, QPoint)
{
    ReleaseCaptureOf(view);
}

void CTool::OnCancelMode(QWidget* view)
{
    ReleaseCaptureOf(view);
}

void CTool::OnControlKey(QWidget*, int) {}
void CTool::OnTimer(QWidget*, int) {}
