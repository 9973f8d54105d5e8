// The main window in-process, offscreen: the bars in their order and their saved layout, the
// menus from the command table, the status bar's panes, dropped files, the cancel mode, and a
// close cancelled at a save prompt.
#include "app/CancelMode.h"
#include "resources/CommandIds.h"
#include "support/TestPaths.h"
#include "views/base/ChildFrame.h"
#include "app/bars/FlatBar.h"
#include "app/GenericTool.h"
#include "app/MainFrame.h"
#include "app/MainStatusBar.h"
#include "app/MdiClient.h"
#include "app/ReadmeWindow.h"
#include "app/ToolsMenu.h"
#include "app/bars/TransportBar.h"
#include "views/base/View.h"
#include "app/Watcher.h"
#include "settings/RegKey.h"
#include "settings/UserPath.h"
#include "app/TunemillApp.h"
#include "document/KeyBindings.h"
#include "document/TunemillDoc.h"
#include "editing/EditWarning.h"
#include "engine/Engine.h"
#include "engine/core/VirtualSeqCore.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/registry/Registry.h"
#include "platform/sys/AppPaths.h"
#include "platform/sys/File.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandTable.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "support/TestHome.h"
#include "ui/OurToolTipCtrl.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QTextBrowser>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStorageInfo>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include "plugins/Lv2World.h"
#include "plugins/PlugInManager.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

class MainFrameFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        CUiApp::Ensure();
        setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
        // The machine's LV2 plug-ins stay out of the menus (and reading them out of the tests' time).
        setenv("LV2_PATH", home.Path().c_str(), 1);
        ResetPlugInDiscovery(true);
        CLv2World::Get();  // read, as the program's start has read them by the time a menu opens
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned type) {
            boxes.push_back(text.toStdString());
            return (type & 0xF) == MB_YESNOCANCEL ? answer : IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        RegUnloadAll();
    }
    void Start(CTunemillApp& app)
    {
        ASSERT_TRUE(app.InitApplication({}));
        ASSERT_TRUE(app.InitInstance());
        QApplication::processEvents();
    }
    std::string CopyData(const char* relative, const char* name)
    {
        const std::string to = home.File(name);
        std::filesystem::copy_file((hd::test::DataPath() + "/") + relative, to,
                                   std::filesystem::copy_options::overwrite_existing);
        return to;
    }
    void Grab(QWidget* w, const char* name)
    {
        const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/app");
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + "/" + name));
    }

    TestHome home;
    std::vector<std::string> boxes;
    int answer = IDNO;
};

QStringList Captions(CMainFrame* frame, bool visibleOnly)
{
    QStringList names;
    for (CFlatBar* bar : frame->GetBars())
        if (!visibleOnly || !bar->isHidden())
            names << bar->windowTitle();
    return names;
}

// Where each command id stands in the menu bar: "Edit|Select" for an item of Edit's Select.
void CollectPlaces(const QMenu* menu, const QString& path, std::map<int, QStringList>& places)
{
    for (QAction* action : menu->actions()) {
        if (action->menu())
            CollectPlaces(action->menu(), path + "|" + QString(action->text()).remove('&'), places);
        else if (const int id = action->data().toInt())
            places[id] << path;
    }
}

std::map<int, QStringList> MenuPlaces(CMainFrame* frame)
{
    std::map<int, QStringList> places;
    for (QAction* top : frame->menuBar()->actions())
        CollectPlaces(top->menu(), QString(top->text()).remove('&'), places);
    return places;
}

QMenu* TopMenu(CMainFrame* frame, const QString& title)
{
    for (QAction* top : frame->menuBar()->actions())
        if (top->text() == title)
            return top->menu();
    return nullptr;
}

QAction* ItemOf(const QMenu* menu, int id)
{
    for (QAction* action : menu->actions())
        if (action->data().toInt() == id && !action->menu())
            return action;
    return nullptr;
}

QMenu* SubMenuOf(const QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

} // namespace

