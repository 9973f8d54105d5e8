/*
 * Connects the libraries below the application to the running program: small adapter classes
 * answer a library's interface by forwarding to the application object, its main window or its
 * transport. CAppInterfaces keeps the adapters in Parts; Install registers their addresses in the
 * libraries' global slots, and Uninstall takes them out again. The edit transport is apart from
 * the rest, as it is built on the engine: Install makes it, and UninstallEngineParts takes it out
 * before the engine closes. Because the slots hold plain pointers, Parts must stay alive for as
 * long as the adapters are installed.
 */
#include "app/AppInterfaces.h"
#include "app/AppOptionsHost.h"
#include "app/AppPlayListHost.h"
#include "options/OptionsHost.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "app/AppLayoutHost.h"
#include "app/AppPanelMetrics.h"
#include "app/AppPlayTransport.h"
#include "app/AppTrace.h"
#include "app/InsertWaveFileDlg.h"
#include "panels/dialogs/DesignerDialogs.h"
#include "panels/ui/DrawnControls.h"
#include "panels/ui/JoystickReader.h"
#include "panels/ui/PanelClipboardQt.h"
#include "app/MainFrame.h"
#include "app/SoundFontSupport.h"
#include "app/TunemillApp.h"
#include "app/transport/HardwareUpdate.h"
#include "app/transport/TransportCommands.h"
#include "console/ConsoleModel.h"
#include "app/transport/TransportState.h"
#include "audio/AudWavePictures.h"
#include "document/DocServices.h"
#include "document/LayoutHost.h"
#include "editing/AuditionPlayer.h"
#include "editing/EditMessages.h"
#include "editing/EditTransport.h"
#include "editing/PulseMarks.h"
#include "engine/Engine.h"
#include "instruments/NameList.h"
#include "engine/MidiRecorder.h"
#include "engine/edits/EngineEditTransport.h"
#include "song/RecordingSnapshot.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "settings/RegKey.h"
#include "ui/GenPropertySheet.h"
#include "app/bars/ToolBarConsole.h"
#include "views/base/AppView.h"
#include "views/base/ChildFrame.h"
#include "views/base/View.h"
#include "views/base/ConsoleToolBarLink.h"
#include "views/base/ViewHost.h"
#include "plugins/ui/PlugInUiHost.h"

#include <QCoreApplication>
#include <QPointer>
#include <QElapsedTimer>

#include <cstdlib>

