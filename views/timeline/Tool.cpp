/*
 * Supplies the default mouse handling of a tool: a move shows its cursor, button-up and cancel
 * release the mouse, and the other messages do nothing. The view that last got the cursor is held
 * in a QPointer, which becomes null when the view is destroyed, so the destructor can check it.
 */
#include "views/timeline/Tool.h"

#include "platform/ui/Wnd.h"

namespace {

bool SameCursor(const QCursor& a, const QCursor& b)
{
    if (a.shape() != b.shape())
        return false;
    if (a.shape() != Qt::BitmapCursor)
        return true;
    // cacheKey compares the pixmaps' identity, not their pixels: two separately built but
    // identical images count as different.
    return a.pixmap().cacheKey() == b.pixmap().cacheKey() && a.hotSpot() == b.hotSpot();
}

} // namespace

CTool::~CTool()
{
    // If something else has changed the view's cursor since, it is left alone.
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

unsigned CTool::MouseFlags(const QMouseEvent* e)
{
    unsigned flags = 0;
    if (e->buttons() & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (e->modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}
