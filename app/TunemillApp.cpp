#include "app/TunemillApp.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "app/AppBindingHost.h"
#include "app/AppInterfaces.h"
#include "app/AppDialogCommands.h"
#include "app/AppOptionsCommands.h"
#include "app/BindingListCombo.h"
#include "app/bars/ToolBarConsole.h"
#include "options/ActivityMonitor.h"
#include "resources/CommandIds.h"
#include "settings/OlderSettingsFile.h"
#include "ui/ScreenColors.h"
#include "app/AppTrace.h"
#include "console/ConsoleTrace.h"
#include "app/AppUserFolders.h"
#include "app/KspAppHost.h"
#include "app/KspEditor.h"
#include "app/AppLayoutHost.h"
#include "views/base/FramePlacement.h"
#include "views/base/SysxSend.h"
#include "views/base/PlayListLink.h"
#include "views/base/SurfaceLink.h"
#include "views/base/AppView.h"
#include "app/AppViewCommands.h"
#include "app/transport/DeviceLayerWatch.h"
#include "views/base/AppViewFactory.h"
#include "views/base/AppViews.h"
#include "views/base/ChildFrame.h"
#include "app/transport/DocRecordCommands.h"
#include "views/base/EmptyPaneView.h"
#include "app/transport/HardwareUpdate.h"
#include "views/base/DocViewList.h"
#include "views/base/View.h"
#include "document/WindowLayout.h"
#include "document/WindowLayoutOptions.h"
#include "views/base/EmptyPaneView.h"
#include "app/FileOpenDlg.h"
#include "app/FileSaveDlg.h"
#include "app/IdlePace.h"
#include "app/InstrMgrHostApp.h"
#include "app/MainFrame.h"
#include "app/SoundFontSupport.h"
#include "app/SingleDocMode.h"
#include "app/SingleInstance.h"
#include "app/AppDdeHost.h"
#include "app/Automation.h"
#include "app/DdeServer.h"
#include "app/SplashWnd.h"
#include "ui/ThreadMsg.h"
#include "views/base/ViewAccelerators.h"
#include "app/TunemillDocCommands.h"
#include "app/transport/TransportCommands.h"
#include "app/ToolFileFolder.h"
#include "app/Watcher.h"
#include "app/WindowMenu.h"
#include "platform/sys/SameFile.h"
#include "plugins/AudFxArchive.h"
#include "plugins/AudFxChains.h"
#include "plugins/PlugInManager.h"
#include "document/DocFile.h"
#include "document/DocReports.h"
#include "document/EnsureExtension.h"
#include "ksp/KspRun.h"
#include "document/KeyBindings.h"
#include "document/StatusText.h"
#include "document/TunemillDoc.h"
#include "settings/RecentFileList.h"
#include "settings/RegKey.h"
#include "settings/UserPath.h"
#include "audio/AudTransport.h"
#include "editing/AudProgressSinks.h"
#include "editing/ClipboardSong.h"
#include "ui/PercentDoneDlg.h"
#include "editing/EditWarning.h"
#include "editing/dialogs/ClipboardDialogs.h"
#include "editing/dialogs/EditCommandDialogs.h"
#include "engine/Engine.h"
#include "engine/MidiFxHost.h"
#include "engine/MidiInDev.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "engine/core/JackServer.h"
#include "instruments/InstrumentDefinitions.h"
#include "instruments/InstrumentMap.h"
#include "instruments/PitchStr.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/sys/AppPaths.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandTable.h"
#include "song/Seq.h"
#include "ui/ActiveSong.h"
#include "ui/CellPropEditCtrl.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The JACK server the program started for itself (the real program only, not tests that make
// the application in-process), stopped at exit; and what the status bar says of it.
bool g_mayStartJack = false;
std::unique_ptr<CJackServerStarter> g_jackServer;
std::string g_jackStatus;

} // namespace

namespace {

CTunemillApp* g_app = nullptr;
CInstrMgrHostApp g_instrumentHost;
CTunemillApp::FileNameHook g_fileNameHook;

constexpr int kPlayCommand = ID_TRANSPORT_PLAY;
constexpr int kVirtualPianoCommand = ID_TOOLS_VIRTUAL_PIANO;
constexpr int kUpdatePatchCacheCommand = ID_UPDATE_PATCH_CACHE;
constexpr int kViewFileInfo = ID_FILE_INFO; // View > Info, whose view the song may ask for at open
constexpr int kRecentFileCount = ID_FILE_MRU_FILE8 - ID_FILE_MRU_FILE1 + 1;

// A file opened or saved goes first in the recent-file list; answers ok.
bool AddRecentFile(const std::string& path, bool ok)
{
    if (CRecentFileList* list = GetRecentFileList(); list && ok)
        list->Add(path);
    return ok;
}

// Before dispatch: thread messages, Ctrl+K and Ctrl+U.
class CPreTranslate : public QObject {
public:
    explicit CPreTranslate(CTunemillApp* app) : m_app(app)
    {
        m_clock.start();
        // One timer for every pass of the running transport: a timer object made and dropped at
        // each pass cost more than the pass's own bookkeeping.
        m_next.setSingleShot(true);
        m_next.setTimerType(Qt::PreciseTimer);
        connect(&m_next, &QTimer::timeout, this, [this] { m_due = true; });
    }

