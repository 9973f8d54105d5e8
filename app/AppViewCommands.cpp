/*
 * Answers the menu's view commands for the active song. Called with a CCmdUI, OnCmdMsg only
 * enables or disables the item; called without one, it carries the command out. The layouts
 * command takes a name from the dialog, or from the hook if one is set, and applies the file of
 * that name in the layout folder.
 */
#include "app/AppViewCommands.h"

#include "app/AppLayoutHost.h"
#include "resources/CommandIds.h"
#include "views/base/AppViewFactory.h"
#include "views/base/AppViews.h"
#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "app/WindowLayoutsDlg.h"
#include "document/WindowLayout.h"
#include "document/WindowLayoutOptions.h"

namespace {

CAppViewCommands::LayoutsDialogHook g_dialogHook;

// The view kinds' commands; the track view has none, and no menu carries the Audio Meters view's.
bool IsViewCommand(int id)
{
    // OnCmdMsg asks both this list and the factory, so a new view kind needs its command here as
    // well as its registration.
    switch (id) {
    case ID_VIEW_EVENT_LIST: case ID_VIEW_PIANO_ROLL: case ID_VIEW_STAFF: case ID_VIEW_METER_KEY: case ID_VIEW_TEMPO: case ID_VIEW_AUDIO: case ID_VIEW_PANEL:
    case ID_VIEW_CONSOLE: case ID_VIEW_SYSX: case ID_VIEW_MARKERS: case ID_FILE_INFO: case ID_VIEW_LYRICS: case ID_VIEW_BIG_TIME: case ID_VIEW_VIDEO:
    case ID_VIEW_AUDIO_METERS:
        return true;
    default:
        return false;
    }
}

CTunemillDoc* ActiveViewDoc()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app ? app->GetActiveTunemillDoc() : nullptr;
}

} // namespace

CAppViewCommands& CAppViewCommands::Get()
{
    static CAppViewCommands commands;
    return commands;
}

void CAppViewCommands::SetLayoutsDialogHook(LayoutsDialogHook hook)
{
    g_dialogHook = std::move(hook);
}

bool CAppViewCommands::OnCmdMsg(int id, CCmdUI* ui)
{
    const bool layouts = id == kLayoutsCommand;
    if (!layouts && !(IsViewCommand(id) && CAppViewFactory::Find(id)))
        return false;
    if (ui) {
        ui->Enable(ActiveViewDoc() != nullptr);
        return true;
    }
    if (CTunemillDoc* doc = ActiveViewDoc()) {
        if (layouts)
            OnWindowLayouts();
        else
            OpenView(doc, id);
    }
    // Without an active song nothing is done, yet the command counts as handled.
    return true;
}

void CAppViewCommands::OnWindowLayouts()
{
    CTunemillDoc* doc = ActiveViewDoc();
    const std::string folder = GetLayoutFolder();
    std::string name;
    if (g_dialogHook) {
        name = g_dialogHook();
    } else {
        CTunemillApp* app = CTunemillApp::Get();
        CWindowLayoutsDlg dlg(doc, folder, std::string(), app ? app->GetMainFrame() : nullptr);
        if (dlg.DoModal() != IDOK)
            return;
        name = dlg.GetChosenName();
    }
    // The name becomes part of a path below, so one that IsSafeFileName rejects ends here, as does
    // the empty name of a cancelled hook.
    if (name.empty() || !IsSafeFileName(name))
        return;
    CWindowLayoutOptions::SetLastPanelFile(std::string());
    // With the folder "/songs/layouts" and the name "Mix" the path is "/songs/layouts/Mix"
    // followed by kLayoutExtension.
    ApplyLayoutFile(doc, folder + "/" + name + kLayoutExtension, false);
}
