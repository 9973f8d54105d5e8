/*
 * Runs the program's dialog commands and answers their menu updates through one entry point,
 * AppDialogCommand, where a non-null ui asks only for the enabled state and a null one runs the
 * command. The command dialogs take the main window as parent, looked up afresh for each use. New
 * from Template goes on to open a play list, a KSP editor, a panel or a new song, depending on the
 * entry chosen. The start-up tip opens without blocking and hands control on through a callback
 * when it closes.
 */
#include "app/AppDialogCommands.h"

#include "app/AboutDlg.h"
#include "app/AppUserFolders.h"
#include "app/CanDoCmdUI.h"
#include "app/CleanAudioDiskDlg.h"
#include "audio/AudChannels.h"
#include "audio/AudEngine.h"
#include "engine/Engine.h"
#include "app/FileNewDlg.h"
#include "app/GenFileDialog.h"
#include "document/DocFile.h"
#include "document/EnsureExtension.h"
#include "resources/CommandIds.h"
#include "settings/UserPath.h"
#include "views/base/CmdUI.h"
#include "views/base/PlayListLink.h"
#include "app/KeyBindingsDlg.h"
#include "app/KspEditor.h"
#include "app/MainFrame.h"
#include "app/Automation.h"
#include "app/ScriptDlg.h"
#include "app/TipDlg.h"
#include "app/TunemillApp.h"

#include <QDialog>
#include <QDir>
#include <QGuiApplication>

namespace {

enum { kCleanAudioDisk = ID_CLEAN_AUDIO_DISK, kAbout = ID_APP_ABOUT, kTipOfTheDay = ID_HELP_TIP_OF_THE_DAY,
      kKeyBindings = ID_TOOLS_KEY_BINDINGS, kNewFromTemplate = ID_FILE_NEW_FROM_TEMPLATE, kFileNew = ID_FILE_NEW,
      kPanelView = ID_VIEW_PANEL, kTestAutomation = ID_TOOLS_TEST_AUTOMATION };

QWidget* DialogParent()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app ? app->GetMainFrame() : nullptr;
}

// The template file of a name in the template folder: the name with ".tpl", or the file of that
// name whose extension is ".tpl" in any case.
std::string TemplatePath(const QString& name)
{
    CUserPath* folder = GetAppUserFolder("TplFolder");
    if (!folder)
        return {};
    const QDir dir(QString::fromStdString(folder->GetDefault()));
    const std::string wanted = EnsureExtension(name.toStdString(), LoadResText(16715).toStdString(), true);
    // QDir's name filters ignore case unless told otherwise, so "Jazz.TPL" on disk is found for
    // "Jazz.tpl" even on a case-sensitive file system; the first match wins.
    for (const QString& file : dir.entryList({QString::fromStdString(wanted)}, QDir::Files))
        return dir.filePath(file).toStdString();
    // No file matched: the expected path is still returned, so it is LoadTemplate that meets the
    // missing file.
    return dir.filePath(QString::fromStdString(wanted)).toStdString();
}

void NewFromTemplate(CTunemillApp& app)
{
    CFileNewDlg dlg(DialogParent());
    if (dlg.DoModal() != IDOK)
        return;
    const QString chosen = dlg.GetChosen();
    // The special entries are recognised by text and not by index, so each resource string here
    // must equal what GetChosen returns for its entry. Text that matches none of them is taken as
    // a template name.
    if (chosen == LoadResText(16465)) {
        if (IPlayListLink* link = IPlayListLink::GetInstalled())
            link->OpenPlayList(std::string());
        return;
    }
    if (chosen == LoadResText(CFileNewDlg::kNewKspProgramText)) {
        OpenKspEditor(std::string());
        return;
    }
    if (chosen == LoadResText(16466)) {
        if (!app.GetActiveTunemillDoc())
            app.WarningMessage(16467);
        else
            app.RunCommand(kPanelView);
        return;
    }
    // The song is made first and the template is then loaded into it; an empty choice stands for
    // the template named by text 16643.
    CTunemillDoc* doc = app.OpenDocumentFile(std::string());
    if (doc)
        LoadTemplate(*doc, TemplatePath(chosen.isEmpty() ? LoadResText(16643) : chosen));
}

} // namespace

bool AppDialogCommand(int id, CCmdUI* ui)
{
    CTunemillApp* app = CTunemillApp::Get();
    switch (id) {
    case kAbout:
    case kTipOfTheDay:
        // These two need no condition of their own: the shared code after the switch enables them
        // or runs them.
        break;
    case kTestAutomation:
        if (ui) {
            ui->Enable(app != nullptr);
            return true;
        }
        if (app) {
            // A new dialog each time: only the text it was given survives, and that is none.
            CScriptDialog dlg(app->GetAutomation(), DialogParent());
            dlg.DoModal();
        }
        return true;
    case kNewFromTemplate:
        if (ui) {
            // Disabled exactly when New is.
            CCanDoCmdUI probe;
            ui->Enable(probe.CanDo(kFileNew));
            return true;
        }
        if (app)
            NewFromTemplate(*app);
        return true;
    case kCleanAudioDisk:
        if (ui) {
            // Not while the transport runs: a file it plays could be deleted.
            CEngine* engine = app ? app->GetEngine() : nullptr;
            ui->Enable(engine && engine->GetAudioChannels().IsHardwareInstalled() && !app->IsTransportRunning());
            return true;
        }
        RunCleanAudioDisk(DialogParent());
        return true;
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
        CAboutDlg dlg(DialogParent());
        dlg.DoModal();
    } else if (id == kTipOfTheDay) {
        CTipDlg dlg(DialogParent());
        dlg.DoModal();
    } else if (app && app->GetKeyBindings()) {
        CKeyBindingsDlg dlg(*app->GetKeyBindings(), DialogParent());
        if (dlg.DoModal() == IDOK)
            if (CMainFrame* frame = app->GetMainFrame())
                frame->RefreshKeyBindings();
    }
    return true;
}

void ShowTipAtStartup(QWidget* parent, std::function<void()> afterwards)
{
    auto* dlg = new CTipDlg(parent);
    if (!dlg->ShowAtStartup() || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        delete dlg;
        if (afterwards)
            afterwards();
        return;
    }
    // open() returns at once, so the dialog must outlive this function and deletes itself when
    // closed.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes for OK, Cancel and the window's close button alike, so afterwards runs
    // however the tip is closed. The callback is moved into the lambda because the parameter is
    // gone by then.
    if (afterwards)
        QObject::connect(dlg, &QDialog::finished, dlg, [afterwards = std::move(afterwards)](int) { afterwards(); });
    dlg->open();
}
