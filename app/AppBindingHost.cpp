/*
 * Carries out key binding actions in the running program. Each method looks up the application
 * object, and where needed its main window, afresh and gives up quietly when it is missing, so
 * bindings may arrive during startup or exit. Commands and button presses are queued rather than
 * run inside the key's handling, while files are opened directly and report success to the caller.
 */
#include "app/AppBindingHost.h"

#include "app/AppLayoutHost.h"
#include "app/AppUserFolders.h"
#include "app/CanDoCmdUI.h"
#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "settings/UserPath.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

namespace {

BindingFileOpener g_kspRunner;

// False covers a missing application, a missing opener and an opener that failed; only the missing
// opener puts a message in the status bar. The opener receives the active document as it is, which
// is null when no song is active.
bool OpenWith(const BindingFileOpener& opener, const char* what, const std::string& path)
{
    CTunemillApp* app = CTunemillApp::Get();
    if (!app)
        return false;
    if (!opener) {
        app->SetStatusText("%s are not available: %s", what, path.c_str());
        return false;
    }
    return opener(app->GetActiveTunemillDoc(), path);
}

// Tries the window's own lookup first, then searches all descendants, which also finds a button
// nested inside a group box or another container.
QWidget* FindControl(QWidget* window, int id)
{
    if (QWidget* direct = GetDlgItem(window, id))
        return direct;
    for (QWidget* child : window->findChildren<QWidget*>())
        if (GetDlgCtrlID(child) == id)
            return child;
    return nullptr;
}

} // namespace

void SetKspFileRunner(BindingFileOpener runner) { g_kspRunner = std::move(runner); }

bool CAppBindingHost::CanRunCommand(int id)
{
    CTunemillApp* app = CTunemillApp::Get();
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    // While the main window is disabled no command counts as runnable, whatever the probe would
    // say.
    if (!frame || !frame->isEnabled())
        return false;
    CCanDoCmdUI probe;
    return probe.CanDo(id);
}

void CAppBindingHost::PostCommand(int id)
{
    CTunemillApp* app = CTunemillApp::Get();
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    if (!frame)
        return;
    // Queued, as an accelerator's command reaches the main window after the key's handling.
    QPointer<CMainFrame> target(frame);
    // The frame may be destroyed before the timer fires, so the frame is the timer's context and
    // is watched by the QPointer. The application is looked up again at that moment for the same
    // reason.
    QTimer::singleShot(0, frame, [target, id] {
        if (target)
            if (CTunemillApp* a = CTunemillApp::Get())
                a->RunCommand(id);
    });
}

bool CAppBindingHost::PressDialogButton(int id)
{
    CTunemillApp* app = CTunemillApp::Get();
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    // A modal dialog takes precedence, since it is the one receiving input; otherwise the active
    // window is used.
    QWidget* active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    if (!frame || !active || active == frame || active == frame->GetMdiArea())
        return false;
    // Only the main window's own dialogs.
    QWidget* owner = active->parentWidget();
    // Climbs the parent chain, so a dialog opened from another dialog of the main window also
    // qualifies. A window without the frame among its ancestors ends at null and is refused.
    while (owner && owner != frame)
        owner = owner->parentWidget();
    if (owner != frame)
        return false;
    QWidget* button = FindControl(active, id);
    if (!button)
        return false;
    // A dialog that handles commands gets the click as a posted notification, the same form its
    // own buttons use.
    if (dynamic_cast<ICommandTarget*>(active)) {
        ::PostCommand(active, id, BN_CLICKED, button);
        return true;
    }
    // A plain Qt dialog: its button is clicked from the event loop.
    if (auto* push = qobject_cast<QAbstractButton*>(button)) {
        QMetaObject::invokeMethod(push, &QAbstractButton::click, Qt::QueuedConnection);
        return true;
    }
    return false;
}

bool CAppBindingHost::RunKspFile(const std::string& path)
{
    return OpenWith(g_kspRunner, "KSP programs", path);
}

bool CAppBindingHost::OpenLayoutFile(const std::string& path)
{
    CTunemillApp* app = CTunemillApp::Get();
    return app && ApplyLayoutFile(app->GetActiveTunemillDoc(), path, false);
}

bool CAppBindingHost::OpenPanelFile(const std::string& path)
{
    // A panel is applied as a layout that leaves the song's views open.
    CTunemillApp* app = CTunemillApp::Get();
    return app && ApplyLayoutFile(app->GetActiveTunemillDoc(), path, true);
}

std::string CAppBindingHost::ConfiguredFolder(const char* valueName)
{
    // An unknown value name gives an empty string.
    CUserPath* folder = GetAppUserFolder(valueName);
    return folder ? folder->GetDefault() : std::string();
}

void CAppBindingHost::Beep()
{
    MessageBeep();
}
