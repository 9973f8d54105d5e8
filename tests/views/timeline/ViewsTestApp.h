// The widget tests' set-up: one QApplication (offscreen without a display) and the folder under
// the build tree for the pictures they take.
#pragma once

#include "platform/ui/UiApp.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QString>
#include <QWidget>
#include <initializer_list>

inline void EnsureViewsTestApp()
{
    CUiApp::Ensure();
}

inline QString ViewsOutputPath(const QString& fileName)
{
    const QString dir = QStringLiteral(HD_BUILD_DIR) + QStringLiteral("/test-output/views");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + fileName;
}

// A mouse event as the window system delivers it, with the buttons held after it.
inline void SendMouse(QWidget* w, QEvent::Type type, QPoint pt, Qt::MouseButton button, Qt::MouseButtons held,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(pt), QPointF(w->mapToGlobal(pt)), button, held, mods);
    QApplication::sendEvent(w, &e);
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
