// The tempo view in the program: opened from View > Tempo on a MIDI file of another program read
// through the real loader, its list and step line against python3-mido, its tools through the
// mouse, its keys, state and the series of tempos saved as a Standard MIDI File. Pictures go to
// build/test/test-output/tempo.
#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "editing/CmdInsertTempos.h"
#include "editing/Hints.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "editing/dialogs/TempoDlg.h"
#include "platform/registry/Registry.h"
#include "platform/sys/File.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/SysColor.h"
#include "platform/ui/UiApp.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "support/AppViewFixture.h"
#include "support/MouseInput.h"
#include "support/TestPaths.h"
#include "AnswerDialog.h"
#include "ui/ScreenColors.h"
#include "views/aux/TempoLabelView.h"
#include "views/aux/TempoListView.h"
#include "views/aux/TempoTexts.h"
#include "views/aux/TempoTools.h"
#include "views/aux/TempoView.h"
#include "views/aux/TempoViewFactory.h"
#include "views/aux/TempoViewFrame.h"
#include "views/aux/TempoViewState.h"
#include "views/base/AppViews.h"
#include "views/base/EmptyPaneView.h"
#include "views/timeline/TimelineGutter.h"
#include "views/timeline/TimeRulerView.h"
#include "views/track/TrackViewFactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The one test that loads this file skips itself when it is not on the machine, so the rest of the
// suite does not depend on it.
constexpr const char* kSnow = "/usr/share/games/openttd/baseset/openmsx/midnight_snow_run.mid";

// One line of the reference script's output. The tempo is in hundredths of a BPM, the unit of the
// tempo map, so 12805 means 128.05; us is the length of a quarter note in microseconds, 60,000,000
// divided by the BPM.
struct MidoTempo {
    int tick;
    int tempo;
    std::string mbt;
    long us;
};

// Runs the script and parses four blank-separated fields per change until a read fails. Error
// output is dropped, so a missing interpreter or module shows up only as an empty or short vector;
// callers must assert the size before they index it.
std::vector<MidoTempo> ReadMidoTempos(const std::string& path)
{
    std::vector<MidoTempo> out;
    std::istringstream in(AppViewFixture::Run("/usr/bin/python3 " + hd::test::SourcePath("tests/views/aux/tempo_reference.py") + " tempos " + path + " 2>/dev/null"));
    MidoTempo t;
    while (in >> t.tick >> t.tempo >> t.mbt >> t.us)
        out.push_back(t);
    return out;
}

using Entries = std::vector<std::pair<int, int>>;

// Flattens the map to (tick, tempo) pairs, so that one EXPECT_EQ compares the whole map with a
// literal or with an earlier snapshot and prints both sides when they differ.
Entries Tempos(const CTempoMap* map)
{
    Entries out;
    for (int i = 0; i < map->GetCount(); ++i)
        out.emplace_back(map->GetEntry(i).tick, map->GetEntry(i).tempo);
    return out;
}

// Delivers the key straight to the widget and returns after it was handled, so the widget needs no
// keyboard focus and the result can be checked on the next line. sendEvent does not take
// ownership, which is why the event can live on the stack.
void Key(QWidget* w, int key, bool down = true, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &e);
}