    // Runs the idle work when the loop is about to wait and something since the last time
    // counted as a trigger (count 0), or the running transport's next pass is due (count 1 on).
    void AboutToBlock()
    {
        if (!m_triggered && !m_due)
            return;
        m_passes = m_triggered ? 0 : m_passes + 1;
        m_triggered = m_due = false;
        // While the transport runs the idle work goes on with no event to start it, also inside
        // the loops of an open menu or modal dialog, which block here as well: the Now displays
        // move and the transport is stepped until it stops.
        if (m_app->OnIdle(m_passes) && !m_next.isActive()) {
            // Once a frame of the screen the window is on: the screen shows no more.
            const QWidget* frame = m_app->GetMainFrame();
            const QScreen* screen = frame ? frame->screen() : QGuiApplication::primaryScreen();
            m_next.start(RunningIdleInterval(screen ? screen->refreshRate() : 0));
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::HoverMove:
        case QEvent::NonClientAreaMouseMove:
            break;  // mouse moves never start idle work
        case QEvent::Paint:
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::ChildPolished:
            // Painting, and the objects Qt makes and drops for its own timers: what the idle work
            // itself brings about. Counted, they would start a second pass after every pass.
            break;
        case QEvent::Timer:
            // A timer counts at most every 500 ms.
            if (m_clock.elapsed() - m_lastTimer >= 500) {
                m_lastTimer = m_clock.elapsed();
                m_triggered = true;
            }
            break;
        default:
            m_triggered = true;
            break;
        }
        // Before a key reaches the menus' shortcuts, the items it would run show their commands'
        // state of now (a menu opened earlier left them as they were then).
        if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType() && m_app->GetMainFrame()) {
            auto* key = static_cast<QKeyEvent*>(event);
            const int k = key->key();
            if (k != Qt::Key_unknown && k != Qt::Key_Control && k != Qt::Key_Shift && k != Qt::Key_Alt && k != Qt::Key_Meta)
                m_app->GetMainFrame()->UpdateCommandsOfKey(
                    QKeySequence(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()))));
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The views' keys, once, where the key is first delivered (the focus widget).
            if (watched == QApplication::focusWidget()) {
                if (const int command = ViewAcceleratorCommand(QApplication::focusWidget(), *key)) {
                    if (!key->isAutoRepeat())
                        QTimer::singleShot(0, [command] { if (g_app) g_app->RunCommand(command); });
                    return true;
                }
            }
            const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
            if (mods == Qt::ControlModifier && !key->isAutoRepeat()) {
                if (key->key() == Qt::Key_K) {
                    QTimer::singleShot(0, [] { if (g_app) g_app->RunCommand(kVirtualPianoCommand); });
                    return true;
                }
                if (key->key() == Qt::Key_U && m_app->GetIniInt("CachePatches", 1) != 0 && m_app->GetActiveSong() &&
                    PatchCachingDevice()) {
                    QTimer::singleShot(0, [] { if (g_app) g_app->RunCommand(kUpdatePatchCacheCommand); });
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // JACK MIDI ports cache no patches.
    static bool PatchCachingDevice() { return false; }
    CTunemillApp* m_app;
    QElapsedTimer m_clock;
    qint64 m_lastTimer = -1000;
    bool m_triggered = true;
    bool m_due = false;  // the running transport's next pass
    QTimer m_next;       // starts it
    int m_passes = 0;  // passes of the running transport since the last triggered one
};

} // namespace

const SCmdEntry<CTunemillApp> CTunemillApp::kCommands[] = {
    {ID_FILE_NEW, ID_FILE_NEW, &CTunemillApp::OnFileNew, &CTunemillApp::OnUpdateFileNew},
    {ID_FILE_OPEN, ID_FILE_OPEN, &CTunemillApp::OnFileOpen, &CTunemillApp::OnUpdateFileNew},
    {ID_FILE_CLOSE, ID_FILE_CLOSE, &CTunemillApp::OnFileClose, &CTunemillApp::OnUpdateFileClose},
    {ID_FILE_SAVE, ID_FILE_SAVE, &CTunemillApp::OnFileSave, &CTunemillApp::OnUpdateFileSave},
    {ID_FILE_SAVE_AS, ID_FILE_SAVE_AS, &CTunemillApp::OnFileSaveAs, &CTunemillApp::OnUpdateFileSave},
    {ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE8, &CTunemillApp::OnOpenRecentFile, &CTunemillApp::OnUpdateRecentFile},
    {ID_APP_EXIT, ID_APP_EXIT, &CTunemillApp::OnAppExit, nullptr},
};

CTunemillApp::CTunemillApp()
    : m_transport(std::make_unique<CTransportCommands>(*this)), m_keyBindings(std::make_unique<CKeyBindings>()),
      m_bindingHost(std::make_unique<CAppBindingHost>()), m_interfaces(std::make_unique<CAppInterfaces>(*this))
{
    if (!g_app)
        g_app = this;
    m_keyBindings->SetHost(m_bindingHost.get());
    // The user folders are read afresh for every application object (tests make several).
    ReloadAppUserFolders();
}

CTunemillApp::~CTunemillApp()
{
    if (!m_exiting)
        ExitInstance();
    if (g_app == this)
        g_app = nullptr;
    if (GetRecentFileList() == m_recentFiles.get())
        SetRecentFileList(nullptr);
}

CTunemillApp* CTunemillApp::Get()
{
    return g_app;
}

void CTunemillApp::SetFileNameHook(FileNameHook hook)
{
    g_fileNameHook = std::move(hook);
}

namespace {

// An end asked of the program from outside (SIGTERM at logout or from a script, SIGINT, SIGHUP)
// closes our JACK clients before the process goes: a client that dies unclosed is kept by the
// server until its waits on it time out, and the next start of the program waits that long.
int g_endSignalPipe[2] = {-1, -1};

void OnEndSignal(int sig)
{
    // The process ends within seconds, also where the user-interface thread never comes to the close.
    alarm(3);
    const unsigned char b = static_cast<unsigned char>(sig);
    (void)!write(g_endSignalPipe[1], &b, 1);
}

} // namespace

void CTunemillApp::WatchEndSignals(QApplication& qapp)
{
    if (pipe2(g_endSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_endSignalPipe[0], QSocketNotifier::Read, &qapp);
    QObject::connect(notifier, &QSocketNotifier::activated, &qapp, [this] {
        unsigned char sig = SIGTERM;
        (void)!read(g_endSignalPipe[0], &sig, 1);
        AppTrace("exit signal %d", int(sig));
        // The alarm the signal armed ends the process whatever the close meets.
        StopAppSoundFonts(m_engine.get());
        if (m_engine)
            m_engine->Close();
        std::_Exit(128 + sig);
    });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
}

int CTunemillApp::Main(int argc, char** argv)
{
    QApplication& qapp = CUiApp::Ensure(argc, argv);
    WatchEndSignals(qapp);
    g_mayStartJack = true;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    if (!InitApplication(args)) {
        ExitInstance();
        return m_forwarded ? 0 : 1;
    }
    if (!InitInstance()) {
        ExitInstance();
        return 1;
    }
    DdeStart();
    AppTrace("run");
    int code = qapp.exec();
    DdeStop();
    ExitInstance();
    return code;
}

bool CTunemillApp::InitApplication(const std::vector<std::string>& args)
{
    CUiApp::Ensure();
    m_args = args;
    m_cmdInfo = CTunemillCommandLineInfo();
    m_cmdInfo.Parse(args);

    // 1. One program per user unless the settings file allows more.
    AppTrace("start single-instance");
    if (GetIniInt("MultipleInstance", 0) == 0) {
        m_instance = std::make_unique<CSingleInstance>();
        std::string file = m_cmdInfo.fileName;
        if (!file.empty() && file[0] != '/')
            file = QDir::current().absoluteFilePath(QString::fromStdString(file)).toStdString();
        if (m_instance->ForwardToRunning(file)) {
            AppTrace("start forwarded");
            m_forwarded = true;
            return false;
        }
        m_instance->Listen([this](const std::string& path) {
            AppTrace("instance request %s", path.c_str());
            BringMainWindowForward();
            if (!path.empty())
                OpenAnyFile(path);
        });
    }
    // 2. The settings root is the product key of CRegKey.
    AppTrace("start registry");
    // 3. The string table is compiled in.
    AppTrace("start string-table");
    GetResourceModule();
    // 5. The engine: one object, owned here.
    AppTrace("start engine-prepare");
    OpenEngine();
    if (!m_engineOpen)
        return false;
    // Every interface the libraries below ask of the application, in one place.
    AppTrace("start interfaces");
    m_interfaces->Install();
    AppTrace("start instrument-host");
    InstallInstrumentLibrary(&g_instrumentHost);
    // 7. SoundFont support: the device of the first output port that is a SoundFont synthesizer.
    AppTrace("start soundfonts");
    StartAppSoundFonts(*m_engine);
    // 6. Interface fonts.
    AppTrace("start fonts");
    CInterfaceFont::Normal();
    // 9. The command line; the splash only when no file is named.
    AppTrace("start command-line");
    if (m_cmdInfo.showSplash && m_cmdInfo.shellCommand == CTunemillCommandLineInfo::FileNew) {
        m_splash = CSplashWnd::ShowSplash(2000);
        AppTrace("start splash %s", m_splash ? "shown" : "none");
    } else {
        AppTrace("start splash skipped");
    }
    // 10-12. Plug-in managers, view factories, progress sink.
    AppTrace("start plugin-managers");
    AppTrace("start view-factories");
    // The console's lines (what its controls sent and where they are) join the program's trace.
    SetConsoleTraceWriter([](const char* line) { AppTrace("%s", line); });
    if (!CAppViewFactory::InitAll())
        return false;
    AppTrace("start progress-sink");
    return true;
}

namespace {

void StartJackServer()
{
    g_jackServer = std::make_unique<CJackServerStarter>();
    CJackServerStarter* const server = g_jackServer.get();
    const char* named = std::getenv("JACK_DEFAULT_SERVER");
    const std::string name = named && *named ? named : "default";
    switch (server->EnsureRunning()) {
    case CJackServerStarter::kAlreadyRunning:
        AppTrace("start jack-server running");
        return;
    case CJackServerStarter::kStarted:
        AppTrace("start jack-server started %s", server->GetCommandText().c_str());
        g_jackStatus = "Started the JACK server \"" + name + "\": " + server->GetCommandText();
        break;
    case CJackServerStarter::kForbidden:
        AppTrace("start jack-server forbidden");
        g_jackStatus = "No JACK server (JACK_NO_START_SERVER is set): playing on the internal clock, without devices";
        break;
    case CJackServerStarter::kFailed:
        AppTrace("start jack-server failed %s", server->GetCommandText().c_str());
        g_jackStatus = "Could not start the JACK server \"" + name + "\" (" + server->GetCommandText() +
                       "): playing on the internal clock, without devices";
        break;
    }
    // Said once on the terminal too, in place of the lines JACK's library prints while a server
    // is looked for and comes up (those are kept quiet).
    std::fprintf(stderr, "hearthdesk: %s\n", g_jackStatus.c_str());
}

} // namespace

void CTunemillApp::OpenEngine()
{
    // The real program starts a server when none runs, as JACK clients may.
    if (g_mayStartJack && !g_jackServer)
        StartJackServer();
    m_engine = std::make_unique<CEngine>();
    // One built-in SoundFont synthesizer unless the settings ask for more.
    m_engine->SetSoundFontDeviceCount(int(CRegKey("SoundFonts").GetDword("Devices", 1)));
    // The device layer chosen in "Audio Hardware" (the default one when none was chosen).
    const int result = m_engine->Open(GetIniString("AudExtDLL", "").c_str());
    AppTrace("start engine-open %d", result);
    // Recorded and imported audio goes to the audio files' folder from the start (Global Options
    // follows a move of it later): a recording made before the status bar's first disk query
    // had nowhere to go.
    UseAudioFolderSetting();
    if (int id = CEngine::OpenResultStringId(result))
        WarningMessage(id);
    m_engineOpen = result != CEngine::openAlready && result != CEngine::openFailed && m_engine->IsOpen();
    if (m_engineOpen)
        InstallDeviceLayerWatch(this);
}

void CTunemillApp::ReadOptions()
{
    m_cachePatchesOff = GetIniInt("CachePatches", 1) == 0;
    CRegKey key;
    m_autoSaveMinutes = int(key.GetDword("AutoSaveMinutes", uint32_t(m_autoSaveMinutes)));
    m_autoSaveChanges = int(key.GetDword("AutoSaveChanges", uint32_t(m_autoSaveChanges)));
    m_eatFirstClick = key.GetDword("WinEat1stClick", 1) != 0;
    m_transportState.loopRecToTracks = key.GetDword("LoopRecToTracks", 0) != 0 ? 1 : 0;
    m_auditionSeconds = int(key.GetDword("AuditionDuration", uint32_t(m_auditionSeconds)));
    // The octave number of notes 0..11 in every pitch text (stored as a signed number).
    GetPitchStr().SetBaseOctave(static_cast<int32_t>(key.GetDword("BaseOctave", 0)));
    CChildFrame::SetEatFirstClick(m_eatFirstClick);
}

bool CTunemillApp::InitInstance()
{
    AppTrace("start settings-path");
    GetIniPath();
    // Values older versions kept in the settings file move to the settings store, once.
    MigrateOlderSettingsAtFirstStart(GetIniPath(), [](const char* name) { return GetAppUserFolder(name); });
    AppTrace("start recent-files");
    m_recentFiles = std::make_unique<CRecentFileList>(kRecentFileCount);
    m_recentFiles->ReadList();
    SetRecentFileList(m_recentFiles.get());
    AppTrace("start options");
    ReadOptions();
    AppTrace("start doc-template");
    SetDocWarningHandler([this](const std::string& text) { WarningMessageText(text); });
    // The edit commands' warnings (out of memory, a clipboard that does not fit) as message boxes.
    SetEditWarningHook([](const char* text) {
        if (g_app)
            g_app->WarningMessageText(text);
    });
    SetDocStatusTextHandler([this](const std::string& text) { SetStatusText("%s", text.c_str()); });
    // The audio engine's long operations show in the percent-done box, over the main window.
    SetAudPercentDoneHook([](int64_t done, int64_t total, const char* text, bool cancelAllowed) {
        return UpdatePercentDoneDlg(nullptr, done, total, QString::fromUtf8(text), cancelAllowed);
    });
    AudSetProgressAdvise(GetSingleAudAdvise());
    InstallKspAppHost(true);
    InstallEditCommandDialogs();
    InstallClipboardDialogs();
    // MIDI tracks' chains of MIDI effects (their inserts, and the project file's records of them)
    // go through the engine's host; without it no track could hold one.
    CMidiFxHost::Install();
    // Audio tracks', buses' and outputs' chains of LV2 effects play in the mixer through this.
    m_engine->GetAudioTransport().SetInsertSource(&CAudFxChains::InsertSource());
    // ... and are saved with the project and read back from it.
    CAudFxArchive::Install();
    AppTrace("start plugin-enumeration");
    m_keyBindings->Load(KeyBindingsPath());
    InitScreenColors();
    AppTrace("start main-frame");
    m_mainFrame = new CMainFrame;
    m_mainFrame->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* preTranslate = new CPreTranslate(this);
    m_idleHook = preTranslate;
    qApp->installEventFilter(preTranslate);
    if (auto* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread()))
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, preTranslate,
                         [preTranslate] { preTranslate->AboutToBlock(); });

