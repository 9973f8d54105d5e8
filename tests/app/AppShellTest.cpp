// The application in-process, offscreen: the start-up trace in its order, the File commands by
// id, the song window's caption, the command probe and thread messages.
#include "app/AppInterfaces.h"
#include "panels/model/PanelMetrics.h"
#include "platform/ui/InterfaceFont.h"
#include "app/AppTrace.h"
#include "app/CanDoCmdUI.h"
#include "resources/CommandIds.h"
#include "support/TestPaths.h"
#include "views/base/ChildFrame.h"
#include "views/base/FramePlacement.h"
#include "settings/RegKey.h"
#include "app/MainFrame.h"
#include "instruments/NameList.h"
#include "instruments/dialogs/InstrMgrHostApp.h"
#include "app/SingleDocMode.h"
#include "app/SingleInstance.h"
#include "ui/ThreadMsg.h"
#include "app/TunemillApp.h"
#include "document/DocServices.h"
#include "document/TunemillDoc.h"
#include "editing/CloneTrack.h"
#include "editing/EditMessages.h"
#include "editing/EditTransport.h"
#include "engine/edits/EngineEditTransport.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "support/TestHome.h"
#include "views/base/ViewHost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QStatusBar>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <fstream>
#include <thread>

namespace {

// A file that cannot be opened gives no lines, so a trace that was never written shows up as
// missing lines in ExpectInOrder.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A program-data folder, a private runtime folder and a trace file for one start.
class AppFixture : public ::testing::Test {
protected:
    // The environment must be in place before a test creates its application. The runtime folder
    // and the trace both lie in this test's own home, so no start sees the socket or the trace of
    // another.
    void SetUp() override
    {
        CUiApp::Ensure();
        setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
        tracePath = home.File("trace.txt");
        setenv("HEARTHDESK_TRACE", tracePath.c_str(), 1);
        AppTraceReset();
        // A real box would wait for a user who is not there. The hook records each text and
        // answers No to a Yes/No/Cancel question and OK to everything else; the low four bits of
        // the type hold the button set, hence the mask.
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned type) {
            boxes.push_back(text.toStdString());
            return (type & 0xF) == MB_YESNOCANCEL ? IDNO : IDOK;
        });
    }
    void TearDown() override
    {
        // The hook captured this fixture, and the file name hooks capture locals of the tests, so
        // both have to go before a later test could call them.
        SetMessageBoxHook(nullptr);
        CTunemillApp::SetFileNameHook(nullptr);
        SetSingleDocMode(false);  // kept in the settings: a failed test must not hand it on
        unsetenv("HEARTHDESK_TRACE");
        AppTraceReset();
    }
    // Only the saving is checked; the picture itself is for a person to look at and is compared
    // with nothing.
    void Grab(QWidget* w, const char* name)
    {
        const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/app");
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + "/" + name));
    }

    TestHome home;
    std::string tracePath;
    std::vector<std::string> boxes;
};

// Position of each wanted line in the trace, in order; fails when one is missing or out of order.
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted)
{
    // The position carries over from one wanted line to the next, which is what enforces the
    // order. With a trace of a, x, b, wanting a then b succeeds; wanting b then a finds b, moves
    // past it and reports a. After one miss the end is reached, so every later line is reported
    // too and the first message is the one to read.
    size_t at = 0;
    for (const std::string& w : wanted) {
        bool found = false;
        for (; at < lines.size(); ++at) {
            // rfind limited to position 0 tests for a prefix, so a wanted "start splash" is also
            // met by a line "start splash skipped".
            if (lines[at].rfind(w, 0) == 0) {
                found = true;
                ++at;
                break;
            }
        }
        EXPECT_TRUE(found) << "missing or out of order: " << w;
    }
}

} // namespace