namespace {

// The views' host: the application object's own answers.
class CAppViewHost final : public IViewHost {
public:
    CAppViewHost(CTunemillApp& app, IPlayTransport& transport) : m_app(app), m_transport(transport) {}
    IPlayTransport& Transport() override { return m_transport; }
    int GetIniInt(const char* key, int defaultValue, const char* section) override
    {
        return m_app.GetIniInt(key, defaultValue, section);
    }
    std::string GetIniString(const char* key, const char* defaultValue, const char* section) override
    {
        return m_app.GetIniString(key, defaultValue, section);
    }
    CKeyBindings* GetKeyBindings() override { return m_app.GetKeyBindings(); }
    // The Record command's update handler reads it.
    void SetPanelRecording(bool on) override { m_app.GetTransportState().panelRecording = on ? 1 : 0; }
    void UpdateHardwareState(CTunemillDoc* doc) override { CHardwareUpdate::UpdateHardwareState(doc); }
    bool IsTracing() const override
    {
        // The variable is read at each call; set but empty counts as off, so only a non-empty
        // value turns tracing on.
        const char* path = std::getenv("HEARTHDESK_TRACE");
        return path && *path;
    }
    void TraceLine(const char* line) override { AppTrace("%s", line); }
    bool RouteCommand(int id, CCmdUI* ui) override { return m_app.RouteCommand(id, ui); }
    bool RunCommand(int id) override { return m_app.RunCommand(id); }
    void WarningMessageText(const std::string& text, int helpContext) override
    {
        m_app.WarningMessageText(text, helpContext);
    }
    CTunemillDoc* GetActiveDocument() const override { return m_app.GetActiveTunemillDoc(); }
    QWidget* GetMainWindow() const override { return m_app.GetMainFrame(); }
    QMdiArea* GetMdiArea() const override
    {
        CMainFrame* frame = m_app.GetMainFrame();
        return frame ? frame->GetMdiArea() : nullptr;
    }
    void UpdateMainTitle() override { m_app.UpdateMainTitle(); }
    bool CloseDocumentOfFrame(CChildFrame* frame) override { return m_app.CloseDocumentOfFrame(frame); }
    void AddPlugInPopups(QMenu* menu) override
    {
        if (CMainFrame* frame = m_app.GetMainFrame())
            frame->AddPlugInPopups(menu, false);
    }
    std::string AskWaveFile(QWidget* parent) override
    {
        return RunInsertWaveFileDialog(parent, m_transport).toStdString();
    }

private:
    CTunemillApp& m_app;
    IPlayTransport& m_transport;
};

// The edits' warnings and questions as the program's message boxes. The warning is still kept as
// the last one, as the default keeps it.
class CAppEditMessages final : public IEditMessages {
public:
    explicit CAppEditMessages(CTunemillApp& app) : m_app(app) {}
    void Warn(int stringId) override
    {
        IEditMessages::Warn(stringId);
        m_app.WarningMessage(stringId);
    }
    int AskYesNoCancel(int stringId, int defaultAnswer) override
    {
        const QString text = QString::fromUtf8(GetResString(GetResourceModule(), stringId));
        const int answer = MessageBoxText(m_app.GetMainFrame(), text, QStringLiteral("Hearthdesk"),
                                          MB_YESNOCANCEL | MB_ICONQUESTION);
        // The box's code becomes the edits' own answer. A result other than these three gives the
        // caller's defaultAnswer.
        switch (answer) {
        case IDYES:
            return answerYes;
        case IDNO:
            return answerNo;
        case IDCANCEL:
            return answerCancel;
        default:
            return defaultAnswer;
        }
    }

private:
    CTunemillApp& m_app;
};

// A command's audition: the song played through the transport commands until its stop-at-end loop
// ends. A transport that never reaches the end (no clock running) is stopped a little after the
// audition's length.
class CAppAuditionPlayer final : public IAuditionPlayer {
public:
    explicit CAppAuditionPlayer(CTunemillApp& app) : m_app(app) {}
    // Starts the song and the time limit that IsPlaying checks. It refuses a null song and a
    // transport already running, so an audition does not cut into playback under way; the result
    // is otherwise StartPlay's own.
    bool Play(CSeq* song) override
    {
        if (!song || m_app.IsTransportRunning())
            return false;
        CRegKey key;
        // Two seconds of grace on top of the setting: the default 3 gives (3 + 2) * 1000 = 5000
        // ms, a setting of 10 gives 12000 ms. The sum is done in 64 bits, so a very large setting
        // cannot wrap round to a short limit.
        m_limitMs = (static_cast<qint64>(key.GetDword("AuditionDuration", 3)) + 2) * 1000;
        m_clock.start();
        return m_app.GetTransport().StartPlay(song, nullptr, true);
    }
    // More than a question: once the limit is passed it stops the transport itself and answers
    // false, so a loop that waits on it ends even if the song's end is not reached. With a limit
    // of 5000 ms, 5000 elapsed still counts as playing and 5001 stops it.
    bool IsPlaying() override
    {
        if (!m_app.IsTransportRunning())
            return false;
        if (m_clock.elapsed() <= m_limitMs)
            return true;
        Stop();
        return false;
    }
    // One turn of a waiting loop: it handles pending events for up to 10 ms, which keeps the
    // windows responsive, then polls the transport. Events handled here can themselves stop the
    // transport, so IsPlaying must be asked again after each turn.
    void Poll() override
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        m_app.GetTransport().PollTransport();
    }
    void Stop() override { m_app.GetTransport().StopPlay(false); }

private:
    CTunemillApp& m_app;
    QElapsedTimer m_clock;
    qint64 m_limitMs = 0;
};

// The console's tool bar: our bar of console buttons with its value field, one per console.
class CAppConsoleToolBar final : public IConsoleToolBar {
public:
    explicit CAppConsoleToolBar(QWidget* parent) : m_bar(new CToolBarConsole(parent)) { m_bar->Create(); }
    ~CAppConsoleToolBar() override { delete m_bar.data(); }
    QWidget* GetWidget() override { return m_bar; }
    void ShowControlValue(int value, int controller, int port, int channel) override
    {
        if (m_bar)
            m_bar->ShowControlValue(value, controller, port, channel);
    }
    void ShowGain(double gain) override
    {
        if (m_bar)
            m_bar->ShowGain(gain);
    }
    void UpdateButtons() override
    {
        if (m_bar)
            m_bar->OnUpdateCmdUI();
    }
    void ShowBank(int firstTrack, int mainBus) override
    {
        if (m_bar)
            m_bar->ShowBank(firstTrack, mainBus);
    }

private:
    // The Qt parent owns the bar as well and may delete it first; QPointer then turns null, which
    // is why the calls above test it and why the destructor's delete does no harm.
    QPointer<CToolBarConsole> m_bar;
};