    AppTrace("start instruments");
    const std::string master = FindDataFile("MASTER.INS");
    if (!ReadInstrumentDefinitions(master))
        WarningMessage(17181);
    ReadInstrumentAssignments(FindDataFile("INSTRMAP.INI"));

    AutoConfigureMidi();
    if (!CAppViewFactory::AfterInitAll())
        return false;
    // The control surface's configuration when the option is on; it reads the ports and buses.
    if (ISurfaceLink* surface = ISurfaceLink::GetInstalled(); surface && CRegKey().GetDword("UsingPeavey", 0) != 0) {
        surface->CreateSurface(m_mainFrame, [this] {
            return BuildBindingList(MenuTreeOf(m_mainFrame ? m_mainFrame->menuBar() : nullptr));
        });
        CToolBarConsole::SetSurfaceKindSource([surface] { return surface->MasterFaderKind(); });
    }

    AppTrace("start shell-command %s", m_cmdInfo.shellCommand == CTunemillCommandLineInfo::FileOpen ? "open" : "new");
    // A play list, a KSP program or a panel given on the command line opens beside a new song, as
    // a running program opens it; the song loader would refuse it as no song.
    const bool openFile = m_cmdInfo.shellCommand == CTunemillCommandLineInfo::FileOpen;
    const bool beside = openFile && IsOpenedBesideASong(m_cmdInfo.fileName);
    CTunemillDoc* doc = OpenDocumentFile(openFile && !beside ? m_cmdInfo.fileName : std::string());
    if (doc && beside)
        OpenAnyFile(m_cmdInfo.fileName, doc);
    if (!doc) {
        if (m_splash)
            m_splash->HideSplash(false);
        m_splash = nullptr;
        return false;
    }
    AppTrace("start placement");
    ApplyMainPlacement();
    if (m_splash) {
        m_splash->HideSplash(false);
        m_splash = nullptr;
    }
    if (m_cmdInfo.play && m_cmdInfo.shellCommand == CTunemillCommandLineInfo::FileOpen) {
        AppTrace("start play-posted");
        QTimer::singleShot(0, m_mainFrame, [this] { RunCommand(kPlayCommand); });
    }
    if (!g_jackStatus.empty())
        SetStatusText("%s", g_jackStatus.c_str());
    CActivityMonitor::Get().SetPorts(m_engine ? &m_engine->GetMidiPorts() : nullptr);
    CActivityMonitor::Get().StartAtLaunch();
    // The missing-port warnings wait for the tip to be closed: two modal boxes at once leave
    // the user answering the one underneath.
    ShowTipAtStartup(m_mainFrame, [frame = QPointer<QWidget>(m_mainFrame)] {
        if (frame)
            PostMidiPortsCheckAtStartup(frame);
    });
    AppTrace("start ready");
    return true;
}