// Shared set-up for the tests below. OpenTempo must succeed before frame, graph, Map or Drag are
// used; a test that closes the frame has to fetch both pointers again.
class TempoViewTest : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterTempoViewFactory();
    }
    void SetUp() override
    {
        AppViewFixture::SetUp();
        SetBeepHook([this] { ++beeps; });
    }
    // The hook captures this, so it is cleared before the fixture goes away; a later beep would
    // otherwise count into a destroyed object.
    void TearDown() override
    {
        SetBeepHook({});
        AppViewFixture::TearDown();
    }

    // Opens the document, runs the View > Tempo command and looks up the resulting frame. Returns
    // null when any of these steps fails, and graph then stays unset, so tests assert the result
    // first.
    CTempoViewFrame* OpenTempo(const std::string& path)
    {
        if (!OpenDocument(path))
            return nullptr;
        if (!OpenView(doc, CTempoViewFactory::kCommand))
            return nullptr;
        QApplication::processEvents();
        frame = CTempoViewFrame::FindFor(doc);
        if (frame) {
            frame->showMaximized();
            // Maximizing changes the layout; the pending events are handled here so that the graph
            // has its final size before a test uses pixel positions.
            QApplication::processEvents();
            graph = frame->GetGraph();
        }
        return frame;
    }

    static void Grab(QWidget* w, const char* name) { GrabTo(w, "tempo", name); }

    CTempoMap* Map() const { return doc->GetSong()->GetTempoMap(); }

    // Plays a left-button drag in the graph's own pixels. The moves name no changed button but
    // report the left one as held, as Qt does for real moves. The release lands on the last point
    // of the path, or on the start when the path is empty. With release false the button stays
    // down, and the test can look at the drag in progress and must end it itself.
    void Drag(QPoint from, std::vector<QPoint> path, bool release = true)
    {
        SendMouse(graph, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (QPoint p : path)
            SendMouse(graph, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        if (release)
            SendMouse(graph, QEvent::MouseButtonRelease, path.empty() ? from : path.back(), Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }

    CTempoViewFrame* frame = nullptr;
    CTempoView* graph = nullptr;
    int beeps = 0;
};

} // namespace

// The list shows what mido reads, and each step is drawn at y = (T - v) / u.
TEST_F(TempoViewTest, MidnightSnowListAndStepsMatchMido)
{
    if (!QFile::exists(kSnow))
        GTEST_SKIP() << "openttd-openmsx is not installed";
    const std::vector<MidoTempo> want = ReadMidoTempos(kSnow);
    // Also catches a reference script that gave nothing; the loops below index want up to 64.
    ASSERT_EQ(want.size(), 65u);
    ASSERT_NE(OpenTempo(kSnow), nullptr);
    EXPECT_EQ(frame->windowTitle().contains("Tempo"), true);
    frame->ToggleList();
    QApplication::processEvents();
    CTempoListView* list = frame->GetListPane();
    ASSERT_EQ(list->RowCount(), 65);
    for (int i = 0; i < 65; ++i) {
        const std::string row = list->RowText(i).toStdString();
        char tempo[32];
        // The two-digit fraction keeps its leading zero: 12805 becomes "128.05", not "128.5".
        std::snprintf(tempo, sizeof tempo, "%d.%02d", want[i].tempo / 100, want[i].tempo % 100);
        EXPECT_EQ(row, want[i].mbt + "\t" + tempo) << i;
    }
    // Zoomed so that the changes lie apart, around the first run of changes.
    graph->Graph().SetAxis(13000, 5);
    // SetAxis was called on the axis object inside the view, so the view is told of the change
    // separately before it is painted and grabbed.
    graph->TempoAxisChanged();
    frame->GetTimeRuler()->SetZoom(40);
    frame->GetTimeRuler()->CenterOnTime(want[3].tick);
    QApplication::processEvents();
    const QImage picture = graph->grab().toImage();
    Grab(frame, "midnight-snow.png");
    const QRgb values = ToQColor(GetScreenColor(scValues)).rgb();
    int probed = 0;
    for (const CTempoView::SStep& s : graph->VisibleSteps()) {
        // Works out the height on its own from the axis set above, top 13000 at 5 units a pixel: a
        // tempo of 12800 belongs at y = 200 / 5 = 40.
        const int y = (13000 - s.tempo) / 5;
        EXPECT_EQ(s.y, y);
        // Looks one pixel to the right of the step's start. Steps outside the picture are skipped,
        // with a spare row above and below because the neighbouring rows are read too.
        const int x = s.x + 1;
        if (x < 0 || x >= picture.width() || y < 1 || y + 1 >= picture.height())
            continue;
        // The line may lie one row off the computed height and still count as drawn.
        const bool drawn = picture.pixel(x, y) == values || picture.pixel(x, y - 1) == values ||
                           picture.pixel(x, y + 1) == values;
        EXPECT_TRUE(drawn) << "tick " << s.tick << " at " << x << "," << y;
        ++probed;
    }
    // Without this the test would pass when every step fell outside the picture and no pixel was
    // compared.
    EXPECT_GE(probed, 3);
}

// Covers the frame's life first and its saved state after. The command closes the active tempo
// frame, so frame and graph are stale after the second call and are read again after the third.
TEST_F(TempoViewTest, OneFramePerDocumentAndItsState)
{
    ASSERT_NE(OpenTempo(std::string()), nullptr);
    Grab(frame, "empty-song.png");
    // A second View > Tempo toggles the active frame closed instead of opening another; a third
    // opens one again.
    OpenView(doc, CTempoViewFactory::kCommand);
    QApplication::processEvents();
    EXPECT_EQ(CTempoViewFrame::FindFor(doc), nullptr);
    OpenView(doc, CTempoViewFactory::kCommand);
    QApplication::processEvents();
    frame = CTempoViewFrame::FindFor(doc);
    ASSERT_NE(frame, nullptr);
    graph = frame->GetGraph();
    int tempoFrames = 0;
    // Counts among all MDI children, since FindFor returns a single frame and could not reveal a
    // second one.
    for (QMdiSubWindow* w : GetAppMdiArea()->subWindowList())
        tempoFrames += dynamic_cast<CTempoViewFrame*>(w) ? 1 : 0;
    EXPECT_EQ(tempoFrames, 1);

    // Only 60-byte records are read; stretch audio comes back off; zooms are clamped.
    STempoViewState s;
    s.horzZoom = 5000;
    s.verticalZoom = 7;
    s.stretchAudio = 1;
    std::vector<uint8_t> bytes = EncodeTempoViewState(s);
    ASSERT_EQ(bytes.size(), 60u);
    // Cuts the last four bytes, leaving 56. The load must fail and also leave the zoom alone, so a
    // refused record has no partial effect.
    CMemFile shortFile(std::vector<uint8_t>(bytes.begin(), bytes.end() - 4));
    const int zoomBefore = graph->Graph().GetZoom();
    EXPECT_FALSE(frame->LoadState(shortFile, CTempoViewFactory::kGuid, 56, false));
    EXPECT_EQ(graph->Graph().GetZoom(), zoomBefore);
    // Switched on beforehand, and the record says on as well, so the false expected below can only
    // come from loading.
    graph->SetStretchAudio(true);
    CMemFile file(bytes);
    ASSERT_TRUE(frame->LoadState(file, CTempoViewFactory::kGuid, 60, false));
    EXPECT_EQ(graph->Graph().GetZoom(), 7);
    // The stored 5000 comes back as 1000, the ruler's limit here, while the vertical zoom of 7 is
    // in range and passes unchanged.
    EXPECT_EQ(frame->GetTimeRuler()->GetZoom(), 1000);
    EXPECT_FALSE(graph->GetStretchAudio());
}

// The hint packs the new timebase in the high 16 bits and the old one in the low 16. Going from
// 120 to 480 ticks a quarter, a left time of 1000 becomes 1000 * 480 / 120 = 4000, the same
// musical place.
TEST_F(TempoViewTest, TimebaseHintRescalesTheLeftTime)
{
    ASSERT_NE(OpenTempo(std::string()), nullptr);
    // The ruler is detached so that the view works from the time origin given on the next line; it
    // is attached again at the end.
    graph->SetRuler(nullptr);
    graph->SetTimeOrigin(1000, 0);
    graph->OnUpdate(nullptr, hintTimebase, (480 << 16) | 120);
    EXPECT_EQ(graph->GetLeftTime(), 4000);
    EXPECT_EQ(graph->GetTimebase(), 480);
    graph->SetRuler(frame->GetTimeRuler());
}

TEST_F(TempoViewTest, ListShowsHidesAndKeepsTheFrameWidth)
{
    ASSERT_NE(OpenTempo(std::string()), nullptr);
    CSplitterWnd* outer = frame->GetOuterSplitter();
    // Measured while the list is hidden. Showing and hiding it may only move width between the two
    // columns, so this sum must hold after both toggles.
    const int total = outer->GetColumnSize(0) + outer->GetColumnSize(1);
    EXPECT_FALSE(frame->IsListShown());
    frame->ToggleList();
    EXPECT_TRUE(frame->IsListShown());
    EXPECT_GT(outer->GetColumnSize(1), 0);
    EXPECT_EQ(outer->GetColumnSize(0) + outer->GetColumnSize(1), total);
    // One change: one row; Delete stays off (row 0 is protected) and its key beeps.
    CTempoListView* list = frame->GetListPane();
    ASSERT_EQ(list->RowCount(), 1);
    list->SelectRows({0});
    QApplication::processEvents();
    // Passing a CCmdUI asks for the command's state instead of running it. The call still returns
    // true, because the command is known here even though it is disabled.
    CCmdUI ui(ID_TEMPO_DELETE);
    ASSERT_TRUE(frame->OnCmdMsg(ID_TEMPO_DELETE, &ui));
    EXPECT_FALSE(ui.IsEnabled());
    const int beepsBefore = beeps;
    // The key goes to the inner list widget, where the keyboard would be, and must end in one beep
    // rather than a deletion.
    Key(list->GetList(), Qt::Key_Delete);
    EXPECT_EQ(beeps, beepsBefore + 1);
    frame->ToggleList();
    EXPECT_FALSE(frame->IsListShown());
    EXPECT_EQ(outer->GetColumnSize(0) + outer->GetColumnSize(1), total);
}

// A selection in the list drives the song position and the time range. Each row covers the ticks
// from its change up to the one before the next change.
TEST_F(TempoViewTest, ListSelectionSetsNowAndRangeAndDeleteIsOneStep)
{
    ASSERT_NE(OpenTempo(std::string()), nullptr);
    for (auto [tick, tempo] : Entries{{480, 12000}, {960, 9000}, {1920, 15000}}) {
        TempoEntry e;
        e.tick = tick;
        e.tempo = tempo;
        ASSERT_TRUE(Map()->InsertEntry(e));
    }
    // The entries went straight into the map, without a command or a notice, so the views are told
    // by hand before the rows are counted.
    doc->NotifyViews(nullptr, hintTempoMap, -1);
    frame->ToggleList();
    CTempoListView* list = frame->GetListPane();
    ASSERT_EQ(list->RowCount(), 4);
    list->SelectRows({1, 2});
    QApplication::processEvents();
    EXPECT_EQ(doc->GetSong()->GetNow(), 960);  // the caret's row
    EXPECT_EQ(doc->GetSelection()->GetFrom(), 480);
    // Rows 1 and 2 start at 480 and 960, and the next change is at 1920, so the range ends at
    // 1919.
    EXPECT_EQ(doc->GetSelection()->GetThru(), 1919);
    // The last row alone: the song ends before it, so the range is its single tick.
    list->SelectRows({3});
    QApplication::processEvents();
    EXPECT_EQ(doc->GetSelection()->GetFrom(), 1920);
    EXPECT_EQ(doc->GetSelection()->GetThru(), 1920);

    list->SelectRows({1, 2});
    QApplication::processEvents();
    ASSERT_TRUE(list->DeleteSelected());
    EXPECT_EQ(Tempos(Map()), (Entries{{0, 10000}, {1920, 15000}}));
    EXPECT_EQ(list->RowCount(), 2);
    // A single undo has to bring back both deleted changes, taking the count from 2 to 4.
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Map()->GetCount(), 4);
}