class CAppConsoleToolBarMaker final : public IConsoleToolBarMaker {
public:
    // Keeps no pointer to the bar it makes, so freeing it falls to whoever receives it.
    IConsoleToolBar* MakeConsoleToolBar(QWidget* parent) override { return new CAppConsoleToolBar(parent); }
};

// Extract Timing's pulses go to the active window's view when it holds pulse marks (the audio view).
class CAppPulseMarksHost final : public IPulseMarksHost {
public:
    explicit CAppPulseMarksHost(CTunemillApp& app) : m_app(app) {}
    IPulseMarks* GetActivePulseMarks() override
    {
        // Both casts accept null and a wrong type alike: no active window, or a view without pulse
        // marks, gives null.
        auto* view = dynamic_cast<CAppView*>(m_app.GetActiveChildFrame());
        return view ? dynamic_cast<IPulseMarks*>(view->GetView()) : nullptr;
    }

private:
    CTunemillApp& m_app;
};

// Takes out an interface only while the installed object is still ours, so one installed by other
// code in the meantime is left alone. This also makes a second call harmless. A null mine, such as
// the edit transport when there was no engine, is skipped.
template <class I, class Mine>
void Restore(Mine* mine)
{
    if (mine && I::GetInstalled() == mine)
        I::Install(nullptr);
}

} // namespace

// Members are built in the order declared and destroyed in reverse: services is built from
// transport, and viewHost keeps a reference to it, so transport must stay above both.
struct CAppInterfaces::Parts {
    explicit Parts(CTunemillApp& owner) : app(owner), transport(owner), services(transport) {}
    CTunemillApp& app;
    // What every document is handed when made; they outlive no application.
    CAppPlayTransport transport;
    CDocServices services;
    std::unique_ptr<CAppViewHost> viewHost;
    // Null until Install finds an open engine, since it is built on the engine.
    std::unique_ptr<CEngineEditTransport> editTransport;
    std::unique_ptr<CAppEditMessages> editMessages;
    std::unique_ptr<CAppAuditionPlayer> audition;
    std::unique_ptr<CAppPulseMarksHost> pulseMarks;
    std::unique_ptr<CAudWavePictures> pictures;
    std::unique_ptr<CAppSoundFontHost> soundFonts;
    std::unique_ptr<IOptionsHost> options;
    std::unique_ptr<CAppPlayListHost> playList;
    // Held by value: Install hands out this member's address, which stays put because Parts lives
    // on the heap and is not moved.
    CAppConsoleToolBarMaker consoleToolBars;
    std::unique_ptr<CPlugInUiHost> plugIns;
    CAppPanelMetrics panelMetrics;
    CJoystickReader joysticks;
    CQtPanelClipboard panelClipboard;
};

CAppInterfaces::CAppInterfaces(CTunemillApp& app) : m_parts(std::make_unique<Parts>(app))
{
    m_parts->viewHost = std::make_unique<CAppViewHost>(app, m_parts->transport);
    m_parts->editMessages = std::make_unique<CAppEditMessages>(app);
    m_parts->audition = std::make_unique<CAppAuditionPlayer>(app);
    m_parts->pulseMarks = std::make_unique<CAppPulseMarksHost>(app);
    m_parts->pictures = std::make_unique<CAudWavePictures>();
    m_parts->soundFonts = std::make_unique<CAppSoundFontHost>(app);
    m_parts->options = MakeAppOptionsHost(app);
    m_parts->playList = std::make_unique<CAppPlayListHost>(app);
    // The main window is looked up at each call and not stored, so it may be made after this point
    // or be gone later.
    m_parts->plugIns = std::make_unique<CPlugInUiHost>([&app]() -> QWidget* { return app.GetMainFrame(); });
}

CAppInterfaces::~CAppInterfaces()
{
    Uninstall();
}

CDocServices& CAppInterfaces::Services()
{
    return m_parts->services;
}

