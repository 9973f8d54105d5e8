// The MIDI activity icon in a real notification area: run by e2e_tray.sh on an Xvfb screen with
// trayer (skipped on the offscreen platform of the other tests). The icon shows in the tray (a
// picture of the screen), and two quick toggles leave one icon.
#include "OptionsTestKit.h"

#include "options/ActivityMonitor.h"
#include "platform/registry/Registry.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>

namespace {

int ShownTrayIcons()
{
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        count += w->isVisible() && QByteArray(w->metaObject()->className()) == "QSystemTrayIconSys";
    return count;
}

}  // namespace

TEST(ActivityMonitorTray, TheIconShowsInTheTrayAndTwoTogglesLeaveOne)
{
    CUiApp::Ensure();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "needs an X screen with a notification area (tests/options/e2e_tray.sh)";
    TestHome home;
    RegUnloadAll();
    CActivityMonitor& monitor = CActivityMonitor::Get();
    ASSERT_TRUE(monitor.Start(200));
    for (int i = 0; i < 100 && !(monitor.GetTrayIcon()->geometry().isValid() && ShownTrayIcons() == 1); ++i)
        QTest::qWait(50);
    EXPECT_EQ(ShownTrayIcons(), 1);
    QTest::qWait(300);
    QGuiApplication::primaryScreen()->grabWindow(0).save(OptionsOutputPath("activity-icon-tray.png"));
    const QRect at = monitor.GetTrayIcon()->geometry();
    EXPECT_TRUE(at.isValid());
    QGuiApplication::primaryScreen()->grabWindow(0, at.x() - 8, at.y() - 8, at.width() + 16, at.height() + 16)
        .scaled((at.width() + 16) * 4, (at.height() + 16) * 4)
        .save(OptionsOutputPath("activity-icon-tray-zoomed.png"));

    monitor.Toggle();
    monitor.Toggle();
    for (int i = 0; i < 20; ++i)
        QTest::qWait(25);
    EXPECT_TRUE(monitor.IsOn());
    EXPECT_EQ(ShownTrayIcons(), 1);
    monitor.Stop();
    QTest::qWait(100);
    EXPECT_EQ(ShownTrayIcons(), 0);
    RegUnloadAll();
}
