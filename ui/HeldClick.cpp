/*
 * Clones the mouse events of one click and posts them later in their old order. Hold starts a new
 * set, HoldRest extends it for the same target, and Deliver passes each clone to Qt's queue, which
 * then owns it.
 */
#include "ui/HeldClick.h"

#include <QCoreApplication>
#include <QEvent>

void CHeldClick::Hold(QObject* target, const QEvent* e)
{
    m_target = target;
    m_events.clear();
    m_events.emplace_back(e->clone());
}

bool CHeldClick::HoldRest(QObject* watched, const QEvent* e)
{
    const QEvent::Type t = e->type();
    const bool mouse = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
                       t == QEvent::MouseButtonDblClick || t == QEvent::MouseMove;
    if (!mouse || m_events.empty() || watched != m_target.data())
        return false;
    m_events.emplace_back(e->clone());
    return true;
}

void CHeldClick::Deliver()
{
    for (std::unique_ptr<QEvent>& e : m_events)
        if (m_target)
            QCoreApplication::postEvent(m_target, e.release());
    m_events.clear();
}