void CAppInterfaces::Install()
{
    // With no engine the edit transport is skipped and the remaining interfaces are still
    // installed.
    if (CEngine* engine = m_parts->app.GetEngine()) {
        m_parts->editTransport = std::make_unique<CEngineEditTransport>(*engine);
        IEditTransport::Install(m_parts->editTransport.get());
    }
    IViewHost::Install(m_parts->viewHost.get());
    IEditMessages::Install(m_parts->editMessages.get());
    IAuditionPlayer::Install(m_parts->audition.get());
    IPulseMarksHost::Install(m_parts->pulseMarks.get());
    IWavePictureSource::Install(m_parts->pictures.get());
    ISoundFontHost::Install(m_parts->soundFonts.get());
    IOptionsHost::Install(m_parts->options.get());
    IPlayListAppHost::Install(m_parts->playList.get());
    IConsoleToolBarMaker::Install(&m_parts->consoleToolBars);
    IPlugInUiHost::Install(m_parts->plugIns.get());
    IPanelMetrics::Install(&m_parts->panelMetrics);
    IJoystickDevices::Install(&m_parts->joysticks);
    // The panels' Cut, Copy and Paste go through the system clipboard.
    IPanelClipboard::Install(&m_parts->panelClipboard);
    // Panels made from now on draw themselves and take the mouse.
    InstallPanelDrawing();
    InstallPanelDesignerDialogs();
    // The deferred hardware-state update waits while a console monitors an input.
    CHardwareUpdate::SetMonitoringProbe([] { return CConsoleModel::IsAnyConsoleMonitoring(); });
    InstallAppLayoutHost();
    // A property sheet's Audition button reads "Stop" while the transport plays and stops it.
    CTunemillApp& app = m_parts->app;
    // The lambdas capture the application object through the local reference, not the local
    // itself, so they still work after Install returns. They use the application, so Uninstall
    // clears them.
    CGenPropertySheet::SetTransportHooks([&app] { return app.IsTransportRunning(); },
                                         [&app] { app.GetTransport().StopPlay(false); });
}

// The edit transport is tied to the engine it was made with, so this must run before that engine
// closes. The object itself is not freed here, only taken out; a later Uninstall finds it no
// longer installed and passes on.
void CAppInterfaces::UninstallEngineParts()
{
    Restore<IEditTransport>(m_parts->editTransport.get());
}

void CAppInterfaces::Uninstall()
{
    UninstallEngineParts();
    Restore<IViewHost>(m_parts->viewHost.get());
    Restore<IEditMessages>(m_parts->editMessages.get());
    Restore<IAuditionPlayer>(m_parts->audition.get());
    Restore<IPulseMarksHost>(m_parts->pulseMarks.get());
    Restore<IWavePictureSource>(m_parts->pictures.get());
    Restore<ISoundFontHost>(m_parts->soundFonts.get());
    Restore<IOptionsHost>(m_parts->options.get());
    Restore<IPlayListAppHost>(m_parts->playList.get());
    Restore<IConsoleToolBarMaker>(&m_parts->consoleToolBars);
    Restore<IPlugInUiHost>(m_parts->plugIns.get());
    Restore<IPanelMetrics>(&m_parts->panelMetrics);
    Restore<IJoystickDevices>(&m_parts->joysticks);
    Restore<IPanelClipboard>(&m_parts->panelClipboard);
    // The probe and the hooks are cleared without the check Restore makes, so any set by other
    // code since Install are cleared too.
    CHardwareUpdate::SetMonitoringProbe(nullptr);
    CGenPropertySheet::SetTransportHooks(nullptr, nullptr);
}

// Looks at the libraries' global slots at the moment of the call, so it needs no CAppInterfaces
// object. True means a real object is installed, whoever installed it.
std::vector<std::pair<std::string, bool>> CAppInterfaces::Report()
{
    return {
        {"IViewHost", IViewHost::IsInstalled()},
        {"IEditTransport", IEditTransport::IsInstalled()},
        {"IEditMessages", IEditMessages::IsInstalled()},
        {"IAuditionPlayer", IAuditionPlayer::IsInstalled()},
        {"IPulseMarksHost", IPulseMarksHost::IsInstalled()},
        {"IWavePictureSource", IWavePictureSource::IsInstalled()},
        {"ILayoutHost", ILayoutHost::IsInstalled()},
        {"ISoundFontHost", ISoundFontHost::IsInstalled()},
        {"IPlayListAppHost", IPlayListAppHost::IsInstalled()},
        {"IOptionsHost", IOptionsHost::IsInstalled()},
        {"IConsoleToolBarMaker", IConsoleToolBarMaker::IsInstalled()},
        {"IPlugInUiHost", IPlugInUiHost::IsInstalled()},
        {"IPanelMetrics", IPanelMetrics::IsInstalled()},
        {"IPanelClipboard", IPanelClipboard::IsInstalled()},
        // The pitch texts of every note list and note cell.
        {"IDiatonicString", GetDiatonicString() != nullptr},
    };
}