void CTunemillApp::AutoConfigureMidi()
{
    const std::string ini = m_engine ? m_engine->GetIniPath() : std::string();
    if (ini.empty() || (QFile::exists(QString::fromStdString(ini)) &&
                        GetPrivateProfileInt("Options", "AutoConfigureMidi", 0, ini.c_str()) == 0)) {
        AppTrace("start midi-autoconfig off");
        return;
    }
    WritePrivateProfileString("Options", "AutoConfigureMidi", "0", ini.c_str());
    CMidiPorts& ports = m_engine->GetMidiPorts();
    if (ports.GetConfiguredMidiInCount() > 0 || ports.GetConfiguredMidiOutCount() > 0) {
        AppTrace("start midi-autoconfig configured");
        return;
    }
    AppTrace("start midi-autoconfig ran");
    for (int i = 0; i < ports.GetMidiInDevices().GetCount(); ++i)
        if (CMidiInDev* dev = ports.GetMidiInDevices().GetAt(i))
            ports.OpenMidiInPortByName(dev->GetName());
    ports.SaveMidiInPorts();
    // Among the outputs only the card's synthesizers take part (here the built-in SoundFont
    // synthesizer; JACK MIDI ports score 0): the best by voices, else the runner-up.
    CMidiOutDev* best = nullptr;
    CMidiOutDev* second = nullptr;
    int bestScore = 0, secondScore = 0;
    for (int i = 0; i < ports.GetMidiOutDevices().GetCount(); ++i) {
        CMidiOutDev* dev = ports.GetMidiOutDevices().GetAt(i);
        const int score = dev && dev->IsFmSynth() ? dev->GetFmVoices() : 0;
        if (score > bestScore) {
            best = dev;
            bestScore = score;
        } else if (score > secondScore) {
            second = dev;
            secondScore = score;
        }
    }
    if (!best)
        return;
    // The synthesizer becomes port 1 in place of the program's own unconnected port.
    ports.CloseMidiOutPorts();
    if (ports.OpenMidiOutPortByName(best->GetName()) || (second && ports.OpenMidiOutPortByName(second->GetName()))) {
        ports.SaveMidiOutPorts();
        AppSoundFontBanks().PortsChanged();
        AppTrace("start midi-autoconfig output %s", ports.GetMidiOutPort(0)->GetName().c_str());
    } else {
        ports.OpenMidiOutPorts();
    }
}

void CTunemillApp::ApplyMainPlacement()
{
    CRegKey key;
    SWindowPlacement wp;
    if (key.GetBinarySize("Main Window") == sizeof wp && key.GetBinary("Main Window", &wp, sizeof wp) == sizeof wp &&
        wp.right > wp.left && wp.bottom > wp.top) {
        m_mainFrame->setGeometry(wp.left, wp.top, wp.right - wp.left, wp.bottom - wp.top);
        if (wp.showCmd == 3)
            m_mainFrame->showMaximized();
        else
            m_mainFrame->show();
    } else {
        m_mainFrame->resize(1024, 720);
        m_mainFrame->showMaximized();
    }
    // A child maximised before the main window was shown has not put its caption into the main
    // window's yet.
    if (CChildFrame* frame = GetActiveChildFrame()) {
        frame->setWindowTitle(QString());
        frame->OnUpdateFrameTitle();
    }
    m_mainFrame->repaint();
}