// Takes one application through Save As, New, Close, Open and Exit, then compares its trace with
// that sequence. The inner block destroys the application before the trace is read.
TEST_F(AppFixture, StartsWithAnUntitledSongAndRunsTheFileCommands)
{
    {
        CTunemillApp app;
        ASSERT_TRUE(app.InitApplication({}));
        ASSERT_TRUE(app.InitInstance());
        ASSERT_EQ(app.GetDocuments().size(), 1u);
        CTunemillDoc* first = app.GetActiveTunemillDoc();
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->GetPathName().empty());
        EXPECT_EQ(app.GetActiveChildFrame()->windowTitle().toStdString(), "(Untitled)");
        app.GetMainFrame()->resize(800, 500);
        QApplication::processEvents();
        Grab(app.GetMainFrame(), "main-window.png");

        // A modified song shows "*" in its window's caption.
        first->SetModifiedFlag(true);
        EXPECT_EQ(app.GetActiveChildFrame()->windowTitle().toStdString(), "(Untitled)*");
        app.GetActiveChildFrame()->showNormal();
        app.GetActiveChildFrame()->setGeometry(20, 20, 420, 260);
        QApplication::processEvents();
        Grab(app.GetMainFrame(), "main-window-modified.png");

        // Save As names it; the caption follows.
        const std::string saved = home.File("first.sqp");
        // Stands in for the file box: it gives the path for saving and an empty name for opening,
        // so only a save can succeed through it until it is replaced below.
        CTunemillApp::SetFileNameHook([&](bool save, const std::string&) { return save ? saved : std::string(); });
        EXPECT_TRUE(app.RunCommand(ID_FILE_SAVE_AS));
        EXPECT_EQ(first->GetPathName(), saved);
        EXPECT_FALSE(first->IsModified());
        EXPECT_TRUE(std::ifstream(saved).good());
        EXPECT_EQ(app.GetActiveChildFrame()->windowTitle().toStdString(), "first.sqp");

        // New: a second, untitled song; the saved one stays.
        EXPECT_TRUE(app.RunCommand(ID_FILE_NEW));
        EXPECT_EQ(app.GetDocuments().size(), 2u);
        // Close the new one, then open the saved file again.
        EXPECT_TRUE(app.RunCommand(ID_FILE_CLOSE));
        EXPECT_EQ(app.GetDocuments().size(), 1u);
        // The first Close took the new song and this one takes the saved song, so the check that
        // follows runs with no document open.
        EXPECT_TRUE(app.RunCommand(ID_FILE_CLOSE));
        EXPECT_TRUE(app.GetDocuments().empty());
        EXPECT_FALSE(CCanDoCmdUI().CanDo(ID_FILE_SAVE));  // nothing to save
        CTunemillApp::SetFileNameHook([&](bool, const std::string&) { return saved; });
        EXPECT_TRUE(app.RunCommand(ID_FILE_OPEN));
        ASSERT_EQ(app.GetDocuments().size(), 1u);
        EXPECT_EQ(app.GetActiveTunemillDoc()->GetPathName(), saved);
        EXPECT_TRUE(app.GetMainFrame()->windowTitle().contains("first.sqp"))
            << app.GetMainFrame()->windowTitle().toStdString();

        EXPECT_TRUE(CCanDoCmdUI().CanDo(ID_FILE_SAVE));
        EXPECT_FALSE(CCanDoCmdUI().CanDo(12345));  // no target handles it
        EXPECT_TRUE(app.RunCommand(ID_APP_EXIT));
        EXPECT_FALSE(app.GetMainFrame()->isVisible());
        app.ExitInstance();
    }
    const auto lines = ReadLines(tracePath);
    // Other lines may lie between these, but the order must hold. The command numbers follow the
    // calls above: Save As is 57604, New 57600, the two Closes 57602, Open 57601 and Exit 57665.
    ExpectInOrder(lines, {
        "start single-instance", "start registry", "start string-table", "start engine-prepare",
        "start engine-open", "start interfaces", "start instrument-host", "start soundfonts", "start fonts", "start command-line",
        "start splash", "start plugin-managers", "start view-factories", "start progress-sink",
        "start settings-path", "start recent-files", "start options", "start doc-template", "start plugin-enumeration",
        "start main-frame", "start instruments", "start midi-autoconfig", "start shell-command new",
        "start placement", "start ready",
        "command 57604", "command 57600", "command 57602", "command 57602", "command 57601",
        "command 57665", "exit requested", "exit clipboard", "exit engine", "exit soundfonts", "exit done"});
}