TEST_F(MainFrameFixture, BarsStartInTheirOrderAndKeepTheirPlacesAcrossARestart)
{
    {
        CTunemillApp app;
        Start(app);
        CMainFrame* frame = app.GetMainFrame();
        EXPECT_EQ(Captions(frame, false),
                  QStringList({"Standard", "Position", "Transport", "Markers", "Select", "Loop / Auto Shuttle", "View",
                               "Tempo", "Metronome", "Record", "Sync"}));
        // Metronome, Record, Sync and the large transport bar start hidden.
        EXPECT_EQ(Captions(frame, true), QStringList({"Standard", "Position", "Transport", "Markers", "Select",
                                                      "Loop / Auto Shuttle", "View", "Tempo"}));
        EXPECT_TRUE(frame->GetLargeTransportBar()->isHidden());
        EXPECT_EQ(frame->GetBars()[3]->GetControlId(), 0xE808 + 3);
        // Button orders of the plain bars, 0 a separator.
        EXPECT_EQ(frame->GetBars()[2]->GetButtonIds(), (std::vector<int>{ID_TRANSPORT_REWIND, ID_TRANSPORT_STOP,
            ID_TRANSPORT_PLAY, ID_GO_END, 0, ID_TRANSPORT_RECORD, 0, ID_TRANSPORT_RESET}));

        // The user moves Markers to the bottom, hides Tempo, shows Metronome, turns flat style off.
        frame->addToolBar(Qt::BottomToolBarArea, frame->GetBarOfToggle(ID_TOOLBAR_MARKERS));
        EXPECT_TRUE(app.RunCommand(ID_TOOLBAR_TEMPO));
        EXPECT_TRUE(app.RunCommand(ID_TOOLBAR_METRONOME));
        frame->ToggleFlatStyle();
        QApplication::processEvents();
        EXPECT_TRUE(frame->GetBarOfToggle(ID_TOOLBAR_TEMPO)->isHidden());
        EXPECT_TRUE(app.RunCommand(ID_APP_EXIT));
        app.ExitInstance();
    }
    CTunemillApp app;
    Start(app);
    CMainFrame* frame = app.GetMainFrame();
    EXPECT_EQ(frame->toolBarArea(frame->GetBarOfToggle(ID_TOOLBAR_MARKERS)), Qt::BottomToolBarArea);
    EXPECT_TRUE(frame->GetBarOfToggle(ID_TOOLBAR_TEMPO)->isHidden());
    EXPECT_FALSE(frame->GetBarOfToggle(ID_TOOLBAR_METRONOME)->isHidden());
    EXPECT_FALSE(frame->IsFlatToolbars());
    EXPECT_FALSE(frame->GetBars()[0]->IsFlat());
    app.ExitInstance();
}

TEST_F(MainFrameFixture, MenusComeFromTheCommandTableAndUnbuiltCommandsAreDisabled)
{
    CTunemillApp app;
    Start(app);
    CMainFrame* frame = app.GetMainFrame();
    frame->OnIdleUpdate();
    QStringList titles;
    for (QAction* a : frame->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "&Insert", "&Realtime", "&Go", "&Track", "T&ools",
                                   "&Window", "&Help"}));
    const QStringList dump = frame->DumpActionTexts();
    EXPECT_TRUE(dump.contains("File|&New\tCtrl+N")) << dump.join("\n").toStdString();
    EXPECT_TRUE(dump.contains("Go|&Previous Measure"));
    EXPECT_TRUE(dump.contains("View|T&oolbars..."));

    // Each menu's items after it opens: a command nobody handles yet stays, disabled.
    auto item = [&](const char* menuTitle, int id) -> QAction* {
        for (QAction* top : frame->menuBar()->actions())
            if (top->text() == menuTitle) {
                emit top->menu()->aboutToShow();
                for (QAction* a : top->menu()->actions())
                    if (a->data().toInt() == id)
                        return a;
            }
        return nullptr;
    };
    QAction* goTime = item("&Go", ID_GO_TIME);
    ASSERT_TRUE(goTime);
    EXPECT_TRUE(goTime->isVisible());
    EXPECT_TRUE(goTime->isEnabled()) << "a song is open and stopped";
    // Menu commands show the picture of their toolbar button; others none.
    EXPECT_FALSE(item("&Go", ID_GO_END)->icon().isNull());
    EXPECT_TRUE(goTime->icon().isNull());
    QAction* toolbars = item("&View", ID_VIEW_TOOLBARS);
    ASSERT_TRUE(toolbars);
    EXPECT_TRUE(toolbars->isEnabled());
    EXPECT_TRUE(item("T&ools", ID_TOOLS_VIRTUAL_PIANO)->isEnabled()) << "offered even where the program is missing";

    // Tool tips of the bars follow the setting.
    QAction* open = frame->GetBars()[0]->actions()[1];
    const bool tips = AreToolTipsEnabled();
    EXPECT_TRUE(app.RunCommand(ID_TOGGLE_TOOLTIPS));
    EXPECT_EQ(AreToolTipsEnabled(), !tips);
    EXPECT_EQ(open->toolTip() == "Open", !tips);
    EXPECT_TRUE(app.RunCommand(ID_TOGGLE_TOOLTIPS));
    EXPECT_EQ(open->toolTip() == "Open", tips);

    // The toolbar context menu: Toolbars..., then the toggles with their checks.
    std::unique_ptr<QMenu> context(frame->createPopupMenu());
    ASSERT_EQ(context->actions().size(), 14);
    EXPECT_EQ(context->actions()[0]->text(), "Toolbars...");
    EXPECT_EQ(context->actions()[2]->text(), "Standard");
    EXPECT_TRUE(context->actions()[2]->isChecked());
    EXPECT_FALSE(context->actions()[5]->isChecked());  // Metronome
    context.reset();

    // With no song open the short menu bar returns.
    EXPECT_TRUE(app.RunCommand(ID_FILE_CLOSE));
    frame->OnIdleUpdate();
    titles.clear();
    for (QAction* a : frame->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&View", "T&ools", "&Help"}));
    app.ExitInstance();
}

