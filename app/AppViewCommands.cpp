#include "app/AppViewCommands.h"

#include "app/AppLayoutHost.h"
#include "views/base/AppViewFactory.h"
#include "views/base/AppViews.h"
#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "app/WindowLayoutsDlg.h"
#include "document/WindowLayout.h"
#include "document/WindowLayoutOptions.h"

namespace {

CAppViewCommands::LayoutsDialogHook g_dialogHook;

// The view kinds' menu commands; the track view has none.
bool IsViewCommand(int id)
{
    switch (id) {
    case 32801: case 32803: case 32875: case 32883: case 32882: case 32802: case 32877:
    case 32809: case 32885: case 32826: case 32842: case 32876: case 32886: case 32904:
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
    if (name.empty() || !IsSafeFileName(name))
        return;
    CWindowLayoutOptions::SetLastPanelFile(std::string());
    ApplyLayoutFile(doc, folder + "/" + name + kLayoutExtension, false);
}