// The list's own Insert Tempo and Tempo Properties: the dialog's change is in the rows at once,
// the list being told of it like every other view.
TEST_F(TempoViewTest, TheListShowsATempoItsOwnDialogInsertedOrChangedAtOnce)
{
    ASSERT_NE(OpenTempo(std::string()), nullptr);
    frame->ToggleList();
    CTempoListView* list = frame->GetListPane();
    ASSERT_EQ(list->RowCount(), 1);
    // Arms the reply before the command runs, because the check for the new row follows the
    // command directly and the dialog must be filled in and closed by then.
    auto answer = [](const char* tempo) {
        AnswerWhenOpen<CTempoDlg>([tempo](CTempoDlg& dlg) {
            auto* edit = dynamic_cast<QLineEdit*>(GetDlgItem(&dlg, CTempoDlg::kTempoId));
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromUtf8(tempo));
            dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
            // A dialog still open after OK refused the value. The failure is recorded and the
            // dialog cancelled, so the test goes on instead of waiting for input.
            if (dlg.isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";  // a refused field said why in a box
                dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
            }
        });
    };
    // The list's commands as its keys and the tool bar run them, with the keyboard in the list.
    list->GetList()->setFocus();
    QApplication::processEvents();
    doc->GetSong()->SetNow(960);
    answer("90.00");
    ASSERT_TRUE(app->RunCommand(ID_TEMPO_INSERT));
    ASSERT_EQ(Map()->GetCount(), 2);
    ASSERT_EQ(list->RowCount(), 2);
    EXPECT_TRUE(list->RowText(1).endsWith("90.00")) << list->RowText(1).toStdString();

    // Rows and map entries share their index, so selecting row 1 makes Tempo Properties edit entry
    // 1, the change inserted above.
    list->SelectRows({1});
    QApplication::processEvents();
    answer("95.50");
    ASSERT_TRUE(app->RunCommand(ID_TEMPO_PROPERTIES));
    EXPECT_EQ(Map()->GetEntry(1).tempo, 9550);
    ASSERT_EQ(list->RowCount(), 2);
    EXPECT_TRUE(list->RowText(1).endsWith("95.50")) << list->RowText(1).toStdString();
    Grab(frame, "list-own-insert.png");
}