TEST_F(MainFrameFixture, StatusBarLightsTrackFlagsAndShowsTheDiskSpace)
{
    EXPECT_EQ(CMainStatusBar::DiskSpaceText(4294967296ull, 1073741824ull), "Disk space: 1024MB (25%)");
    EXPECT_EQ(CMainStatusBar::DiskSpaceText(0, 5), "");

    const std::string song = CopyData("sqp/full-old.sqp", "full.sqp");
    // The song has an auto-send bank: sent without a question.
    CRegKey(nullptr, CRegKey::modeCreate).SetDword("AskSysxAutoSend", 0);
    CTunemillApp app;
    ASSERT_TRUE(app.InitApplication({song}));
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    CMainStatusBar* bar = frame->GetStatusBar();
    CTunemillDoc* doc = app.GetActiveTunemillDoc();
    ASSERT_TRUE(doc);
    ASSERT_GT(doc->GetSong()->GetTracks().GetCount(), 0);
    // The song comes with a muted track: unmuted, the pane goes dark.
    for (int i = 0; i < doc->GetSong()->GetTracks().GetCount(); ++i)
        doc->GetSong()->GetTracks().GetValueAt(i)->SetMute(false);
    doc->SetModifiedFlag(true);
    frame->OnIdleUpdate();
    EXPECT_FALSE(bar->IsMuteShown());

    CTrack* track = doc->GetSong()->GetTracks().GetValueAt(0);
    track->SetMute(true);
    doc->SetModifiedFlag(true);
    frame->OnIdleUpdate();
    EXPECT_TRUE(bar->IsMuteShown());
    EXPECT_FALSE(bar->IsSoloShown());
    frame->showNormal();
    frame->resize(1100, 700);
    app.GetActiveChildFrame()->showNormal();
    app.GetActiveChildFrame()->setGeometry(30, 20, 600, 360);
    QApplication::processEvents();
    Grab(frame, "main-window-song.png");

    track->SetMute(false);
    doc->SetModifiedFlag(true);
    frame->OnIdleUpdate();
    EXPECT_FALSE(bar->IsMuteShown());

    // At 1024 pixels wide every pane shows whole, also without the size grip (a maximised
    // window has none): no indicator is cut by the window's edge or squeezed to its text.
    frame->resize(1024, 700);
    bar->setSizeGripEnabled(false);
    QApplication::processEvents();
    for (QLabel* pane : bar->findChildren<QLabel*>()) {
        if (!pane->isVisible() || pane->text().isEmpty())
            continue;
        const QRect shown = pane->geometry();
        EXPECT_GE(shown.width(), pane->fontMetrics().horizontalAdvance(pane->text()) + 2) << pane->text().toStdString();
        EXPECT_LE(shown.right(), bar->contentsRect().right()) << pane->text().toStdString();
    }
    Grab(frame, "main-window-1024.png");
    bar->setSizeGripEnabled(true);

    // The disk pane: the free space of the file system that holds the audio folder, here a
    // memory file system other than the one of the program's data where there is one.
    const std::string audioFolder = QDir("/dev/shm").exists() ? "/dev/shm" : home.File(".");
    CUserPath(0, "WavFileFolder").SetDefault(audioFolder, true);
    bar->OnUpdateCmdUI(doc, false, true);
    QStorageInfo info(QString::fromStdString(audioFolder));
    EXPECT_EQ(bar->GetDiskText(),
              CMainStatusBar::DiskSpaceText(uint64_t(info.bytesTotal()), uint64_t(info.bytesAvailable())));
    app.ExitInstance();
}

TEST_F(MainFrameFixture, DroppedSongsOpenAndOtherFilesAreSkipped)
{
    const std::string mid = CopyData("smf/empty-title.mid", "dropped.mid");
    const std::string txt = home.File("notes.txt");
    std::ofstream(txt) << "not a song\n";
    CTunemillApp app;
    Start(app);
    const size_t before = app.GetDocuments().size();
    const size_t boxesBefore = boxes.size();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(txt)), QUrl::fromLocalFile(QString::fromStdString(mid))});
    CMainFrame* frame = app.GetMainFrame();
    // The display server enters, then drops.
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
    ASSERT_TRUE(app.GetActiveTunemillDoc());
    EXPECT_EQ(app.GetActiveTunemillDoc()->GetPathName(), mid);
    EXPECT_LE(app.GetDocuments().size(), before + 1);
    EXPECT_EQ(boxes.size(), boxesBefore);

    // A file posted to the frame opens once the event loop runs.
    const std::string posted = CopyData("smf/stray-note-off.mid", "posted.mid");
    frame->PostOpenFile(QString::fromStdString(posted));
    EXPECT_EQ(app.GetActiveTunemillDoc()->GetPathName(), mid);
    QApplication::processEvents();
    EXPECT_EQ(app.GetActiveTunemillDoc()->GetPathName(), posted);
    app.ExitInstance();
}