TEST_F(AppFixture, FileNamedOnTheCommandLineOpensAndReplacesNoSplash)
{
    const std::string path = home.File("empty.mid");
    // An empty file is enough: the test is about the path, the caption and the trace, not about
    // what the song contains.
    std::ofstream(path).close();
    CTunemillApp app;
    ASSERT_TRUE(app.InitApplication({path, "/PLAY"}));
    EXPECT_TRUE(app.GetCommandLine().play);
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(app.GetDocuments().size(), 1u);
    EXPECT_EQ(app.GetActiveTunemillDoc()->GetPathName(), path);
    EXPECT_EQ(app.GetActiveChildFrame()->windowTitle().toStdString(), "empty.mid");
    app.ExitInstance();
    const auto lines = ReadLines(tracePath);
    // The full "splash skipped" is needed here, because the shorter text wanted by the previous
    // test would match either kind of start. The play line has to come after the song is open and
    // the windows are placed.
    ExpectInOrder(lines, {"start splash skipped", "start shell-command open", "start placement", "start play-posted",
                          "start ready"});
}

// The song opened at start is maximised before the main window has its size; restored, it takes
// three quarters of the area the main window really has, and a layout saved before that keeps
// the same rectangle. Once with the main window's stored normal placement, once with none (shown
// maximised).
TEST_F(AppFixture, ASongOpenedAtStartRestoresToThreeQuartersOfTheMainWindowsArea)
{
    // Writes a rectangle for the failure messages, for example "60,40 640x420".
    const auto text = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    };
    const std::string path = home.File("start.mid");
    std::ofstream(path).close();
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "stored placement" : "no placement");
        CTunemillApp app;
        ASSERT_TRUE(app.InitApplication({path}));
        // The stored placement is changed between the two start steps, so that InitInstance
        // already finds it when the main window gets its size.
        CRegKey key(nullptr, CRegKey::modeCreate);
        if (stored) {
            SWindowPlacement main;
            main.showCmd = 1;
            main.left = 60;
            main.top = 40;
            // The record holds edges, not sizes: left 60 and right 700 make the width of 640 that
            // is checked after the start.
            main.right = 60 + 640;
            main.bottom = 40 + 420;
            key.SetBinary("Main Window", &main, sizeof main);
        } else {
            // Both turns share one home, so the value written in the first turn has to be removed
            // for the second to start without one.
            key.DeleteValue("Main Window");
        }
        ASSERT_TRUE(app.InitInstance());
        QApplication::processEvents();
        CChildFrame* frame = app.GetActiveChildFrame();
        ASSERT_TRUE(frame);
        ASSERT_TRUE(frame->isMaximized());
        if (stored)
            ASSERT_EQ(app.GetMainFrame()->size(), QSize(640, 420));
        // The space that song windows really have, without the menu and status bars. The division
        // rounds down: a width of 635 gives 476.
        const QRect client = app.GetMainFrame()->GetMdiArea()->viewport()->rect();
        const QSize wanted(client.width() * 3 / 4, client.height() * 3 / 4);

        // Read while the song is still maximised, so it tells which rectangle the window is going
        // to take once restored.
        const SWindowPlacement record = GetFramePlacement(frame);
        const QRect recorded(record.left, record.top, record.right - record.left, record.bottom - record.top);
        EXPECT_EQ(recorded.size(), wanted) << text(recorded) << " in " << text(client);
        EXPECT_TRUE(client.contains(recorded)) << text(recorded) << " in " << text(client);
        frame->showNormal();
        EXPECT_EQ(frame->geometry(), recorded) << text(frame->geometry());
        QApplication::processEvents();
        // Checked again after the pending events, because a late resize or layout event could
        // still move a window that was right at first.
        EXPECT_EQ(frame->geometry(), recorded) << text(frame->geometry());
        Grab(app.GetMainFrame(), stored ? "start-song-restored.png" : "start-song-restored-maximised-main.png");
        app.ExitInstance();
    }
}

