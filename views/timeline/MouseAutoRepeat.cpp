/*
 * Re-sends a drag's last mouse move from a one-shot timer, one at a time.
 */
#include "views/timeline/MouseAutoRepeat.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

void CMouseAutoRepeat::Arm(QWidget* pane, std::function<bool()> stillDragging)
{
    if (m_pending || !pane)
        return;
    m_pending = true;
    QTimer::singleShot(kMsec, pane, [this, pane, stillDragging = std::move(stillDragging)] {
        // Cleared before the move is sent, so that its handler can call Arm again and keep the
        // repeat going.
        m_pending = false;
        if (!(QApplication::mouseButtons() & Qt::LeftButton) || (stillDragging && !stillDragging()))
            return;
        QMouseEvent move(QEvent::MouseMove, QPointF(m_last), QPointF(pane->mapToGlobal(m_last)), Qt::NoButton,
                         Qt::LeftButton, QApplication::keyboardModifiers());
        QApplication::sendEvent(pane, &move);
    });
}