TEST_F(MainFrameFixture, CancelKeysEndThePollOnlyInCancelMode)
{
    CTunemillApp app;
    Start(app);
    CMainFrame* frame = app.GetMainFrame();
    QWidget* status = frame->statusBar();
    auto post = [&](int key) { QApplication::postEvent(status, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier)); };

    post(Qt::Key_Escape);
    EXPECT_EQ(PollCancelKey(), 0);  // mode off
    QApplication::processEvents();

    BeginCancelMode();
    EXPECT_TRUE(IsCancelModeActive());
    EXPECT_TRUE(frame->statusBar()->currentMessage().startsWith("Press ESCAPE to cancel... "));
    EXPECT_FALSE(frame->centralWidget()->isEnabled());
    SetCancelModeText("Counting in");
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Press ESCAPE to cancel... Counting in");
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_Space), int(Qt::Key_Return)}) {
        post(Qt::Key_A);
        EXPECT_EQ(PollCancelKey(), 0);
        post(key);
        EXPECT_EQ(PollCancelKey(), 1) << key;
    }
    EndCancelMode();
    EXPECT_FALSE(IsCancelModeActive());
    EXPECT_TRUE(frame->centralWidget()->isEnabled());
    app.ExitInstance();
}

// An outside edit that ends on its second poll; the list deletes it then.
class CCountingWatcher : public CWatcher {
public:
    CCountingWatcher(int& polls, bool& deleted) : m_polls(polls), m_deleted(deleted) {}
    ~CCountingWatcher() override { m_deleted = true; }
    bool Poll() override
    {
        PollWatchers(); // a nested check returns at once
        return ++m_polls < 2;
    }

private:
    int& m_polls;
    bool& m_deleted;
};

TEST_F(MainFrameFixture, ActivationFollowsTheCancelModeAndAsksTheWatchers)
{
    CTunemillApp app;
    Start(app);
    CMainFrame* frame = app.GetMainFrame();
    QWidget other;
    other.show();
    auto activate = [](QWidget* w) {
        QApplication::setActiveWindow(w);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    activate(&other);
    int polls = 0;
    bool deleted = false;
    AddWatcher(new CCountingWatcher(polls, deleted));
    activate(frame);
    ASSERT_TRUE(frame->isActiveWindow());
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(GetWatcherCount(), 1);
    activate(&other);
    EXPECT_EQ(polls, 1); // only activation asks
    activate(frame);
    EXPECT_EQ(polls, 2);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(GetWatcherCount(), 0);

    BeginCancelMode();
    EXPECT_FALSE(frame->centralWidget()->isEnabled());
    activate(&other); // leaving the program ends the modal state
    EXPECT_TRUE(frame->centralWidget()->isEnabled());
    activate(frame); // coming back begins it again, with the keys at the status bar
    EXPECT_FALSE(frame->centralWidget()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), frame->statusBar());
    EndCancelMode();
    activate(&other);
    activate(frame);
    EXPECT_TRUE(frame->centralWidget()->isEnabled());
    app.ExitInstance();
}

// Counts the Now hints its document sends.
class CNowHintCounter : public CView {
public:
    explicit CNowHintCounter(CTunemillDoc* doc) : CView(doc) {}
    void OnUpdate(CView*, int hint, intptr_t) override
    {
        if (hint == 12)
            ++count;
    }
    int count = 0;
};