TEST_F(AppFixture, OpeningReplacesOnlyAnUntouchedUntitledSong)
{
    const std::string one = home.File("one.mid"), two = home.File("two.mid"), three = home.File("three.mid");
    for (const std::string& file : {one, two, three})
        std::ofstream(file).close();
    CTunemillApp app;
    ASSERT_TRUE(app.InitApplication({}));
    ASSERT_TRUE(app.InitInstance());
    ASSERT_TRUE(app.OpenDocumentFile(one));
    ASSERT_EQ(app.GetDocuments().size(), 1u);  // the start's untitled song gave way
    // An empty name makes a new untitled song. one.mid has a path and stays, so there are two
    // songs now; opening two.mid beside the modified one makes three.
    ASSERT_TRUE(app.OpenDocumentFile(""));
    app.GetActiveTunemillDoc()->SetModifiedFlag(true);
    ASSERT_TRUE(app.OpenDocumentFile(two));
    EXPECT_EQ(app.GetDocuments().size(), 3u);  // a modified untitled song stays

    // Single-document mode: the open songs are offered for saving ("No" here) and closed.
    SetSingleDocMode(true);
    // Only the boxes raised from here on matter, so the count is compared with this starting
    // value.
    const size_t before = boxes.size();
    ASSERT_TRUE(app.OpenDocumentFile(three));
    EXPECT_EQ(app.GetDocuments().size(), 1u);
    ASSERT_EQ(boxes.size(), before + 1);  // only the modified song asked
    EXPECT_EQ(boxes.back(), "Save changes to (Untitled)?");
    // Suspending hides the mode without losing the setting: the getter says false meanwhile and
    // true again once the suspension ends.
    SuspendSingleDocMode(true);
    EXPECT_FALSE(GetSingleDocMode());
    SuspendSingleDocMode(false);
    EXPECT_TRUE(GetSingleDocMode());
    SetSingleDocMode(false);
    app.ExitInstance();
}

TEST_F(AppFixture, AFileAlreadyOpenComesForwardInsteadOfOpeningTwice)
{
    const std::string one = home.File("one.mid"), two = home.File("two.mid"), link = home.File("link.mid");
    std::ofstream(one).close();
    std::ofstream(two).close();
    // The link gives the same file a second path, so comparing names alone could not tell that the
    // song is already open.
    std::filesystem::create_symlink(one, link);
    CTunemillApp app;
    ASSERT_TRUE(app.InitApplication({}));
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    frame->show();
    CTunemillDoc* first = app.OpenDocumentFile(one);
    ASSERT_TRUE(first);
    ASSERT_TRUE(app.OpenDocumentFile(two));
    ASSERT_EQ(app.GetDocuments().size(), 2u);
    QMdiSubWindow* firstWindow = app.GetFrameOf(first);
    ASSERT_NE(firstWindow, nullptr);
    first->SetModifiedFlag(true);  // an edit the second read would have hidden in another window

    // Every way in, every name of the file: the open song, its window active, its edit kept.
    const QString before = QDir::currentPath();
    // The bare name "one.mid" in the list resolves only from this folder; the old working folder
    // is put back after the loop and the checks that follow it.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(home.Path())));
    // Five names for one file: the plain path, one with a dot step, a relative one, the link, and
    // the link reached by way of the parent folder.
    const std::string names[] = {one, home.Path() + "/./one.mid", "one.mid", link, home.Path() + "/../" +
                                 std::filesystem::path(home.Path()).filename().string() + "/link.mid"};
    for (const std::string& name : names) {
        // Each turn first brings the other song forward and minimises the first one's window, so
        // that no check can pass on what the previous turn left behind.
        ASSERT_TRUE(app.OpenDocumentFile(two));
        firstWindow->showMinimized();
        QApplication::processEvents();
        // The same pointer must come back: a second document for the file would carry the same
        // content but not the unsaved edit.
        EXPECT_EQ(app.OpenDocumentFile(name), first) << name;
        QApplication::processEvents();
        EXPECT_EQ(app.GetActiveTunemillDoc(), first) << name;
        EXPECT_FALSE(firstWindow->isMinimized()) << name;
    }
    ASSERT_TRUE(app.OpenDocumentFile(two));
    // Now the main window itself is minimised, not just the song's window inside it, so both have
    // to come up.
    frame->showMinimized();
    QApplication::processEvents();
    EXPECT_TRUE(app.OpenAnyFile(link));  // the recent list's and a second start's way
    QApplication::processEvents();
    EXPECT_EQ(app.GetActiveTunemillDoc(), first);
    EXPECT_FALSE(frame->isMinimized()) << "the main window comes forward with the song";
    QDir::setCurrent(before);
    EXPECT_EQ(app.GetDocuments().size(), 2u);
    EXPECT_TRUE(first->IsModified());
    // The song keeps the name it was first opened with, although the last open went through the
    // link.
    EXPECT_EQ(first->GetPathName(), one);

    // Single-document mode closes the others only for a file not open yet: the open one comes
    // forward without a question about its edit.
    SetSingleDocMode(true);
    const size_t asked = boxes.size();
    // The first song is modified, so closing the songs for this mode would have raised a question;
    // the unchanged box count and the two documents show that none was closed.
    EXPECT_EQ(app.OpenDocumentFile(link), first);
    EXPECT_EQ(boxes.size(), asked);
    EXPECT_EQ(app.GetDocuments().size(), 2u);
    EXPECT_TRUE(first->IsModified());
    SetSingleDocMode(false);
    first->SetModifiedFlag(false);
    app.ExitInstance();
}