// Every drag ended by Esc or Delete leaves map and selection as they were.
TEST_F(TempoViewTest, EscapeAndDeleteCancelEveryDrag)
{
    ASSERT_NE(OpenTempo(std::string()), nullptr);
    doc->GetSelection()->SelectTimeRange(100, 200);
    const Entries before = Tempos(Map());
    for (int id : {ID_TOOL_SELECT, ID_TOOL_DRAW, ID_TOOL_DRAW_LINE, ID_TOOL_ERASE}) {
        for (int key : {Qt::Key_Escape, Qt::Key_Delete}) {
            SCOPED_TRACE(id);
            ASSERT_TRUE(graph->OnCmdMsg(id, nullptr));
            // The button is left down: the key has to arrive in the middle of the drag, while the
            // view holds the mouse.
            Drag(QPoint(20, 100), {QPoint(60, 120), QPoint(120, 60)}, false);
            ASSERT_TRUE(graph->HasCapture());
            Key(graph, key);
            // The button still comes up after the cancel; this release must not complete the drag
            // that the key ended.
            SendMouse(graph, QEvent::MouseButtonRelease, QPoint(120, 60), Qt::LeftButton, Qt::NoButton);
            QApplication::processEvents();
            EXPECT_FALSE(graph->HasCapture());
            EXPECT_EQ(Tempos(Map()), before);
            EXPECT_EQ(doc->GetSelection()->GetFrom(), 100);
            EXPECT_EQ(doc->GetSelection()->GetThru(), 200);
        }
    }
    // Not even an empty step may be pushed; the untouched map alone would not show that.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);
}

