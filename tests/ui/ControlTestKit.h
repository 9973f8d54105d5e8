// What the value-control tests share: a parent that records the codes its controls send and post
// (with the control's value at that moment), mouse and key gestures sent the way the window
// system delivers them, and the folder of the control gallery's pictures.
#pragma once

#include "WidgetTestApp.h"
#include "support/MouseInput.h"
#include "support/TestPaths.h"

#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <vector>

class CodeParent : public QWidget, public ICommandTarget {
public:
    CodeParent() : QWidget((EnsureTestApp(), nullptr))
    {
        setGeometry(0, 0, 400, 300);
    }
    bool OnCommand(int, int code, QWidget*) override
    {
        codes.push_back(code);
        if (probe)
            values.push_back(probe());
        return true;
    }
    // Delivers the posted codes and hands back everything recorded so far, clearing it.
    std::vector<int> Drain()
    {
        // Posted codes may post further ones (a popup through its bar), so a few rounds.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        std::vector<int> out;
        out.swap(codes);
        return out;
    }
    // Shows the window and makes it active, so that focus changes arrive. False when the window
    // system would not.
    bool ShowActive()
    {
        show();
        activateWindow();
        const bool exposed = QTest::qWaitForWindowExposed(this);
        const bool active = QTest::qWaitForWindowActive(this, 1000);
        QCoreApplication::processEvents();
        codes.clear();
        return exposed && active;
    }
    std::vector<int> codes;
    std::vector<float> values;
    std::function<float()> probe;
};

// held: the buttons down after the press.
inline void Press(QWidget* w, QPoint pt, Qt::KeyboardModifiers mods = {}, Qt::MouseButton b = Qt::LeftButton,
                  Qt::MouseButtons held = {})
{
    SendMouse(w, QEvent::MouseButtonPress, pt, b, held ? held : Qt::MouseButtons(b), mods);
}
inline void Move(QWidget* w, QPoint pt, Qt::MouseButtons held = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
{
    SendMouse(w, QEvent::MouseMove, pt, Qt::NoButton, held, mods);
}
// held: the buttons still down after the release.
inline void Release(QWidget* w, QPoint pt, Qt::MouseButton b = Qt::LeftButton, Qt::MouseButtons held = {},
                    Qt::KeyboardModifiers mods = {})
{
    SendMouse(w, QEvent::MouseButtonRelease, pt, b, held, mods);
}
inline void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = {})
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &e);
}

inline QString GalleryPath(const QString& fileName)
{
    const QString dir = QString::fromStdString(hd::test::BuildPath()) + QStringLiteral("/test-output/controls");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + fileName;
}

using Codes = std::vector<int>;
