#include "app/AppDialogCommands.h"

#include "app/AboutDlg.h"
#include "app/CmdUI.h"
#include "app/KeyBindingsDlg.h"
#include "app/MainFrame.h"
#include "app/TipDlg.h"
#include "app/TunemillApp.h"

#include <QGuiApplication>

namespace {

enum { kAbout = 57664, kTipOfTheDay = 32939, kKeyBindings = 32966 };

QWidget* MainWindow()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app ? app->GetMainFrame() : nullptr;
}

} // namespace

bool AppDialogCommand(int id, CCmdUI* ui)
{
    CTunemillApp* app = CTunemillApp::Get();
    switch (id) {
    case kAbout:
    case kTipOfTheDay:
        break;
    case kKeyBindings:
        if (ui) {
            // Keys are changed only while the transport is stopped.
            ui->Enable(app && app->GetKeyBindings() && !app->IsTransportRunning());
            return true;
        }
        break;
    default:
        return false;
    }
    if (ui) {
        ui->Enable(true);
        return true;
    }
    if (id == kAbout) {
        CAboutDlg dlg(MainWindow());
        dlg.DoModal();
    } else if (id == kTipOfTheDay) {
        CTipDlg dlg(MainWindow());
        dlg.DoModal();
    } else if (app && app->GetKeyBindings()) {
        CKeyBindingsDlg dlg(*app->GetKeyBindings(), MainWindow());
        if (dlg.DoModal() == IDOK)
            if (CMainFrame* frame = app->GetMainFrame())
                frame->RefreshKeyBindings();
    }
    return true;
}

void ShowTipAtStartup(QWidget* parent)
{
    auto* dlg = new CTipDlg(parent);
    if (!dlg->ShowAtStartup() || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        delete dlg;
        return;
    }
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->open();
}
