// Application start-up on Qt.
#include "platform/ui/UiApp.h"

#include <QApplication>
#include <cstdlib>

QApplication& CUiApp::Ensure(int argc, char** argv)
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *app;
    // Without a display (tests, build machines) Qt would abort; the offscreen platform draws anyway.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int s_argc = 1;
    static char s_name[] = "hearthdesk";
    static char* s_argv[] = {s_name, nullptr};
    if (argc > 0 && argv) {
        s_argc = argc;
        static char** keep = argv;
        return *new QApplication(s_argc, keep);
    }
    return *new QApplication(s_argc, s_argv);
}