// While the transport runs, idle work goes on without events to start it, also inside the loop of
// an open menu: the Now displays keep moving (a menu used to freeze them until the next timer).
TEST_F(MainFrameFixture, NowKeepsMovingWhileAMenuIsOpenDuringPlayback)
{
    const std::string path = "/usr/share/planetblupi/music/music004.mid";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    const std::string ini = "[Options]\nCore=virtual\nSendLocalOff=0\n[MIDI Output Devices]\n0=virtual:out_a\n";
    ASSERT_TRUE(WriteWholeFileSafely(home.File("RODOVI.INI"), ini.data(), ini.size()));
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    const std::string song = home.File("song.mid");
    std::filesystem::copy_file(path, song, std::filesystem::copy_options::overwrite_existing);
    CTunemillApp app;
    ASSERT_TRUE(app.InitApplication({song}));
    ASSERT_TRUE(app.InitInstance());
    QApplication::processEvents();
    CTunemillDoc* doc = app.GetActiveTunemillDoc();
    ASSERT_TRUE(doc);
    auto counter = std::make_unique<CNowHintCounter>(doc);
    ASSERT_TRUE(app.RunCommand(ID_TRANSPORT_PLAY)); // Play
    ASSERT_TRUE(app.IsTransportRunning());

    // The virtual core's clock moves only when told: a timer moves it on 20 ms at a time. Timer
    // events alone start idle work at most every 500 ms.
    auto* core = static_cast<CVirtualSeqCore*>(app.GetEngine()->GetCore());
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [core] { core->Advance(960); });
    clock.start(20);
    QMenu menu;
    menu.addAction(QStringLiteral("Open during playback"));
    int before = -1, during = -1;
    QTimer::singleShot(100, &menu, [&] { before = counter->count; });
    QTimer::singleShot(700, &menu, [&] {
        during = counter->count;
        menu.close();
    });
    menu.exec(QPoint(10, 10));
    clock.stop();
    // 600 ms of playback in the menu's loop: the Now displays moved on and on.
    EXPECT_GE(during - before, 10);
    EXPECT_GT(doc->GetSong()->GetNow(), 0);
    EXPECT_TRUE(app.RunCommand(ID_TRANSPORT_STOP)); // Stop
    counter.reset();
    app.ExitInstance();
}

// The edit commands' warnings reach the user as message boxes while the program runs, and go back
// to standard error (the tools' way) once it has ended.
TEST_F(MainFrameFixture, EditWarningsShowAsMessageBoxes)
{
    CTunemillApp app;
    Start(app);
    const size_t before = boxes.size(); // what the start had to say
    ShowEditWarningText("The clipboard does not fit the song.");
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back(), "The clipboard does not fit the song.");
    app.ExitInstance();
    ShowEditWarningText("after the end");
    EXPECT_EQ(boxes.size(), before + 1);
}

TEST_F(MainFrameFixture, CloseCancelledAtASavePromptLeavesTheFrameWorking)
{
    CTunemillApp app;
    Start(app);
    CMainFrame* frame = app.GetMainFrame();
    CTunemillDoc* doc = app.GetActiveTunemillDoc();
    ASSERT_TRUE(doc);
    doc->SetModifiedFlag(true);
    answer = IDCANCEL;
    app.RunCommand(ID_APP_EXIT);
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->IsClosing());
    EXPECT_TRUE(frame->IsTimerRunning());
    EXPECT_EQ(app.GetActiveTunemillDoc(), doc);
    answer = IDNO;
    EXPECT_TRUE(app.RunCommand(ID_APP_EXIT));
    EXPECT_FALSE(frame->isVisible());
    app.ExitInstance();
}

TEST_F(MainFrameFixture, GoCommandsMoveNowByMeasuresAndNeedASong)
{
    CTunemillApp app;
    Start(app);
    CSeq* song = app.GetActiveSong();
    ASSERT_TRUE(song);
    const int measure = song->GetMeterKeyMap()->NextMeasureStart(0);
    ASSERT_GT(measure, 0);
    song->SetNow(2 * measure + 5);
    EXPECT_TRUE(app.RunCommand(ID_GO_PREVIOUS_MEASURE));
    EXPECT_EQ(song->GetNow(), 2 * measure);
    EXPECT_TRUE(app.RunCommand(ID_GO_PREVIOUS_MEASURE));  // on a measure start: the one before
    EXPECT_EQ(song->GetNow(), measure);
    EXPECT_TRUE(app.RunCommand(ID_GO_NEXT_MEASURE));
    EXPECT_EQ(song->GetNow(), 2 * measure);
    EXPECT_TRUE(app.RunCommand(ID_GO_END));
    EXPECT_EQ(song->GetNow(), song->GetEndTime());
    EXPECT_TRUE(app.RunCommand(ID_GO_BEGINNING));
    EXPECT_EQ(song->GetNow(), 0);

    EXPECT_TRUE(app.RunCommand(ID_FILE_CLOSE));
    EXPECT_FALSE(app.RunCommand(ID_GO_END));  // End needs a song
    EXPECT_FALSE(app.RunCommand(ID_GO_TIME));  // Time... needs a song too
    EXPECT_TRUE(app.RunCommand(ID_GO_PREVIOUS_MEASURE));   // the others do nothing
    app.ExitInstance();
}

TEST_F(MainFrameFixture, WallpaperSettingAndMinimisedWindowsKeptInside)
{
    struct SCase {
        const char* setting;
        bool picture;
    };
    for (const SCase& c : {SCase{"", true}, SCase{"-none-", false}, SCase{"/no/such/picture.bmp", false}}) {
        CRegKey(nullptr, CRegKey::modeCreate).SetString("Wallpaper", c.setting);
        CMdiClient client;
        EXPECT_EQ(client.HasWallpaper(), c.picture) << c.setting;
    }
    CMdiClient client;
    client.resize(600, 400);
    client.show();
    auto* sub = client.addSubWindow(new QWidget);
    sub->show();
    sub->showMinimized();
    QApplication::processEvents();
    sub->move(500, 330);
    client.resize(300, 200);
    QApplication::processEvents();
    EXPECT_LE(sub->x() + sub->width(), client.viewport()->width());
    EXPECT_LE(sub->y() + sub->height(), client.viewport()->height());
    EXPECT_GE(sub->x(), 0);
}

