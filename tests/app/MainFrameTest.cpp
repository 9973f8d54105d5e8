// The main window in-process, offscreen: the bars in their order and their saved layout, the
// menus from the command table, the status bar's panes, dropped files, the cancel mode, and a
// close cancelled at a save prompt.
#include "app/CancelMode.h"
#include "app/ChildFrame.h"
#include "app/FlatBar.h"
#include "app/MainFrame.h"
#include "app/MainStatusBar.h"
#include "app/MdiClient.h"
#include "app/TransportBar.h"
#include "app/Watcher.h"
#include "app/settings/RegKey.h"
#include "app/settings/UserPath.h"
#include "app/TunemillApp.h"
#include "app/doc/TunemillDoc.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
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
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QStorageInfo>
#include <QUrl>

#include <filesystem>
#include <fstream>

namespace {

class MainFrameFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        CUiApp::Ensure();
        setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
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
        std::filesystem::copy_file(std::string(HD_TEST_DATA_DIR "/") + relative, to,
                                   std::filesystem::copy_options::overwrite_existing);
        return to;
    }
    void Grab(QWidget* w, const char* name)
    {
        const QString dir = QStringLiteral(HD_BUILD_DIR "/test-output/app");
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
        EXPECT_EQ(frame->GetBars()[2]->GetButtonIds(), (std::vector<int>{32798, 32799, 32797, 32909, 0, 32796, 0, 32822}));

        // The user moves Markers to the bottom, hides Tempo, shows Metronome, turns flat style off.
        frame->addToolBar(Qt::BottomToolBarArea, frame->GetBarOfToggle(32973));
        EXPECT_TRUE(app.RunCommand(32975));
        EXPECT_TRUE(app.RunCommand(33150));
        frame->ToggleFlatStyle();
        QApplication::processEvents();
        EXPECT_TRUE(frame->GetBarOfToggle(32975)->isHidden());
        EXPECT_TRUE(app.RunCommand(57665));
        app.ExitInstance();
    }
    CTunemillApp app;
    Start(app);
    CMainFrame* frame = app.GetMainFrame();
    EXPECT_EQ(frame->toolBarArea(frame->GetBarOfToggle(32973)), Qt::BottomToolBarArea);
    EXPECT_TRUE(frame->GetBarOfToggle(32975)->isHidden());
    EXPECT_FALSE(frame->GetBarOfToggle(33150)->isHidden());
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
    QAction* goTime = item("&Go", 32905);
    ASSERT_TRUE(goTime);
    EXPECT_TRUE(goTime->isVisible());
    EXPECT_FALSE(goTime->isEnabled());
    // Menu commands show the picture of their toolbar button; others none.
    EXPECT_FALSE(item("&Go", 32909)->icon().isNull());
    EXPECT_TRUE(goTime->icon().isNull());
    QAction* toolbars = item("&View", 33218);
    ASSERT_TRUE(toolbars);
    EXPECT_TRUE(toolbars->isEnabled());
    EXPECT_EQ(item("T&ools", 32972)->isEnabled(), !CMainFrame::VirtualPianoProgram().isEmpty());

    // Tool tips of the bars follow the setting.
    QAction* open = frame->GetBars()[0]->actions()[1];
    const bool tips = AreToolTipsEnabled();
    EXPECT_TRUE(app.RunCommand(32880));
    EXPECT_EQ(AreToolTipsEnabled(), !tips);
    EXPECT_EQ(open->toolTip() == "Open", !tips);
    EXPECT_TRUE(app.RunCommand(32880));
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
    EXPECT_TRUE(app.RunCommand(57602));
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

TEST_F(MainFrameFixture, CloseCancelledAtASavePromptLeavesTheFrameWorking)
{
    CTunemillApp app;
    Start(app);
    CMainFrame* frame = app.GetMainFrame();
    CTunemillDoc* doc = app.GetActiveTunemillDoc();
    ASSERT_TRUE(doc);
    doc->SetModifiedFlag(true);
    answer = IDCANCEL;
    app.RunCommand(57665);
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->IsClosing());
    EXPECT_TRUE(frame->IsTimerRunning());
    EXPECT_EQ(app.GetActiveTunemillDoc(), doc);
    answer = IDNO;
    EXPECT_TRUE(app.RunCommand(57665));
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
    EXPECT_TRUE(app.RunCommand(32910));
    EXPECT_EQ(song->GetNow(), 2 * measure);
    EXPECT_TRUE(app.RunCommand(32910));  // on a measure start: the one before
    EXPECT_EQ(song->GetNow(), measure);
    EXPECT_TRUE(app.RunCommand(32911));
    EXPECT_EQ(song->GetNow(), 2 * measure);
    EXPECT_TRUE(app.RunCommand(32909));
    EXPECT_EQ(song->GetNow(), song->GetEndTime());
    EXPECT_TRUE(app.RunCommand(32908));
    EXPECT_EQ(song->GetNow(), 0);

    EXPECT_TRUE(app.RunCommand(57602));
    EXPECT_FALSE(app.RunCommand(32909));  // End needs a song
    EXPECT_FALSE(app.RunCommand(32905));  // Time... is not built: no handler
    EXPECT_TRUE(app.RunCommand(32910));   // the others do nothing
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
