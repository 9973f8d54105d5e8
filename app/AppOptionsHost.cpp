/*
 * Gives the options dialogs their view of the running program through one adapter over the
 * application object. Queries and changes go straight to the application, its main window, the
 * engine or the activity monitor, and the adapter itself stores no settings. Where the main window
 * is not there, the calls that need it answer false or do nothing.
 */
#include "app/AppOptionsHost.h"

#include "app/AppUserFolders.h"
#include "app/MainFrame.h"
#include "app/MainStatusBar.h"
#include "app/MdiClient.h"
#include "app/SingleDocMode.h"
#include "app/TunemillApp.h"
#include "document/TunemillDoc.h"
#include "engine/Engine.h"
#include "options/ActivityMonitor.h"
#include "options/OptionsHost.h"

namespace {

class CAppOptionsHost : public IOptionsHost {
public:
    explicit CAppOptionsHost(CTunemillApp& app) : m_app(app) {}

    bool IsPlaying() override { return m_app.IsTransportRunning(); }
    CTunemillDoc* GetPlayingDocument() override
    {
        // Asks the engine, not the transport as IsPlaying does, and finds the document by
        // comparing song pointers. A playing song that belongs to no open document gives null.
        CEngine* engine = m_app.GetEngine();
        if (!engine || !engine->IsPlaying())
            return nullptr;
        for (CTunemillDoc* doc : m_app.GetDocuments())
            if (doc->GetSong() == engine->GetPlaySong())
                return doc;
        return nullptr;
    }
    CTunemillDoc* GetActiveDocument() override { return m_app.GetActiveTunemillDoc(); }

    bool IsStatusBarVisible() override
    {
        CMainFrame* frame = m_app.GetMainFrame();
        // Qt's isVisible is also false while the main window itself is hidden.
        return frame && frame->GetStatusBar() && frame->GetStatusBar()->isVisible();
    }
    void ShowStatusBar(bool show) override
    {
        if (CMainFrame* frame = m_app.GetMainFrame())
            if (frame->GetStatusBar())
                frame->GetStatusBar()->setVisible(show);
    }

    // The leading :: calls the free function; without it the method would call itself without end.
    bool GetSingleDocMode() override { return ::GetSingleDocMode(); }
    void SetSingleDocMode(bool on) override { ::SetSingleDocMode(on); }

    void GetAutoSave(int& minutes, int& changes) override { m_app.GetAutoSave(minutes, changes); }
    void SetAutoSave(int minutes, int changes) override { m_app.SetAutoSave(minutes, changes); }

    CUserPath* GetUserFolder(const char* name) override { return GetAppUserFolder(name); }

    void ApplyWallpaper(int mode, const std::string& path) override
    {
        CMainFrame* frame = m_app.GetMainFrame();
        // An MDI area of another class fails the cast and is left as it is.
        if (auto* area = frame ? dynamic_cast<CMdiClient*>(frame->GetMdiArea()) : nullptr) {
            area->SetWallpaper(mode, QString::fromStdString(path));
            area->repaint();
        }
    }

    bool IsActivityMonitorOn() override { return CActivityMonitor::Get().IsOn(); }
    void ToggleActivityMonitor() override { CActivityMonitor::Get().Toggle(); }

private:
    CTunemillApp& m_app;
};

}  // namespace

std::unique_ptr<IOptionsHost> MakeAppOptionsHost(CTunemillApp& app)
{
    return std::make_unique<CAppOptionsHost>(app);
}