TEST_F(AppFixture, ASecondStartBringsTheMainWindowForwardInTheStateItHad)
{
    const std::string one = home.File("one.mid"), two = home.File("two.mid");
    std::ofstream(one).close();
    std::ofstream(two).close();
    CTunemillApp app;
    ASSERT_TRUE(app.InitApplication({}));
    ASSERT_TRUE(app.InitInstance());  // no stored placement: the main window starts maximised
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_TRUE(frame->isMaximized());
    // A second start of the program hands its file over through the socket and waits for the
    // answer, which this thread gives while the request is on its way.
    const auto secondStart = [&](const std::string& file) {
        // ForwardToRunning blocks until it is answered, and only this thread's event loop can
        // answer. Waiting on the future without handling events would hang, so the wait is cut
        // into steps of 5 ms with the events handled in between.
        auto handedOver = std::async(std::launch::async, [file] { return CSingleInstance().ForwardToRunning(file); });
        while (handedOver.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QApplication::processEvents();
        // One more round lets the window changes that came with the request take effect before the
        // caller checks them.
        QApplication::processEvents();
        return handedOver.get();
    };
    // The first turn leaves the main window on the screen and the second minimises it first. Each
    // turn hands over a different file, so the active song proves that this turn's own request
    // arrived.
    for (const bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "from an icon" : "from behind another program");
        if (minimised)
            frame->showMinimized();
        QApplication::processEvents();
        ASSERT_TRUE(secondStart(minimised ? two : one));
        EXPECT_EQ(app.GetActiveTunemillDoc()->GetPathName(), minimised ? two : one);
        EXPECT_FALSE(frame->isMinimized());
        // A minimised window can remember that it was maximised; bringing it back with a plain
        // showNormal would lose that state.
        EXPECT_TRUE(frame->isMaximized()) << "a second start un-maximised the main window";
    }
    app.ExitInstance();
}

TEST_F(AppFixture, InstrumentHostIsInstalledAndCutsLongStatusTexts)
{
    CTunemillApp app;
    ASSERT_TRUE(app.InitApplication({}));
    ASSERT_TRUE(app.InitInstance());
    IInstrMgrHostApp* host = GetInstrMgrHostApp();
    ASSERT_TRUE(host);
    std::string name;
    // 300 characters of three bytes make 900 bytes, far more than the status text may hold, so the
    // cut has to fall inside this run.
    for (int i = 0; i < 300; ++i)
        name += "\xE2\x99\xAA";  // a three-byte character
    host->SetStatusText("Writing %s...", name.c_str());
    const QByteArray shown = app.GetMainFrame()->statusBar()->currentMessage().toUtf8();
    // "Writing " takes 8 bytes, and 82 whole characters bring it to 254; one more would make 257.
    // The lower bound catches a cut that throws away more than it must.
    EXPECT_LE(shown.size(), 255);
    EXPECT_GE(shown.size(), 253);
    EXPECT_TRUE(shown.startsWith("Writing \xE2\x99\xAA"));
    // Decoding replaces a broken sequence with a replacement character, so the bytes come back
    // unchanged only if the text ends on a whole character.
    EXPECT_EQ(QString::fromUtf8(shown).toUtf8(), shown);  // no broken character at the end
    CTunemillDoc* doc = app.GetActiveTunemillDoc();
    // The notice alone must not mark an untouched song as changed, or closing it would ask about
    // saving.
    host->InstrumentsChanged();
    EXPECT_FALSE(doc->IsModified());
    // The number of ports depends on the machine. Only where there are none is index 3 known to be
    // out of range, so the empty name is checked only then.
    if (host->GetPortCount() == 0)
        EXPECT_EQ(host->GetPortName(3), "");
    app.ExitInstance();
    // The old pointer is only compared, not used: after the exit the program's host must no longer
    // be the installed one.
    EXPECT_NE(GetInstrMgrHostApp(), host);
    EXPECT_EQ(GetDiatonicString(), nullptr) << "the pitch texts outlive the program";
}

