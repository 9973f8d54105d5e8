// The MIDI activity icon in a real notification area: the icon shows in the tray (a picture of the
// screen), and two quick toggles leave one icon. The offscreen platform of the other tests has no
// notification area, so there the test runs itself again through e2e_tray.sh, on an Xvfb screen
// with trayer docked at its top.
#include "OptionsTestKit.h"
#include "support/TestPaths.h"

#include "options/ActivityMonitor.h"
#include "platform/registry/Registry.h"
#include "support/CommandLine.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>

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
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        auto [out, status] = RunCommandLine(hd::test::SourcePath("tests/options/e2e_tray.sh") + " '" + self + "' 2>&1");
        if (status == 77)
            GTEST_SKIP() << out;
        ASSERT_EQ(status, 0) << out;
        ASSERT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
        return;
    }
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this X screen has no notification area";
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
