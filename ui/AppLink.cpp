// The application link and its defaults.
#include "ui/AppLink.h"

#include <QWidget>

// Keeps one set of application callbacks, created on first use, and wraps it in functions that
// check for an empty callback before calling it.
CAppLink& AppLink()
{
    static CAppLink link;
    return link;
}

QWidget* GetMainWindow()
{
    return AppLink().mainWindow ? AppLink().mainWindow() : nullptr;
}

bool AppIsPlaying()
{
    return AppLink().isPlaying && AppLink().isPlaying();
}

void AppIdleTransport()
{
    if (AppLink().idleTransport)
        AppLink().idleTransport();
}

// Begin and end pick their fallback separately, so install both hooks or neither; otherwise the
// main window could stay disabled.
void BeginMainModalState()
{
    if (AppLink().beginModalState)
        AppLink().beginModalState();
    else if (QWidget* w = GetMainWindow())
        w->setEnabled(false);
}

void EndAllMainModalStates()
{
    if (AppLink().endAllModalStates)
        AppLink().endAllModalStates();
    else if (QWidget* w = GetMainWindow())
        w->setEnabled(true);
}
