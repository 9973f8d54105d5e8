// Mouse input for widget tests, sent as the window system delivers it.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <initializer_list>

// A mouse event with the buttons held after it.
inline void SendMouse(QWidget* w, QEvent::Type type, QPoint pt, Qt::MouseButton button, Qt::MouseButtons held,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(pt), QPointF(w->mapToGlobal(pt)), button, held, mods);
    QApplication::sendEvent(w, &e);
}

// A double click of the left button as the window system delivers it: press, release, double
// click, release. (QTest::mouseDClick on a widget sends the double click alone and then counts the
// button as held for every later QTest mouse event of the process: a later test's right click came
// with the left button down and showed no menu.)
inline void DoubleClick(QWidget* w, QPoint pt, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    SendMouse(w, QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton, mods);
    SendMouse(w, QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton, mods);
    SendMouse(w, QEvent::MouseButtonDblClick, pt, Qt::LeftButton, Qt::LeftButton, mods);
    SendMouse(w, QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton, mods);
}

// Press, moves and release of the left button along the points.
inline void DragLeft(QWidget* w, std::initializer_list<QPoint> points, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QPoint* p = points.begin();
    SendMouse(w, QEvent::MouseButtonPress, *p, Qt::LeftButton, Qt::LeftButton, mods);
    for (++p; p != points.end(); ++p)
        SendMouse(w, QEvent::MouseMove, *p, Qt::NoButton, Qt::LeftButton, mods);
    SendMouse(w, QEvent::MouseButtonRelease, *(points.end() - 1), Qt::LeftButton, Qt::NoButton, mods);
}