int CTunemillApp::ExitInstance()
{
    if (m_exiting)
        return 0;
    // No other program reaches the songs while they close.
    DdeStop();
    // The play song's document goes next: its takes join it first.
    m_transport->StopPlay(false);
    m_exiting = true;
    CActivityMonitor::Get().StopAtExit();
    CActivityMonitor::Get().SetPorts(nullptr);
    if (ISurfaceLink* surface = ISurfaceLink::GetInstalled())
        surface->CreateSurface(nullptr, {});
    CToolBarConsole::SetSurfaceKindSource(nullptr);
    ExitScreenColors();
    AppTrace("exit clipboard");
    CClipboardSong::Get().Clear();
    DeleteWatchers();
    ResetToolFileFolder();
    for (CTunemillDoc* doc : std::vector<CTunemillDoc*>(m_docs))
        RemoveDocument(doc);
    InstallKspAppHost(false);
    SetConsoleTraceWriter(nullptr);
    AppTrace("exit engine");
    if (GetInstrMgrHostApp() == &g_instrumentHost)
        InstallInstrumentLibrary(nullptr);
    AppTrace("exit soundfonts");
    StopAppSoundFonts(m_engine.get());
    if (m_engine) {
        m_engine->SetPlaySong(nullptr);
        m_interfaces->UninstallEngineParts();
        m_engine->Close();
    }
    AppTrace("exit plugin-managers");
    ResetPlugInDiscovery(false);
    AppTrace("exit view-factories");
    CAppViewFactory::ExitAll();
    if (m_idleHook) {
        qApp->removeEventFilter(m_idleHook);
        delete m_idleHook;
        m_idleHook = nullptr;
    }
    delete m_mainFrame;
    m_mainFrame = nullptr;
    m_instance.reset();
    SetDocWarningHandler(nullptr);
    SetEditWarningHook(nullptr);
    AudSetProgressAdvise(nullptr);
    SetAudPercentDoneHook(nullptr);
    SetDocStatusTextHandler(nullptr);
    m_interfaces->Uninstall();
    InstallDeviceLayerWatch(nullptr);
    m_engine.reset();
    // Only a server the program started goes with it.
    if (g_jackServer && g_jackServer->StartedServer())
        AppTrace("exit jack-server");
    g_jackServer.reset();
    AppTrace("exit done");
    return 0;
}

// ---- Transport

CTransportCommands& CTunemillApp::GetTransport() { return *m_transport; }

void CTunemillApp::PollTransport() { m_transport->PollTransport(); }

bool CTunemillApp::DdeStart()
{
    DdeStop();
    m_ddeHost = MakeAppDdeHost(*this);
    m_dde = std::make_unique<CDdeServer>(*m_ddeHost);
    const std::string path = CDdeServer::ServicePath();
    const bool started = m_dde->Start(path);
    AppTrace("dde start %s %s", started ? "listening" : "failed", path.c_str());
    if (!started)
        m_dde.reset();
    return started;
}

CAppAutomation* CTunemillApp::GetAutomation()
{
    if (!m_automation)
        m_automation = std::make_unique<CAppAutomation>(*this);
    return m_automation.get();
}

void CTunemillApp::DdeStop()
{
    if (!m_dde)
        return;
    m_dde.reset();
    m_ddeHost.reset();
    AppTrace("dde stop");
}

void CTunemillApp::StopTransport() { m_transport->StopPlay(true); }

void CTunemillApp::PlayOrStop() { m_transport->PlayOrStop(); }

// ---- Commands

bool CTunemillApp::OnCmdMsg(int id, CCmdUI* ui)
{
    return DispatchCmd(this, kCommands, id, ui) || AppDialogCommand(id, ui) || AppOptionsCommand(id, ui);
}

std::string CTunemillApp::KeyBindingsPath()
{
    return GetUserDataPath("KeyBindings.txt");
}

bool CTunemillApp::RouteCommand(int id, CCmdUI* ui)
{
    // The time fields of the dialogs a command opens read and write in the active song.
    if (!ui)
        SetActiveSong(GetActiveSong());
    // The active view: the nearest command target holding the focus inside the active window, or,
    // with the keyboard elsewhere (a tool bar, the frame itself), the frame's active view.
    CChildFrame* frame = GetActiveChildFrame();
    if (frame) {
        CCmdTarget* view = nullptr;
        QWidget* focus = QApplication::focusWidget();
        if (focus && frame->isAncestorOf(focus))
            for (QWidget* w = focus; w && w != frame && !view; w = w->parentWidget())
                view = dynamic_cast<CCmdTarget*>(w);
        if (!view)
            view = dynamic_cast<CCmdTarget*>(frame->GetActiveView());
        if (view && view->OnCmdMsg(id, ui))
            return true;
    }
    if (CTunemillDoc* doc = GetActiveTunemillDoc())
        if (CTunemillDocCommands(*doc).OnCmdMsg(id, ui))
            return true;
    if (auto* target = dynamic_cast<CCmdTarget*>(frame))
        if (target->OnCmdMsg(id, ui))
            return true;
    static CDocRecordCommands docRecordCommands;
    if (docRecordCommands.OnCmdMsg(id, ui))
        return true;
    if (m_mainFrame && m_mainFrame->OnCmdMsg(id, ui))
        return true;
    if (CAppViewCommands::Get().OnCmdMsg(id, ui))
        return true;
    return OnCmdMsg(id, ui);
}

bool CTunemillApp::RunCommand(int id)
{
    CCmdUI probe(id);
    if (!RouteCommand(id, &probe) || !probe.IsEnabled()) {
        AppTrace("command %d refused", id);
        return false;
    }
    const SCommandInfo* info = FindCommandInfo(id);
    AppTrace("command %d %s", id, info ? info->menuText : "");
    const bool ran = RouteCommand(id, nullptr);
    // A command with a progress box runs on for a while after it started: scripts that drive the
    // program wait for this line before they go on.
    AppTrace("done %d", id);
    return ran;
}

void CTunemillApp::OnUpdateNeedsDoc(CCmdUI* ui)
{
    ui->Enable(GetActiveTunemillDoc() != nullptr);
}

void CTunemillApp::OnUpdateFileNew(CCmdUI* ui)
{
    ui->Enable(!(IsSingleDocMode() && IsTransportRunning()));
}

void CTunemillApp::OnUpdateFileClose(CCmdUI* ui)
{
    CTunemillDoc* doc = GetActiveTunemillDoc();
    ui->Enable(doc && !(m_engine && IsTransportRunning() && m_engine->GetPlaySong() == doc->GetSong()));
}