TEST_F(AppFixture, NoInterfaceOfTheLibrariesIsLeftAtItsDefault)
{
    CTunemillApp app;
    ASSERT_TRUE(app.InitApplication({}));
    ASSERT_TRUE(app.InitInstance());
    // Expectations inside the loop let it go on after a failure, so one run names every interface
    // still at its default.
    for (const auto& [name, installed] : CAppInterfaces::Report())
        EXPECT_TRUE(installed) << name << " is at its default in the running program";
    // The edits pause the engine's playback with the transport the edit-while-playing tests run.
    EXPECT_NE(dynamic_cast<CEngineEditTransport*>(IEditTransport::GetInstalled()), nullptr);
    // Panels measure the interface fonts: the bold line, and the small font below the panel font.
    IPanelMetrics& metrics = IPanelMetrics::Get();
    EXPECT_EQ(metrics.GetLineHeight(), CInterfaceFont::LineHeight());
    EXPECT_EQ(metrics.GetAvgCharWidth(), CInterfaceFont::BoldAvgCharWidth());
    EXPECT_LT(metrics.GetTextHeight(kPanelFontSmall), metrics.GetTextHeight(kPanelFontValue));
    EXPECT_GT(metrics.GetScreenHeight(), 0);

    // The edits' warnings and questions reach the user as the program's boxes.
    boxes.clear();
    IEditMessages::Get().Warn(CCloneTrack::kNonEmptyTrack);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(IEditMessages::Get().AskYesNoCancel(CCloneTrack::kNonEmptyTrack, IEditMessages::answerYes),
              IEditMessages::answerNo);  // what the box hook answers, not the default
    EXPECT_EQ(boxes.size(), 2u);
    // Every document the program opens is handed its one transport, the one the views' host
    // offers, and the punch range set through it is the transport commands' own.
    CTunemillDoc* first = app.GetActiveTunemillDoc();
    ASSERT_NE(first, nullptr);
    // The address is kept because the checks are about identity: the second document must get the
    // very same services, not an equal set.
    const CDocServices* services = &first->GetServices();
    EXPECT_NE(services, &CDocServices::None());
    ASSERT_NE(IViewHost::GetInstalled(), nullptr);
    EXPECT_EQ(&IViewHost::GetInstalled()->Transport(), &first->Transport());
    // A new song replaces an untouched untitled one, so first may be gone after this call and is
    // not used again.
    CTunemillDoc* second = app.OpenDocumentFile(std::string());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(&second->GetServices(), services);
    second->Transport().SetPunch(240, 720);
    // Set through the second document but read from the application, which shows that both work on
    // one transport state.
    EXPECT_EQ(app.GetTransportState().punchIn, 240);
    EXPECT_EQ(app.GetTransportState().punchOut, 720);
    // An edit of a song that does not play pauses nothing.
    EXPECT_FALSE(IEditTransport::Get().PausePlayback(app.GetActiveSong()));

    app.ExitInstance();
    // Objects of the ended program must not stay installed, or the next start in this process
    // would find them.
    EXPECT_FALSE(IViewHost::IsInstalled());
    EXPECT_FALSE(IEditTransport::IsInstalled());
}

TEST_F(AppFixture, SettingsFileHelpers)
{
    CTunemillApp app;
    // The key does not exist yet, so the default handed in comes back.
    EXPECT_EQ(app.GetIniInt("MultipleInstance", 7), 7);
    // The largest 32-bit unsigned value; a detour through a signed number would store -1. It is
    // read back as text so that the written digits themselves are checked.
    EXPECT_TRUE(app.WriteIniInt("AutoSaveTest", 4294967295ul));
    EXPECT_EQ(app.GetIniString("AutoSaveTest"), "4294967295");
    EXPECT_TRUE(app.WriteIniString("Colour", "blue", "Options"));
    EXPECT_EQ(app.GetIniString("Colour", nullptr, "Options"), "blue");
    EXPECT_EQ(app.GetIniString("Missing", "fallback"), "fallback");
    // Only the default section is listed: Colour was written to Options and does not appear, and
    // asking for missing keys has not created any.
    EXPECT_EQ(app.GetIniKeyNames(), std::vector<std::string>{"AutoSaveTest"});
    EXPECT_EQ(app.GetIniPath(), home.File("TUNEMILL.INI"));
}

