/*
 * Lets the window layouts work on the program's MDI windows, and offers the ways to apply a layout
 * to a song. One static host gives a song's views, found among the MDI windows, and the registered
 * view kinds. Restoring a song's own layout and applying a layout file both run under a paint
 * lock, so closing the old views and opening the new ones is drawn as one change.
 */
#include "app/AppLayoutHost.h"

#include "views/base/AppView.h"
#include "views/base/AppViewFactory.h"
#include "app/AppUserFolders.h"
#include "views/base/AppViews.h"
#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "document/LayoutHost.h"
#include "document/TunemillDoc.h"
#include "document/WindowLayout.h"
#include "document/WindowLayoutOptions.h"
#include "settings/UserPath.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

class CAppLayoutHost : public ILayoutHost {
public:
    std::vector<ILayoutView*> GetDocumentViews(CTunemillDoc* doc) override
    {
        std::vector<ILayoutView*> views;
        QMdiArea* area = GetAppMdiArea();
        if (!area)
            return views;
        // Bottom of the stacking order first.
        for (QMdiSubWindow* frame : area->subWindowList(QMdiArea::StackingOrder))
            if (CAppView* view = FindAppView(frame); view && view->GetViewDocument() == doc)
                views.push_back(view);
        return views;
    }

    std::vector<ILayoutViewFactory*> GetFactories() override
    {
        std::vector<ILayoutViewFactory*> factories;
        const CDict<int, CAppViewFactory*>& registry = CAppViewFactory::GetRegistry();
        for (int i = 0; i < registry.GetCount(); ++i)
            factories.push_back(registry.GetValueAt(i));
        return factories;
    }
};

CAppLayoutHost g_host;

// Stops the main window's drawing for the life of the object. It keeps the frame only if drawing
// was on, so a lock made while drawing is already off does nothing, and the outer one alone turns
// it back on.
class CPaintLock {
public:
    CPaintLock()
    {
        CTunemillApp* app = CTunemillApp::Get();
        m_frame = app ? app->GetMainFrame() : nullptr;
        if (m_frame && m_frame->updatesEnabled())
            m_frame->LockDrawing(true);
        else
            m_frame = nullptr;
    }
    ~CPaintLock()
    {
        if (m_frame) {
            m_frame->LockDrawing(false);
            m_frame->update();
        }
    }

private:
    CMainFrame* m_frame;
};

} // namespace

void InstallAppLayoutHost()
{
    ILayoutHost::Install(&g_host);
}

void RestoreLayoutAfterOpen(CTunemillDoc* doc)
{
    if (!doc)
        return;
    CPaintLock lock;
    // The old value is put back at the end, not simply true, as the caller may have it switched
    // off already.
    const bool notify = doc->GetViewNotification();
    doc->SetViewNotification(false);
    CloseDocumentViews(doc);
    // Read after the old views are closed and before the restore: only a mark set by the restore
    // is taken back, and a song already modified here keeps its flag.
    const bool wasModified = doc->IsModified();
    RestoreLayoutFromSong(doc);
    if (!wasModified && doc->IsModified())
        doc->SetModifiedFlag(false);
    doc->SetViewNotification(notify);
}

bool ApplyLayoutFile(CTunemillDoc* doc, const std::string& path, bool keepViews)
{
    if (!doc)
        return false;
    CPaintLock lock;
    if (CWindowLayoutOptions::OnLoadCloseOld() && !keepViews)
        CloseDocumentViews(doc);
    return LoadLayoutFile(doc, path);
}

std::string GetLayoutFolder()
{
    CUserPath* folder = GetAppUserFolder("LayoutFolder");
    return folder ? folder->GetPath() : GetProgramFolder();
}

bool ApplyLayoutByName(CTunemillDoc* doc, const std::string& name)
{
    if (!IsSafeFileName(name))
        return false;
    return ApplyLayoutFile(doc, GetLayoutFolder() + "/" + name + kLayoutExtension, false);
}
