// What the shared boxes and dialogs need of the running application: its main window, whether it
// is playing and its idle transport step, the main frame's modal state, and the requests posted to
// the main window. The application installs its own; without it the defaults stand (no main
// window, never playing, the modal state disables the main window).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

struct CAppLink {
    std::function<QWidget*()> mainWindow;
    std::function<bool()> isPlaying;
    std::function<void()> idleTransport;
    std::function<void()> beginModalState;
    std::function<void()> endAllModalStates;
    // A command (id, code) posted to the main window.
    std::function<void(int id, int code)> postCommand;
    // A document path posted to the main window for opening; the path travels by value.
    std::function<void(QString path)> postOpenFile;
    // Help for a context, posted to the main window.
    std::function<void(int helpContext)> postHelp;
};

// The installed link; each empty member falls back to its default.
CAppLink& AppLink();

QWidget* GetMainWindow();
bool AppIsPlaying();
void AppIdleTransport();
void BeginMainModalState();
void EndAllMainModalStates();