TEST_F(MainFrameFixture, SongMenusHoldEveryMenuCommandOnceInItsPlace)
{
    CTunemillApp app;
    Start(app);
    CMainFrame* frame = app.GetMainFrame();
    frame->OnIdleUpdate();
    const std::map<int, QStringList> places = MenuPlaces(frame);

    // Each item has its text in the command table (the recent files take theirs from the list)
    // and stands once in the whole menu bar.
    for (const auto& [id, where] : places) {
        const SCommandInfo* info = FindCommandInfo(id);
        EXPECT_TRUE((info && *info->menuText) || (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE8)) << id;
        EXPECT_EQ(where.size(), 1) << id << " stands in " << where.join(", ").toStdString();
    }

    // The bindable commands are the main menu's, less the few that live elsewhere or that have
    // no menu text of their own.
    const std::set<int> elsewhere = {
        1, 2, 6, 7,                                                         // dialog buttons
        ID_TOOLBAR_STANDARD, ID_TOOLBAR_LOOP, ID_TOOLBAR_MARKERS, ID_TOOLBAR_METRONOME, ID_TOOLBAR_POSITION, ID_TOOLBAR_RECORD, ID_TOOLBAR_SELECT, ID_TOOLBAR_SYNC, ID_TOOLBAR_TEMPO, ID_TOOLBAR_TRANSPORT, ID_TOOLBAR_TRANSPORT_LARGE, ID_TOOLBAR_VIEWS, // bar toggles
        ID_AUDIO_SPLIT,                                                              // the audio view's Split
        ID_VIEW_PLAY_LIST, ID_VIEW_KSP, ID_VIEW_EFFECTS, ID_SEND, ID_HELP_WEB_SITE,                                  // no menu text
    };
    for (int id = 1; id < 65536; ++id) {
        if (CKeyBindings::CommandIndex(id) > 0 && !elsewhere.count(id)) {
            EXPECT_TRUE(places.count(id)) << "bindable command " << id << " is on no menu";
        }
    }

    // Places that the bindable table does not tell: sub-menus, moved and unbindable commands.
    const std::pair<int, const char*> expected[] = {
        {ID_SELECT_ALL, "Edit|Select"}, {ID_SELECT_SIBLINGS, "Edit|Select"}, {ID_SELECT_THRU_END,
         "Edit|Select"}, {ID_AUDIO_COMBINE, "Edit|Audio"},
        {ID_AUDIO_PITCH_DETECTION, "Edit|Audio"},  {ID_AUDIO_REVERSE, "Edit|Audio"},  {ID_MIDI_PLUGIN_ROOT,
         "Edit"},        {ID_AUDIO_PLUGIN_ROOT, "Edit"},
        {ID_EDIT_CREATE_CLIPS, "Edit"},        {ID_GO_SEARCH, "Go"},          {ID_GO_SEARCH_NEXT,
         "Go"},          {ID_GO_PREVIOUS_MARKER, "Go"},
        {ID_TRACK_STATUS, "Track"},       {ID_TRACK_UNSOLO, "Track"},       {ID_TRACK_SOURCES,
         "Track"},       {ID_STEP_RECORD, "Realtime"},
        {ID_TEMPO_RATIO_1, "Realtime"},    {ID_TRANSPORT_RESET, "Realtime"},    {ID_TOOLS_PROJECT_OPTIONS,
         "Tools"},       {ID_TOOLS_SOUNDFONTS, "Tools"},
        {ID_TOOLS_INSTRUMENTS, "Tools"},       {ID_INSERT_VIDEO_FILE, "Insert"},      {ID_FILE_EXPORT_VIDEO,
         "File"},        {ID_FILE_PRINT_PREVIEW, "File"},
        {ID_FILE_INFO, "File"},        {ID_VIEW_LAYOUTS, "View"},        {ID_HELP_README, "Help"},
    };
    for (const auto& [id, where] : expected) {
        ASSERT_TRUE(places.count(id)) << id;
        EXPECT_EQ(places.at(id).front(), where) << id;
    }
    app.ExitInstance();
}