void CTunemillApp::OnFileNew(int)
{
    CTunemillDoc* doc = OpenDocumentFile(std::string());
    if (!doc)
        return;
    std::string folder = GetProgramDataDir();
    std::string normal = folder + "/" + GetResString(GetResourceModule(), 16717);
    if (QFile::exists(QString::fromStdString(normal)))
        LoadTemplate(*doc, normal);
}

void CTunemillApp::OnFileOpen(int)
{
    const std::string path = AskFileName(false, std::string());
    if (!path.empty())
        OpenAnyFile(path);
}

void CTunemillApp::OnUpdateRecentFile(CCmdUI* ui)
{
    const CRecentFileList* list = GetRecentFileList();
    const int index = ui->GetId() - ID_FILE_MRU_FILE1;
    ui->Enable(list && index < list->GetSize() && !(*list)[index].empty() && !(IsSingleDocMode() && IsTransportRunning()));
}

void CTunemillApp::OnOpenRecentFile(int id)
{
    CRecentFileList* list = GetRecentFileList();
    const int index = id - ID_FILE_MRU_FILE1;
    if (!list || index >= list->GetSize() || (*list)[index].empty())
        return;
    const std::string path = (*list)[index];
    if (OpenAnyFile(path))
        return;
    // A file that could not be opened leaves the list (its warning said why), but not when the
    // user kept the open song instead (single-document mode closes it first).
    if (IsSingleDocMode() && !m_docs.empty())
        return;
    for (int n = 0; n < list->GetSize(); ++n)
        if ((*list)[n] == path) {
            list->Remove(n);
            break;
        }
}

void CTunemillApp::OnFileClose(int)
{
    if (CTunemillDoc* doc = GetActiveTunemillDoc())
        CloseDocument(doc);
}

// Save and Save As act on the active window's document: a song, or a program in the KSP editor.
void CTunemillApp::OnUpdateFileSave(CCmdUI* ui)
{
    ui->Enable(GetActiveTunemillDoc() != nullptr || ActiveKspEditor() != nullptr);
}

void CTunemillApp::OnFileSave(int)
{
    if (CKspViewFrame* editor = ActiveKspEditor())
        editor->SaveCommand(false);
    else if (CTunemillDoc* doc = GetActiveTunemillDoc())
        DoSave(doc, false);
}

void CTunemillApp::OnFileSaveAs(int)
{
    if (CKspViewFrame* editor = ActiveKspEditor())
        editor->SaveCommand(true);
    else if (CTunemillDoc* doc = GetActiveTunemillDoc())
        DoSave(doc, true);
}

void CTunemillApp::OnAppExit(int)
{
    if (m_mainFrame)
        m_mainFrame->close();
}

// ---- Documents

bool CTunemillApp::IsSingleDocMode() const
{
    return GetSingleDocMode();
}

bool CTunemillApp::IsTransportRunning() const
{
    return m_transportState.transportRunning != 0;
}