TEST_F(AppFixture, BadFileOnTheCommandLineWarnsAndEndsTheStart)
{
    CTunemillApp app;
    ASSERT_TRUE(app.InitApplication({home.File("missing.sqp")}));
    // A start that fails is still followed by ExitInstance at the end of the test, as after a good
    // one.
    EXPECT_FALSE(app.InitInstance());
    EXPECT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Cannot read file '" + home.File("missing.sqp") + "': no such file or directory");
    app.ExitInstance();
}

namespace {

class CountingMsg : public CThreadMsg {
public:
    explicit CountingMsg(const char* name) : CThreadMsg(name) {}
    void OnMessage(uintptr_t w, intptr_t l) override
    {
        ++count;
        // The sum shows in one number that both arguments arrived: 40 and 2 give 42.
        last = intptr_t(w) + l;
    }
    int count = 0;
    intptr_t last = 0;
};

} // namespace

TEST_F(AppFixture, TheWindowMenuListsTheSongsPicksOneAndTilesThem)
{
    CTunemillApp app;
    ASSERT_TRUE(app.InitApplication({}));
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.GetMainFrame();
    frame->resize(1000, 640);
    frame->show();
    // A new song replaces an untouched untitled one, so each song here is marked as changed.
    auto newSong = [&app] {
        // The mark is set on the song that is active now; the new song then becomes the active one
        // and is marked by the next call.
        app.GetActiveTunemillDoc()->SetModifiedFlag(true);
        return app.RunCommand(ID_FILE_NEW);
    };
    ASSERT_TRUE(newSong());
    QApplication::processEvents();
    ASSERT_EQ(app.GetDocuments().size(), 2u);
    QMenu* window = nullptr;
    // The menu is found by its text, with the ampersand that marks its shortcut letter.
    for (QAction* top : frame->menuBar()->actions())
        if (top->text() == QStringLiteral("&Window"))
            window = top->menu();
    ASSERT_NE(window, nullptr);
    auto listed = [window] {
        // The song entries are brought up to date when the menu is about to open, so the signal is
        // sent by hand instead of showing the menu, which would wait for the user.
        emit window->aboutToShow();
        std::vector<QAction*> items;
        for (QAction* a : window->actions())
            if (a->text().startsWith('&') && a->text().size() > 2 && a->text()[1].isDigit())
                items.push_back(a);
        return items;
    };
    // Creation order does not change when another window is activated, so frames[0] stays the
    // window listed as 1 throughout the test.
    const QList<QMdiSubWindow*> frames = frame->GetMdiArea()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(frames.size(), 2);
    std::vector<QAction*> items = listed();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->text(), QStringLiteral("&1 ") + frames[0]->windowTitle());
    EXPECT_TRUE(items[1]->isChecked()) << "the active window is checked";
    // The second window is the active one at this point, so choosing the first entry has to
    // switch.
    items[0]->trigger();
    QApplication::processEvents();
    EXPECT_EQ(frame->GetMdiArea()->activeSubWindow(), frames[0]);
    EXPECT_EQ(listed().size(), 2u) << "opening the menu again lists them once";

    // Tile Vertically lays them side by side; the main title names a maximised window once.
    EXPECT_TRUE(app.RunCommand(ID_WINDOW_TILE_VERT));
    QApplication::processEvents();
    const QRect a = frames[0]->geometry(), b = frames[1]->geometry();
    EXPECT_EQ(a.top(), b.top());
    EXPECT_EQ(a.height(), b.height());
    EXPECT_NE(a.left(), b.left());
    // Side by side, the two must fill the area; the tolerance of 2 allows for rounding when the
    // width does not divide evenly.
    EXPECT_NEAR(a.width() + b.width(), frame->GetMdiArea()->viewport()->width(), 2);
    Grab(frame, "window-menu-tiled.png");
    EXPECT_TRUE(app.RunCommand(ID_WINDOW_CASCADE));  // Cascade
    frames[0]->showMaximized();
    // Two rounds, because handling the first events can post further ones, and the title is to be
    // read only when those are done as well.
    QApplication::processEvents();
    QApplication::processEvents();
    // A maximised song window appears in square brackets in the main title; restored, as below, it
    // is named without them.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Hearthdesk - [") + frames[0]->windowTitle() + "]");
    frames[0]->showNormal();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Hearthdesk - ") + frames[0]->windowTitle());

    // Past nine windows the rest are chosen from a list.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(newSong());
    // Eight more songs make ten. The menu numbers the first nine, and the extra entry leads to the
    // rest.
    items = listed();
    EXPECT_EQ(items.size(), 9u);
    bool more = false;
    for (QAction* action : window->actions())
        more = more || action->text() == QStringLiteral("&More Windows...");
    EXPECT_TRUE(more);
}