TEST_F(MainFrameFixture, UnbuiltCommandsAreShownDisabledAndKeysKeepTheirNames)
{
    CTunemillApp app;
    Start(app);
    CMainFrame* frame = app.GetMainFrame();
    frame->OnIdleUpdate();

    // No handler: present, visible and disabled, in a menu and in a sub-menu alike.
    QMenu* help = TopMenu(frame, "&Help");
    ASSERT_TRUE(help);
    emit help->aboutToShow();
    QAction* quickStart = ItemOf(help, ID_HELP_QUICK_START);
    ASSERT_TRUE(quickStart);
    EXPECT_TRUE(quickStart->isVisible());
    EXPECT_FALSE(quickStart->isEnabled());
    QMenu* edit = TopMenu(frame, "&Edit");
    emit edit->aboutToShow();
    QMenu* audio = SubMenuOf(edit, "&Audio");
    ASSERT_TRUE(audio);
    emit audio->aboutToShow();
    ASSERT_TRUE(ItemOf(audio, ID_AUDIO_GRAPHIC_EQ));
    EXPECT_FALSE(ItemOf(audio, ID_AUDIO_GRAPHIC_EQ)->isEnabled());
    EXPECT_TRUE(audio->menuAction()->isEnabled()) << "the sub-menu itself opens";

    // Key names after the tab, in menus and sub-menus, and their keys work as shortcuts.
    const QStringList dump = frame->DumpActionTexts();
    for (const char* line : {"Edit|Select|F&rom = Now\tF9", "Edit|Select|Thru = &End\tCtrl+F10",
                             "Insert|Ma&rker...\tF11", "Go|Search Ne&xt\tF3", "Go|P&revious Marker\tCtrl+Shift+PgUp",
                             "Realtime|Tempo Ratio &2\tCtrl+2", "Tools|R&un KSP...\tCtrl+F1", "File|&New\tCtrl+N"})
        EXPECT_TRUE(dump.contains(line)) << line << "\n" << dump.join("\n").toStdString();
    QMenu* select = SubMenuOf(edit, "Se&lect");
    ASSERT_TRUE(select);
    EXPECT_EQ(ItemOf(select, ID_SELECT_FROM_NOW)->shortcut(), QKeySequence(Qt::Key_F9));

    // A picture of the Edit menu with its Select sub-menu open.
    frame->resize(900, 600);
    frame->show();
    edit->popup(frame->mapToGlobal(QPoint(40, 20)));
    QApplication::processEvents();
    emit select->aboutToShow();
    select->popup(edit->mapToGlobal(edit->actionGeometry(select->menuAction()).topRight()));
    QApplication::processEvents();
    Grab(edit, "EditMenu.png");
    Grab(select, "EditSelectMenu.png");
    select->hide();
    edit->hide();
    app.ExitInstance();
}

TEST_F(MainFrameFixture, ViewReadmeIsOfferedOnlyWhereTheReadmeIsInstalledAndShowsItAsRichText)
{
    if (!FindInstalledDocFile("README.md").empty())
        GTEST_SKIP() << "a README is installed on this machine: " << FindInstalledDocFile("README.md");
    CTunemillApp app;
    Start(app);
    CMainFrame* frame = app.GetMainFrame();
    frame->OnIdleUpdate();
    // Run from its build folder, the program has no README installed.
    QMenu* help = TopMenu(frame, "&Help");
    ASSERT_TRUE(help);
    emit help->aboutToShow();
    QAction* readme = ItemOf(help, ID_HELP_README);
    ASSERT_TRUE(readme);
    EXPECT_TRUE(readme->isVisible());
    EXPECT_FALSE(readme->isEnabled());
    EXPECT_FALSE(app.RunCommand(ID_HELP_README));
    EXPECT_EQ(CReadmeWindow::Current(), nullptr);

    // The window the item opens on an installed README: Markdown shown as rich text, one window
    // however often it is asked for.
    const std::string path = hd::test::SourcePath("README.md");
    CReadmeWindow* window = CReadmeWindow::Show(frame, path);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CReadmeWindow::Show(frame, path), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowTitle().endsWith(QString::fromStdString(path)));
    const QString text = window->GetBrowser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("What the system does not do")));
    EXPECT_FALSE(text.contains(QStringLiteral("## "))) << "the headings are shown as headings";
    Grab(window, "ReadmeWindow.png");
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CReadmeWindow::Current(), nullptr);
    app.ExitInstance();
}

TEST_F(MainFrameFixture, PlugInPlaceholdersBecomeSubMenusOnce)
{
    CTunemillApp app;
    Start(app);
    CMainFrame* frame = app.GetMainFrame();
    frame->OnIdleUpdate();
    QMenu* edit = TopMenu(frame, "&Edit");
    ASSERT_TRUE(ItemOf(edit, ID_MIDI_PLUGIN_ROOT) && ItemOf(edit, ID_AUDIO_PLUGIN_ROOT));
    // The test's LV2_PATH and plug-in folder hold no plug-in.
    for (int open = 0; open < 2; ++open) {
        emit edit->aboutToShow();
        EXPECT_FALSE(ItemOf(edit, ID_MIDI_PLUGIN_ROOT) || ItemOf(edit, ID_AUDIO_PLUGIN_ROOT)) << "placeholders replaced";
        int audio = 0, midi = 0;
        for (QAction* action : edit->actions()) {
            audio += action->menu() && action->text() == "A&udio Effects";
            midi += action->menu() && action->text() == "&MIDI Effects";
        }
        EXPECT_EQ(audio, 0) << "no audio effects: the placeholder is gone";
        EXPECT_EQ(midi, 0);
    }
    app.ExitInstance();
}

