#include "app/AppOptionsCommands.h"

#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "options/MidiPortsDlg.h"
#include "views/base/CmdUI.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace {

enum { kMidiDevices = 32933 };

QWidget* MainWindow()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app ? app->GetMainFrame() : nullptr;
}

}  // namespace

bool AppOptionsCommand(int id, CCmdUI* ui)
{
    CTunemillApp* app = CTunemillApp::Get();
    switch (id) {
    case kMidiDevices:
        if (ui) {
            // Ports change only while the transport is stopped.
            ui->Enable(app && !app->IsTransportRunning());
            return true;
        }
        {
            CMidiPortsDlg dlg(MainWindow());
            dlg.DoModal();
        }
        return true;
    default:
        return false;
    }
}

void PostMidiPortsCheckAtStartup(QWidget* parent)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    QPointer<QWidget> guard(parent);
    QTimer::singleShot(0, parent, [guard] {
        if (guard)
            CheckMidiPortsAtStartup(guard);
    });
}