TEST(ThreadMsg, PostedFromAnotherThreadIsHandledOnceOnTheOwnThread)
{
    CUiApp::Ensure();
    CountingMsg msg("ConsoleInputMessage");
    CountingMsg twin("ConsoleInputMessage");  // same name, same number: the first one receives
    EXPECT_EQ(msg.GetMessage(), twin.GetMessage());
    std::thread other([&] { msg.Post(40, 2); });
    // Joined first, so the message is certainly queued before this thread looks for it. Nothing is
    // handled on the posting thread.
    other.join();
    QApplication::processEvents();
    EXPECT_EQ(msg.count, 1);
    EXPECT_EQ(msg.last, 42);
    EXPECT_EQ(twin.count, 0);
    // The number is registered but no object listens under that name, so the dispatcher has to
    // report the event as not handled.
    QEvent unknown(QEvent::Type(RegisterThreadMessage("NobodyListens")));
    EXPECT_FALSE(DispatchThreadMsg(&unknown));
}

namespace {

// Counts the presses that get as far as the view. The base handler is not called, so a press ends
// here instead of going on to the parent widget.
class ClickCountingView : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Keeps each change as a pair, the new document first and the previous one second, in the order
// they were reported.
class RecordingSink : public CChildFrame::IAdviseSink {
public:
    void OnActiveDocumentChanged(CTunemillDoc* now, CTunemillDoc* before) override
    {
        changes.emplace_back(now, before);
    }
    std::vector<std::pair<CTunemillDoc*, CTunemillDoc*>> changes;
};

} // namespace

TEST(ChildFrame, FirstClickActivatesWithoutReachingTheViewAndListenersHear)
{
    CUiApp::Ensure();
    TestHome home;
    CTunemillDoc a(16), b(16);
    CMainFrame main;
    auto* viewA = new ClickCountingView;
    auto* viewB = new ClickCountingView;
    auto* frameA = new CChildFrame(&a, viewA);
    auto* frameB = new CChildFrame(&b, viewB);
    main.GetMdiArea()->addSubWindow(frameA);
    main.GetMdiArea()->addSubWindow(frameB);
    main.resize(700, 500);
    main.show();
    frameA->setGeometry(0, 0, 300, 200);
    frameB->setGeometry(320, 0, 300, 200);
    frameA->show();
    frameB->show();
    RecordingSink sink;
    CChildFrame::AdviseSink(&sink);
    // The first window is made active and the changes so far are dropped, so the record holds only
    // what the clicks cause.
    main.GetMdiArea()->setActiveSubWindow(frameA);
    QApplication::processEvents();
    sink.changes.clear();

    CChildFrame::SetEatFirstClick(true);
    // Clicks go to the top-level window, as the display server sends them.
    auto click = [&](QWidget* view) {
        // The point lies 20 pixels inside the view and is converted to the main window's
        // coordinates, since that window receives the click.
        QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, view->mapTo(&main, QPoint(20, 20)));
        QApplication::processEvents();
    };
    // The second view's window is not active yet, so this click may only activate it; the view
    // must not count a press.
    click(viewB);
    EXPECT_EQ(main.GetMdiArea()->currentSubWindow(), frameB);
    EXPECT_EQ(viewB->presses, 0);
    click(viewB);  // now active: the click arrives
    EXPECT_EQ(viewB->presses, 1);
    // Two clicks but a single change: the second found its window already active.
    ASSERT_EQ(sink.changes.size(), 1u);
    EXPECT_EQ(sink.changes[0].first, &b);
    EXPECT_EQ(sink.changes[0].second, &a);

    // With the option off, one click does both: it activates the window and reaches the view.
    CChildFrame::SetEatFirstClick(false);
    click(viewA);
    EXPECT_EQ(main.GetMdiArea()->currentSubWindow(), frameA);
    EXPECT_EQ(viewA->presses, 1);
    CChildFrame::SetEatFirstClick(true);
    // The sink is a local of this test, so it is signed off before it goes out of scope and can no
    // longer be called.
    CChildFrame::UnadviseSink(&sink);
    // The frames go before their documents.
    delete frameA;
    delete frameB;
}