TEST_F(TempoViewTest, SelectClickShiftClickAndLassoAxes)
{
    ASSERT_NE(OpenTempo(std::string()), nullptr);
    ASSERT_TRUE(graph->OnCmdMsg(ID_TOOL_SELECT, nullptr));
    // A click (a vertical move only) selects an empty range at the clicked time.
    Drag(QPoint(100, 50), {QPoint(101, 90)});
    const int32_t t = graph->TimeAtX(100);
    EXPECT_EQ(doc->GetSelection()->GetFrom(), t);
    EXPECT_EQ(doc->GetSelection()->GetThru(), t);
    // Shift-click inside a range moves its nearer end.
    doc->GetSelection()->SelectTimeRange(graph->TimeAtX(100), graph->TimeAtX(300));
    // x 260 is 160 pixels from the start at 100 but 40 from the end at 300, so the end moves.
    SendMouse(graph, QEvent::MouseButtonPress, QPoint(260, 50), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(graph, QEvent::MouseButtonRelease, QPoint(260, 50), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(doc->GetSelection()->GetFrom(), graph->TimeAtX(100));
    EXPECT_EQ(doc->GetSelection()->GetThru(), graph->TimeAtX(260));
    // Now the range is 100 to 260, and x 120 is 20 pixels from the start against 140 from the end,
    // so the start moves.
    SendMouse(graph, QEvent::MouseButtonPress, QPoint(120, 50), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(graph, QEvent::MouseButtonRelease, QPoint(120, 50), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(doc->GetSelection()->GetFrom(), graph->TimeAtX(120));
    EXPECT_EQ(doc->GetSelection()->GetThru(), graph->TimeAtX(260));

    // Lasso: three right clicks during the drag come back to both axes.
    ASSERT_TRUE(graph->SetVerticalZoom(50));
    frame->OnCommand(ID_LASSO, 0, nullptr);
    ASSERT_TRUE(graph->IsLassoMode());
    Drag(QPoint(100, 100), {QPoint(200, 200)}, false);
    std::vector<int> directions;
    // The left button stays held during each right press, so the lasso goes on while its direction
    // steps through 1 and 2 and back to 0, which is both axes.
    for (int i = 0; i < 3; ++i) {
        SendMouse(graph, QEvent::MouseButtonPress, QPoint(200, 200), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
        directions.push_back(graph->GetLassoDirection());
        if (i == 0)
            Grab(graph, "lasso-tempo-axis.png");
    }
    EXPECT_EQ(directions, (std::vector<int>{1, 2, 0}));
    const int zoomBefore = graph->Graph().GetZoom();
    SendMouse(graph, QEvent::MouseButtonRelease, QPoint(200, 200), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    // One zoom per lasso: the band's 100 rows fill the pane, and lasso mode ends.
    EXPECT_EQ(graph->Graph().GetZoom(), 100 * zoomBefore / graph->height());
    EXPECT_FALSE(graph->IsLassoMode());
}

// The lasso button clicked through the window system: a click gives one zoom, a double-click locks
// the lasso for any number of zooms until the next click.
TEST_F(TempoViewTest, TheLassoButtonGivesOneZoomUnlessADoubleClickLockedIt)
{
    ASSERT_NE(OpenTempo(std::string()), nullptr);
    ASSERT_TRUE(graph->SetVerticalZoom(50));
    QWidget* lasso = frame->GetGutter()->GetButton(ID_LASSO);
    ASSERT_TRUE(lasso && lasso->isVisible());
    // Clicks through the top-level window rather than the button, so Qt finds the widget under the
    // point itself. The button's centre is therefore converted to global and then to window
    // coordinates.
    auto click = [lasso](bool twice) {
        QWindow* window = lasso->window()->windowHandle();
        const QPoint at = window->mapFromGlobal(lasso->mapToGlobal(QPoint(lasso->width() / 2, lasso->height() / 2)));
        if (twice)
            QTest::mouseDClick(window, Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    };
    // A complete lasso with its release, which performs one zoom.
    auto band = [this] { Drag(QPoint(100, 100), {QPoint(200, 160)}); };

    click(false);
    EXPECT_TRUE(graph->IsLassoMode());
    band();
    EXPECT_FALSE(graph->IsLassoMode());
    EXPECT_FALSE(frame->GetGutter()->IsLassoChecked());

    click(true);
    EXPECT_TRUE(graph->IsLassoMode());
    EXPECT_TRUE(frame->GetGutter()->IsLassoLocked());
    // Two zooms are needed: the first alone would not show that the lock outlasts more than one
    // use.
    for (int i = 0; i < 2; ++i) {
        band();
        EXPECT_TRUE(graph->IsLassoMode()) << "zoom " << i;
        EXPECT_TRUE(frame->GetGutter()->IsLassoChecked());
    }
    click(false);
    EXPECT_FALSE(graph->IsLassoMode());
    EXPECT_FALSE(frame->GetGutter()->IsLassoChecked());
}

// The pointer's read-out: the time above the tempo, both lines whole in their pane.
TEST_F(TempoViewTest, ThePointerReadoutShowsTimeAndTempoOnTwoLines)
{
    ASSERT_NE(OpenTempo(std::string()), nullptr);
    // Moves the pointer over y 100 of the graph, the height whose tempo the second line must show.
    QTest::mouseMove(graph->window()->windowHandle(),
                     graph->window()->windowHandle()->mapFromGlobal(graph->mapToGlobal(QPoint(200, 100))));
    QApplication::processEvents();
    CEmptyPaneView* readout = frame->GetReadoutPane();
    ASSERT_TRUE(readout);
    const QStringList lines = readout->windowTitle().split('\n');
    ASSERT_EQ(lines.size(), 2) << readout->windowTitle().toStdString();
    EXPECT_EQ(lines[1].toStdString(), TempoValueText(graph->Graph().TempoAt(100)));
    const int lineHeight = QFontMetrics(CInterfaceFont::Normal()).height();
    EXPECT_GE(readout->height(), 2 * lineHeight);
    // The second line's ink lies below the first line's height.
    const QImage picture = readout->grab().toImage();
    // Rows are scanned downwards, so this ends as the lowest row holding a dark pixel. The
    // outermost rows and columns are left out, so an edge line is not taken for text; -1 means no
    // ink was found.
    int lowest = -1;
    for (int y = 1; y < picture.height() - 1; ++y)
        for (int x = 2; x < picture.width() - 2; ++x)
            if (qGray(picture.pixel(x, y)) < 96)
                lowest = y;
    EXPECT_GT(lowest, lineHeight) << "one line of text only";
    Grab(readout, "readout.png");
}

// Three edits on one map, each a single undo step: a free-hand stroke, a line and an erasure. The
// pixel sums below assume the axis with 25000 at the top and 50 units a pixel.
TEST_F(TempoViewTest, DrawLineAndEraseAreOneUndoStepEach)
{
    ASSERT_NE(OpenTempo(std::string()), nullptr);
    // With snapping on, the written ticks could differ from the times under the mouse columns that
    // the checks compare with.
    frame->GetTimeRuler()->GetSnapGrid().Enable(false);
    graph->Graph().SetAxis(25000, 50);
    graph->TempoAxisChanged();
    // Free-hand over columns 100..140, going up: one change per column whose height changed.
    ASSERT_TRUE(graph->OnCmdMsg(ID_TOOL_DRAW, nullptr));
    std::vector<QPoint> stroke;
    // The halved offset is rounded down, so the height changes at every second column: y runs from
    // 300 to 280 over x 100 to 140, which is 21 different heights.
    for (int x = 100; x <= 140; ++x)
        stroke.emplace_back(x, 300 - (x - 100) / 2);
    SendMouse(graph, QEvent::MouseButtonPress, QPoint(100, 300), Qt::LeftButton, Qt::LeftButton);
    for (QPoint p : stroke)
        SendMouse(graph, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    Grab(graph, "freehand-stroke.png");
    SendMouse(graph, QEvent::MouseButtonRelease, stroke.back(), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    // The song's own change at tick 0 plus one for each of the 21 heights. The first, at y 300, is
    // 25000 - 15000 = 10000 and is written although it equals the tempo already in force.
    EXPECT_EQ(Map()->GetCount(), 1 + 21);
    EXPECT_EQ(Map()->GetEntry(1).tick, graph->TimeAtX(100));
    EXPECT_EQ(Map()->GetEntry(1).tempo, 25000 - 300 * 50);
    EXPECT_STREQ(doc->GetUndoHistory().GetAt(0)->GetName(), "Draw Tempos");
    Grab(frame, "after-freehand.png");

    // Into the grey band: the lowest tempo is written.
    ASSERT_TRUE(graph->OnCmdMsg(ID_TOOL_DRAW_LINE, nullptr));
    // y 495 stands for 25000 - 24750 = 250, under the lowest tempo of 800, so 800 is stored.
    Drag(QPoint(200, 495), {QPoint(260, 495)});
    // IndexAtTick gives the change in force at a tick, not just one that starts there. The next
    // line therefore checks the exact tick, and the same index at the line's far end shows that no
    // second change was written.
    const int at = Map()->IndexAtTick(graph->TimeAtX(200));
    EXPECT_EQ(Map()->GetEntry(at).tick, graph->TimeAtX(200));
    EXPECT_EQ(Map()->GetEntry(at).tempo, 800);
    EXPECT_EQ(Map()->IndexAtTick(graph->TimeAtX(260)), at);  // a level line writes one change

    // Erasing from tick 0 keeps the first change.
    ASSERT_TRUE(graph->OnCmdMsg(ID_TOOL_ERASE, nullptr));
    graph->Graph().SetAxis(25000, 50);
    // The sweep from x 0 to about x 300 covers both the stroke at 100 to 140 and the line at 200
    // to 260.
    Drag(QPoint(0, 10), {QPoint(graph->XOfTime(graph->TimeAtX(300)), 10)});
    EXPECT_EQ(Tempos(Map()), (Entries{{0, 10000}}));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 3);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_GT(Map()->GetCount(), 1);
}

// The view starts at zoom 1, the closest one, where zooming in is disabled. One step out gives 2
// and the U key steps back to 1; the label pane must follow the graph's top.
TEST_F(TempoViewTest, VerticalZoomKeysAndButtons)
{
    ASSERT_NE(OpenTempo(std::string()), nullptr);
    CCmdUI ui(ID_ZOOM_IN_V);
    ASSERT_TRUE(graph->OnCmdMsg(ID_ZOOM_IN_V, &ui));
    EXPECT_FALSE(ui.IsEnabled());  // no zoom in at 1
    frame->OnCommand(ID_ZOOM_OUT_V, 2, nullptr);
    EXPECT_EQ(graph->Graph().GetZoom(), 2);
    EXPECT_EQ(frame->GetLabelPane()->GetTopTempo(), graph->Graph().GetTop());
    Key(graph, Qt::Key_U);
    EXPECT_EQ(graph->Graph().GetZoom(), 1);
    Grab(frame, "zoomed-out.png");
}

// The series 100.00 to 101.00 by 0.30 saved as a Standard MIDI File: mido reads it back.
TEST_F(TempoViewTest, SeriesSavedAsMidiFileReadsBackInMido)
{
    ASSERT_NE(OpenTempo(std::string()), nullptr);
    doc->GetSong()->SetTimebase(480);
    // Values are in hundredths of a BPM. Each tempo lies at its share of thru - from, rounded
    // down: 100.30 is 30 of the 100 units, so 960 + 959 * 30 / 100 = 1247. The end tempo comes at
    // thru + 1, here 1920. An equal begin and end give just those two changes, and a range of one
    // tick puts them at 480 and 481.
    struct Case {
        int from, thru, begin, end, step;
        std::vector<std::pair<int, double>> want;  // (tick, BPM)
    } cases[] = {
        {960, 1919, 10000, 10100, 30, {{0, 100}, {960, 100}, {1247, 100.3}, {1535, 100.6}, {1823, 100.9}, {1920, 101}}},
        {480, 959, 12000, 12000, 100, {{0, 100}, {480, 120}, {960, 120}}},
        {480, 480, 9000, 15000, 100, {{0, 100}, {480, 90}, {481, 150}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // Leaves one default change, the (0, 100) that opens each expected list, so no case sees
        // the series of the one before.
        Map()->ResetTo(TempoEntry{});
        auto* command = new CCmdInsertTempos;
        command->m_from.m_value = c.from;
        command->m_thru.m_value = c.thru;
        command->m_begin.m_value = c.begin;
        command->m_end.m_value = c.end;
        command->m_step.m_value = c.step;
        ASSERT_TRUE(command->Do(doc->GetSelection()));
        ASSERT_TRUE(doc->GetUndoHistory().Push(command));
        const std::string path = home.Path() + "/series" + std::to_string(n++) + ".mid";
        ASSERT_TRUE(OnSaveDocument(*doc, path));
        const std::vector<MidoTempo> read = ReadMidoTempos(path);
        // Must stop the test on a mismatch, since the loop indexes both lists.
        ASSERT_EQ(read.size(), c.want.size());
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].tick, c.want[i].first) << i;
            const double us = 60e6 / c.want[i].second;
            // The file stores whole microseconds: 100.3 BPM is 598205.4, so a difference of up to
            // one is rounding.
            EXPECT_NEAR(static_cast<double>(read[i].us), us, 1.0) << i;
        }
    }
}