TEST(GenericTool, ArgumentsTakeTheSongsPathAndName)
{
    CGenericTool tool;
    const QString path = "/songs/my song.sqp";
    const std::pair<const char*, QStringList> cases[] = {
        {"$(FILE)", {path}},
        {"$(filebase)", {"my song.sqp"}},
        {"-o $(FILEBASE).txt", {"-o", "my song.sqp.txt"}},
        {"\"--in=$(FILE)\" -q", {"--in=" + path, "-q"}},
        {"x$(NOPE)y", {"xy"}},
        {"a$(FILE", {"a" + path}},
        {"a$(OTHER", {"a"}},
        {"$$(FILE)$", {"$" + path + "$"}},
        {"", {}},
    };
    for (const auto& [args, expected] : cases) {
        tool.args = args;
        EXPECT_EQ(tool.Arguments(path, "my song.sqp"), expected) << args;
    }
    tool.exePath = "/opt/tools/bin/editor";
    EXPECT_EQ(tool.WorkingDirectory(), "/opt/tools/bin");
    tool.currentDirectory = "/tmp";
    EXPECT_EQ(tool.WorkingDirectory(), "/tmp");
}

TEST_F(MainFrameFixture, ToolsMenuListsTheOutsideProgramsOfTheSettings)
{
    CToolsMenu::Reset();
    // A program that writes its arguments, one a line, into its working folder.
    const std::string bin = home.File("tool bin");
    std::filesystem::create_directories(bin);
    const std::string script = bin + "/echo-args";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > args.txt\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    {
        const std::string base = std::string(kMakerKey) + "\\Tools Menu\\";
        auto add = [&](const char* name, const char* type, const char* text, const std::string& exe) {
            CRegKey key(CRegKey::AbsolutePath{}, (base + name).c_str(), CRegKey::modeCreate, REG_ROOT_LOCAL_MACHINE);
            key.SetString("Type", type);
            key.SetString("MenuText", text);
            key.SetString("ExePath", exe.c_str());
            key.SetString("Args", "\"$(FILE)\" $(FILEBASE) x$(NOPE)y");
            key.SetString("StatusBarText", "Shows the arguments");
        };
        add("A echo", "generic", "&Echo Args", script);
        add("B other", "Other", "Other kind", script);
        add("C no text", "Generic", "", script);
        add("D no program", "Generic", "No program", "");
    }
    const std::string song = CopyData("smf/empty-title.mid", "my song.mid");

    CTunemillApp app;
    Start(app);
    ASSERT_TRUE(app.OpenDocumentFile(song));
    CMainFrame* frame = app.GetMainFrame();
    frame->OnIdleUpdate();
    auto toolItems = [&] {
        QStringList texts;
        QMenu* tools = TopMenu(frame, "T&ools");
        emit tools->aboutToShow();
        for (QAction* action : tools->actions())
            if (CToolsMenu::Find(action->data().toInt()))
                texts << action->text() + (action->isEnabled() ? "" : " (disabled)");
        return texts;
    };
    EXPECT_EQ(toolItems(), QStringList({"&Echo Args"}));
    EXPECT_EQ(toolItems(), QStringList({"&Echo Args"})) << "opened again, not doubled";
    ASSERT_TRUE(CToolsMenu::Find(56577));
    EXPECT_FALSE(CToolsMenu::Find(56578));

    // Chosen: the program starts in its own folder with the song's path and name.
    const std::string out = bin + "/args.txt";
    EXPECT_TRUE(app.RunCommand(56577));
    for (int i = 0; i < 100 && !std::filesystem::exists(out); ++i)
        QThread::msleep(50);
    QThread::msleep(100);
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{song, "my song.mid", "xy"}));

    // The menu bar is made anew when the songs close and open; the entries come back.
    for (int i = 0; i < 10 && !app.GetDocuments().empty(); ++i) {
        app.RunCommand(ID_FILE_CLOSE);
        QApplication::processEvents();
    }
    frame->OnIdleUpdate();
    EXPECT_FALSE(TopMenu(frame, "&Edit"));
    ASSERT_TRUE(app.OpenDocumentFile(song));
    frame->OnIdleUpdate();
    EXPECT_EQ(toolItems(), QStringList({"&Echo Args"}));
    app.ExitInstance();
    CToolsMenu::Reset();
}