namespace {

bool HasSuffix(const std::string& path, const char* suffix)
{
    return QFileInfo(QString::fromStdString(path)).suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

bool IsPanelFileName(const std::string& path)
{
    return QString::fromStdString(path).endsWith(QString::fromLatin1(kLayoutPanelExtension));
}

} // namespace

bool CTunemillApp::IsOpenedBesideASong(const std::string& path)
{
    return HasSuffix(path, "SET") || HasSuffix(path, "KSP") || IsPanelFileName(path);
}

bool CTunemillApp::OpenAnyFile(const std::string& path, CTunemillDoc* song)
{
    if (HasSuffix(path, "SET")) {
        IPlayListLink* link = IPlayListLink::GetInstalled();
        return AddRecentFile(path, link && link->OpenPlayList(path));
    }
    // A KSP program opens in the editor (any case of the extension).
    if (HasSuffix(path, "KSP"))
        return AddRecentFile(path, OpenKspEditor(path) != nullptr);
    // A panel file opens a panel view on the song, whose views stay open.
    if (IsPanelFileName(path)) {
        CTunemillDoc* doc = song ? song : GetActiveTunemillDoc();
        if (!doc) {
            WarningMessage(16467);
            return false;
        }
        return ApplyLayoutFile(doc, path, true);
    }
    return OpenDocumentFile(path) != nullptr;
}

CTunemillDoc* CTunemillApp::OpenDocumentFile(const std::string& path, bool afterOpenSteps)
{
    // A second document of one file would let two saves overwrite each other: the open one comes
    // forward instead, also in single-document mode, where nothing needs closing for it.
    if (CTunemillDoc* open = path.empty() ? nullptr : FindOpenDocument(path)) {
        // The main window comes forward first (a KSP program run from another program may ask
        // while it is away), but not for the play list, which opens its songs behind the user's
        // back; a minimised area activates no window.
        if (afterOpenSteps)
            BringMainWindowForward();
        ActivateDocument(open);
        AppTrace("document activate %s", open->GetPathName().c_str());
        if (afterOpenSteps) {
            AskAutoSendBanks(open);
            CHardwareUpdate::UpdateHardwareState(open);
        }
        return open;
    }
    if (IsSingleDocMode()) {
        if (IsTransportRunning())
            return nullptr;
        for (CTunemillDoc* open : std::vector<CTunemillDoc*>(m_docs))
            if (!CloseDocument(open))
                return nullptr;
    }
    auto* doc = new CTunemillDoc;
    // Before the song is read: loading may already ask the document's transport.
    doc->SetServices(m_interfaces->Services());
    const bool ok = path.empty() ? OnNewDocument(*doc) : OnOpenDocument(*doc, path);
    if (!ok) {
        delete doc;
        return nullptr;
    }
    AppTrace("document %s %s", path.empty() ? "new" : "open", path.c_str());
    // An untouched untitled song (the one made at start) gives way to the opened one.
    CTunemillDoc* first = m_docs.empty() ? nullptr : m_docs.front();
    m_docs.push_back(doc);
    // The song's window: the track view's frame and grid when that view is registered.
    CView* view = nullptr;
    CChildFrame* frame = nullptr;
    if (CAppViewFactory* tracks = CAppViewFactory::Find(CAppViewFactory::kTrackViewKey)) {
        view = tracks->CreateViewObject(doc);
        frame = view ? dynamic_cast<CChildFrame*>(tracks->CreateFrameObject(doc, view)) : nullptr;
        if (!frame)
            delete view;
    }
    if (!frame) {
        view = nullptr;
        frame = new CChildFrame(doc, new CEmptyPaneView);
    }
    if (m_mainFrame) {
        TrackFramePlacement(frame);
        m_mainFrame->GetMdiArea()->addSubWindow(frame);
        ShowFrameMaximized(frame);
        m_mainFrame->GetMdiArea()->setActiveSubWindow(frame);
    }
    if (view)
        view->OnInitialUpdate();
    frame->OnUpdateFrameTitle();
    if (!path.empty() && afterOpenSteps) {
        AddRecentFile(path, true);
        CWindowLayoutOptions::SetLastPanelFile(std::string());
        RestoreLayoutAfterOpen(doc);
        // A song saved with its File Info view open opens with it.
        CAppViewFactory* info = CAppViewFactory::Find(kViewFileInfo);
        if (doc->GetSong() && doc->GetSong()->GetShowInfo() && info && !info->HasViewFor(doc))
            OpenView(doc, kViewFileInfo);
    }
    // Not while a KSP program runs: the untouched song may be the one it works on.
    if (!IsSingleDocMode() && first && first != doc && !first->IsModified() && first->GetPathName().empty() &&
        !KspGetRunning())
        RemoveDocument(first);
    UpdateMainTitle();
    if (!afterOpenSteps)
        return doc;
    // The question about the song's auto-send banks comes before its hardware state is sent.
    AskAutoSendBanks(doc);
    CHardwareUpdate::UpdateHardwareState(doc);
    return doc;
}

CTunemillDoc* CTunemillApp::FindOpenDocument(const std::string& path) const
{
    for (CTunemillDoc* doc : m_docs)
        if (IsSameFile(doc->GetPathName(), path))
            return doc;
    return nullptr;
}

void CTunemillApp::BringMainWindowForward()
{
    if (!m_mainFrame)
        return;
    // Out of an icon into the state it had: a maximised window stays maximised.
    if (m_mainFrame->isMinimized())
        m_mainFrame->setWindowState(m_mainFrame->windowState() & ~Qt::WindowMinimized);
    m_mainFrame->show();
    m_mainFrame->raise();
    m_mainFrame->activateWindow();
}

void CTunemillApp::ActivateDocument(CTunemillDoc* doc)
{
    if (!m_mainFrame || !doc)
        return;
    const std::vector<CChildFrame*> frames = CDocViewList::GetFrames(doc);
    CChildFrame* first = frames.empty() ? GetFrameOf(doc) : frames.front();
    ActivateWindow(m_mainFrame->GetMdiArea(), first);
}

CChildFrame* CTunemillApp::GetFrameOf(CTunemillDoc* doc) const
{
    if (!m_mainFrame || !doc)
        return nullptr;
    for (QMdiSubWindow* sub : m_mainFrame->GetMdiArea()->subWindowList()) {
        auto* frame = dynamic_cast<CChildFrame*>(sub);
        if (frame && frame->GetDocument() == doc)
            return frame;
    }
    return nullptr;
}

void CTunemillApp::RemoveDocument(CTunemillDoc* doc)
{
    auto it = std::find(m_docs.begin(), m_docs.end(), doc);
    if (it == m_docs.end())
        return;
    m_docs.erase(it);
    // A field or cell edit on the song ends before the song goes (closed from its own event loop).
    CCellPropEditCtrl::CancelEditsOfSong(doc->GetSong());
    CHardwareUpdate::ForgetHardwareDocument(doc);
    // The window the area activates in place of the song's goes on maximised when that one was.
    const bool maximised = m_mainFrame && m_mainFrame->IsActiveChildMaximized();
    // Every window of the song goes with it, views that stay open without their document too.
    for (CAppView* view : std::vector<CAppView*>(CAppView::GetAllViews().begin(), CAppView::GetAllViews().end()))
        if (view->GetViewDocument() == doc) {
            CView* widget = view->GetView();
            QMdiSubWindow* frame = view->GetChildFrame();
            if (widget)
                widget->ForgetDocument();
            if (frame && m_mainFrame && m_mainFrame->GetMdiArea()->subWindowList().contains(frame)) {
                m_mainFrame->GetMdiArea()->removeSubWindow(frame);
                frame->hide();
                frame->deleteLater();
            }
        }
    for (CChildFrame* frame : CDocViewList::GetFrames(doc)) {
        frame->ForgetDocument();
        if (m_mainFrame && m_mainFrame->GetMdiArea()->subWindowList().contains(frame))
            m_mainFrame->GetMdiArea()->removeSubWindow(frame);
        frame->hide();
        frame->deleteLater();
    }
    if (maximised)
        if (QMdiSubWindow* next = m_mainFrame->GetMdiArea()->currentSubWindow())
            next->showMaximized();
    CDocViewList::ForgetViews(doc);
    doc->SetViews(nullptr);
    AppTrace("document close %s", doc->GetPathName().c_str());
    if (::GetActiveSong() == doc->GetSong())
        SetActiveSong(nullptr);
    delete doc;
    UpdateMainTitle();
}

bool CTunemillApp::SaveModified(CTunemillDoc* doc)
{
    if (!doc || !doc->IsModified())
        return true;
    const QString text = QStringLiteral("Save changes to %1?").arg(QString::fromStdString(doc->GetFileNameOrUntitled()));
    const int answer = MessageBoxText(m_mainFrame, text, QStringLiteral("Hearthdesk"), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        return DoSave(doc, false);
    return true;
}

bool CTunemillApp::DoSave(CTunemillDoc* doc, bool askName)
{
    if (!doc)
        return false;
    std::string path = doc->GetPathName();
    if (askName || path.empty()) {
        std::string suggested = path.empty() ? doc->GetFileNameOrUntitled() : path;
        path = AskFileName(true, suggested);
        if (path.empty())
            return false;
    }
    return SaveDocumentAs(doc, path);
}

bool CTunemillApp::SaveDocumentAs(CTunemillDoc* doc, const std::string& path)
{
    if (!doc || path.empty())
        return false;
    StoreViewsInSong(doc);
    const bool ok = OnSaveDocument(*doc, path);
    AppTrace("document save %s %s", path.c_str(), ok ? "ok" : "failed");
    AddRecentFile(path, ok);
    // Every window of the song shows its new name.
    for (CChildFrame* frame : CDocViewList::GetFrames(doc))
        frame->OnUpdateFrameTitle();
    UpdateMainTitle();
    return ok;
}

bool CTunemillApp::CloseDocument(CTunemillDoc* doc)
{
    if (!SaveModified(doc))
        return false;
    RemoveDocument(doc);
    return true;
}

bool CTunemillApp::CloseDocumentOfFrame(CChildFrame* frame)
{
    CTunemillDoc* doc = frame ? frame->GetDocument() : nullptr;
    if (!doc)
        return true;
    if (m_engine && IsTransportRunning() && m_engine->GetPlaySong() == doc->GetSong())
        return false;
    return CloseDocument(doc);
}

bool CTunemillApp::CanCloseMainWindow()
{
    // Closing is swallowed while the transport runs.
    if (IsTransportRunning())
        return false;
    for (CTunemillDoc* doc : m_docs)
        if (!SaveModified(doc))
            return false;
    if (IPlayListLink* playList = IPlayListLink::GetInstalled(); playList && !playList->CanCloseMainWindow())
        return false;
    if (m_mainFrame) {
        CRegKey key(nullptr, CRegKey::modeCreate);
        SWindowPlacement wp;
        const QRect r = m_mainFrame->normalGeometry();
        wp.showCmd = m_mainFrame->isMaximized() ? 3 : 1;
        wp.left = r.left();
        wp.top = r.top();
        wp.right = r.right() + 1;
        wp.bottom = r.bottom() + 1;
        key.SetBinary("Main Window", &wp, sizeof wp);
    }
    AppTrace("exit requested");
    return true;
}

void CTunemillApp::UpdateMainTitle()
{
    if (m_mainFrame)
        m_mainFrame->UpdateTitle();
}

std::string CTunemillApp::AskFileName(bool save, const std::string& suggested)
{
    if (g_fileNameHook)
        return g_fileNameHook(save, suggested);
    if (!save) {
        CFileOpenDlg dlg(QString::fromStdString(suggested), m_mainFrame);
        return dlg.exec() == QDialog::Accepted ? dlg.GetPathName().toStdString() : std::string();
    }
    CTunemillDoc* doc = GetActiveTunemillDoc();
    CFileSaveDlg dlg(doc ? doc->GetSong() : nullptr, 0, QString::fromStdString(suggested), m_mainFrame);
    if (CUserPath* folder = GetAppUserFolder("SqpFolder"); folder && suggested.find('/') == std::string::npos)
        dlg.setDirectory(QString::fromStdString(folder->GetPath()));
    if (dlg.exec() != QDialog::Accepted)
        return std::string();
    const std::string path = dlg.GetPathName().toStdString();
    return path.empty() ? path : EnsureExtension(path, CFileSaveDlg::ExtensionOfEntry(dlg.GetChosenType() - 1).toStdString(), false);
}

// ---- Accessors

IPlayTransport& CTunemillApp::GetPlayTransport()
{
    return m_interfaces->Services().Transport();
}

CChildFrame* CTunemillApp::GetActiveChildFrame() const
{
    if (!m_mainFrame)
        return nullptr;
    return m_mainFrame->GetActiveChildFrame();
}

bool CTunemillApp::IsActiveChildMaximized() const
{
    CChildFrame* frame = GetActiveChildFrame();
    return frame && frame->isMaximized();
}

CTunemillDoc* CTunemillApp::GetActiveTunemillDoc() const
{
    // While the main window closes every song is asked, not only the active one.
    if (m_mainFrame && m_mainFrame->IsClosing())
        return nullptr;
    CChildFrame* frame = GetActiveChildFrame();
    return frame ? frame->GetDocument() : nullptr;
}

CMidiPorts* CTunemillApp::GetMidiPorts() const
{
    return m_engine ? &m_engine->GetMidiPorts() : nullptr;
}

CSeq* CTunemillApp::GetActiveSong() const
{
    CTunemillDoc* doc = GetActiveTunemillDoc();
    return doc ? doc->GetSong() : nullptr;
}

// ---- Settings file, warnings, status

const std::string& CTunemillApp::GetIniPath()
{
    if (m_iniPath.empty())
        m_iniPath = ResolveProfileWritePath("TUNEMILL.INI");
    return m_iniPath;
}

int CTunemillApp::GetIniInt(const char* key, int defaultValue, const char* section)
{
    return GetPrivateProfileInt(section ? section : "WINTUNE", key, defaultValue, GetIniPath().c_str());
}

std::string CTunemillApp::GetIniString(const char* key, const char* defaultValue, const char* section)
{
    std::string value = GetPrivateProfileString(section ? section : "WINTUNE", key, defaultValue ? defaultValue : "",
                                                GetIniPath().c_str());
    if (value.size() > 4095)
        value.resize(4095);
    return value;
}

bool CTunemillApp::WriteIniInt(const char* key, unsigned long value, const char* section)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lu", value);
    return WriteIniString(key, text, section);
}

bool CTunemillApp::WriteIniString(const char* key, const char* text, const char* section)
{
    return WritePrivateProfileString(section ? section : "WINTUNE", key, text, GetIniPath().c_str());
}

std::vector<std::string> CTunemillApp::GetIniKeyNames(const char* section)
{
    std::vector<std::string> names;
    for (const std::string& line : GetPrivateProfileSection(section ? section : "WINTUNE", GetIniPath().c_str())) {
        const size_t eq = line.find('=');
        names.push_back(eq == std::string::npos ? line : line.substr(0, eq));
    }
    return names;
}

void CTunemillApp::WarningMessage(int stringId, int helpContext)
{
    WarningMessageText(GetResString(GetResourceModule(), stringId), helpContext);
}

void CTunemillApp::WarningMessageText(const std::string& text, int helpContext)
{
    AppTrace("warning %s", text.c_str());
    // The splash gives up being on top while a warning is up.
    if (m_splash)
        m_splash->lower();
    ::WarningMessageText(QString::fromStdString(text), helpContext);
    if (m_splash)
        m_splash->raise();
}

void CTunemillApp::SetStatusText(const char* format, ...)
{
    char buffer[kStatusTextSize];
    va_list args;
    va_start(args, format);
    char whole[4096];
    std::vsnprintf(whole, sizeof whole, format, args);
    va_end(args);
    CopyAtCharBoundary(buffer, sizeof buffer, whole);
    if (m_mainFrame)
        m_mainFrame->SetStatusText(QString::fromUtf8(buffer));
}

// ---- Idle

bool CTunemillApp::OnIdle(int count)
{
    if (count < 0 || m_exiting)
        return false;
    const bool running = IsTransportRunning();
    CTunemillDoc* active = GetActiveTunemillDoc();
    CTunemillDoc* followed = active;
    if (running && m_engine)
        if (CTunemillDoc* playing = CTunemillDoc::FromSong(m_engine->GetPlaySong()))
            followed = playing;
    if (followed && followed->GetSong()) {
        const int now = followed->GetSong()->GetNow();
        if (now != m_lastNow) {
            m_lastNow = now;
            followed->NotifyViews(nullptr, 12, now);
        }
    }
    if (active && active != followed && active->GetSong()) {
        const int now = active->GetSong()->GetNow();
        if (now != m_lastActiveNow) {
            m_lastActiveNow = now;
            active->NotifyViews(nullptr, 12, now);
        }
    }
    if (running)
        PollTransport();
    // The commands' states change when something happens (an event started this pass, or the
    // transport stopped in it); the passes between only move what follows Now.
    if (m_mainFrame) {
        if (count == 0 || IsTransportRunning() != running)
            m_mainFrame->OnIdleUpdate();
        else
            m_mainFrame->OnIdleUpdateControls();
    }
    return running;
}
