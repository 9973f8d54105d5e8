/*
 * Draws a small start-up window and keeps it up for a minimum time. ShowSplash records the
 * earliest closing time, and HideSplash either closes the window or leaves that to a timer, so its
 * caller does not wait.
 */
#include "app/SplashWnd.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

CSplashWnd::CSplashWnd() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // close() also deletes the widget, so a pointer from ShowSplash must not be used once
    // HideSplash has been called.
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::WaitCursor);
    resize(420, 240);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

CSplashWnd* CSplashWnd::ShowSplash(int minimumMs)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->depth() < 8)
        return nullptr;
    auto* splash = new CSplashWnd;
    splash->m_closeAfter = QDateTime::currentMSecsSinceEpoch() + minimumMs;
    splash->show();
    // Paints at once; show() alone leaves the painting to an event loop that may not be running
    // yet.
    splash->repaint();
    return splash;
}

void CSplashWnd::HideSplash(bool noWait)
{
    // With a minimum of 2000 ms and a call after 1500 ms, 500 ms remain for the timer.
    const int64_t rest = m_closeAfter - QDateTime::currentMSecsSinceEpoch();
    if (noWait || rest <= 0)
        close();
    else
        QTimer::singleShot(int(rest), this, [this] { close(); });
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(40, 52, 84));
    gradient.setColorAt(1, QColor(12, 16, 28));
    painter.fillRect(rect(), gradient);
    painter.setPen(QColor(236, 200, 120));
    QFont font = painter.font();
    font.setPointSize(28);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, QStringLiteral("Hearthdesk"));
    font.setPointSize(10);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(QColor(200, 208, 224));
    painter.drawText(rect().adjusted(0, 80, 0, 0), Qt::AlignCenter, QStringLiteral("MIDI and audio sequencer"));
}
