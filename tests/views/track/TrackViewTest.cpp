// The track view on a song read from a MIDI file another program wrote: the grid's texts, the
// column layout and view state across closing and reopening, the header's mouse work, the
// vertical zoom, and repainting only what a hint names.
#include "TrackViewFixture.h"
#include "support/TestPaths.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "platform/ui/InterfaceFont.h"
#include "resources/CommandIds.h"
#include "settings/RegKey.h"
#include "platform/sys/File.h"
#include "editing/TrkEvtSelection.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/ZoomFader.h"
#include "ui/ZoomedFader.h"
#include "views/track/TrackCellText.h"
#include "views/track/TrackPropsHeaderView.h"
#include "views/track/TrackView.h"

#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>

#include <map>
#include <sstream>

namespace {

int32_t Le32(const uint8_t* p)
{
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24));
}

// What mido reads from a file: per track number, its name, channel, program and event count.
struct RefTrack {
    std::string name;
    int channel = -1;
    int patch = -1;
    int events = 0;
};

std::map<int, RefTrack> ReadReference(const std::string& path)
{
    std::map<int, RefTrack> tracks;
    std::istringstream expect(TrackViewFixture::Run("/usr/bin/python3 " + hd::test::SourcePath("tests/data/smf/mido_reference.py") + " expect " + path));
    std::string line;
    int current = -1;
    while (std::getline(expect, line)) {
        int n, channel, patch;
        if (std::sscanf(line.c_str(), "track %d channel %d patch %d", &n, &channel, &patch) == 3) {
            current = n;
            tracks[n].channel = channel;
            tracks[n].patch = patch;
        } else if (current >= 0 && line.rfind("  ", 0) == 0) {
            ++tracks[current].events;
        }
    }
    std::istringstream names(TrackViewFixture::Run(
        "/usr/bin/python3 -c \"import mido,sys\nm=mido.MidiFile(sys.argv[1])\nfor i,t in enumerate(m.tracks[1:]):\n"
        " print(i, next((x.name for x in t if x.type=='track_name'),''))\" " + path));
    while (std::getline(names, line)) {
        const size_t space = line.find(' ');
        if (space != std::string::npos)
            tracks[std::stoi(line.substr(0, space))].name = line.substr(space + 1);
    }
    return tracks;
}

// Collects the regions painted in a widget.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* w) { w->installEventFilter(this); }
    QRegion painted;
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++count;
        }
        return false;
    }
};

QRect ToQRect(const CRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

TEST_F(TrackViewFixture, RowsShowEachTracksNameChannelPatchAndSizeAsTheSongHoldsThem)
{
    if (!MakeReferenceFiles())
        GTEST_SKIP() << "python3-mido is not available";
    const std::string path = home.File("f1_parts.mid");
    const std::map<int, RefTrack> ref = ReadReference(path);
    ASSERT_EQ(ref.size(), 3u);
    CTrackViewFrame* frame = OpenFrame(path);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("f1_parts.mid - Track"));
    CSeq* song = doc->GetSong();
    // The default instrument names the General MIDI programs 0, 10 and 20 of the file.
    const std::map<int, std::string> programs = {{0, "Acoustic Grand Piano"}, {10, "Music Box"}, {20, "Reed Organ"}};
    for (const auto& [number, r] : ref) {
        CTrack* track = song->GetTrack(number);
        ASSERT_NE(track, nullptr) << number;
        EXPECT_EQ(FormatTrackCellText(ColName, track), r.name) << number;
        EXPECT_EQ(FormatTrackCellText(ColChannel, track), std::to_string(r.channel + 1)) << number;
        EXPECT_EQ(FormatTrackCellText(ColPatch, track), programs.at(r.patch)) << number;
        EXPECT_EQ(FormatTrackCellText(ColSize, track), std::to_string(r.events)) << number;
    }
    // Number 4 has no track: its cells hold nothing but its number.
    EXPECT_EQ(song->GetTrack(4), nullptr);
    // All sixteen columns showing, as a double-click on the column bar gives them.
    frame->OnSplitterDblClk(CSplitterWnd::hSplitterBar1);
    QApplication::processEvents();
    Grab(frame, "trackview-f1_parts.png");
    // The gutter controls, four times their size.
    CSplitterWndEx* splitter = frame->GetSplitter();
    const QRect corner(splitter->width() - 160, splitter->height() - 170, 160, 170);
    const QDir dir(QString::fromStdString(hd::test::BuildPath() + "/test-output/views"));
    EXPECT_TRUE(splitter->grab(corner).scaled(corner.size() * 4).save(dir.filePath("trackview-gutters.png")));
}

TEST_F(TrackViewFixture, MovedAndResizedColumnsAndTheViewStateComeBackAfterReopening)
{
    if (!MakeReferenceFiles())
        GTEST_SKIP() << "python3-mido is not available";
    const std::string path = home.File("f1_parts.mid");
    {
        CTrackViewFrame* frame = OpenFrame(path);
        ASSERT_NE(frame, nullptr);
        CTrackPropsHeaderView* header = frame->GetHeader();
        CTrackView* grid = frame->GetTrackView();
        const int W = CTrackView::CharWidth();
        const int y = header->height() / 2;
        // Patch (position 12) dragged by its title to the far left lands at position 1.
        const int patchMid = (grid->Columns[12].Left + 6) * W;
        QTest::mousePress(header, Qt::LeftButton, {}, QPoint(patchMid, y));
        QTest::mouseMove(header, QPoint(W, y));
        QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(W, y));
        ASSERT_EQ(grid->Columns[1].Kind, ColPatch);
        ASSERT_EQ(grid->Columns[2].Kind, ColName);
        // Name's right edge dragged to 40 characters.
        const int edge = (grid->Columns[2].Left + grid->Columns[2].Width + 1) * W;
        QTest::mousePress(header, Qt::LeftButton, {}, QPoint(edge, y));
        QTest::mouseMove(header, QPoint(40 * W, y));
        QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(40 * W, y));
        EXPECT_EQ(grid->Columns[2].Width, 40 - grid->Columns[2].Left);
        frame->OnZoomInVertical(false);
        frame->OnZoomInVertical(false);
        frame->GetHorizontalZoomControl()->SetPos(250, 1);
        ASSERT_TRUE(frame->IsSnapEnabled());
        QTest::mouseClick(frame->GetButton(ID_SNAP_TO_GRID), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(frame->IsSnapEnabled());
        // The grid 50 characters wide.
        frame->GetSplitter()->SetColumnInfo(0, 50 * W, 2 * W);
        frame->GetSplitter()->RecalcLayout();
        ASSERT_TRUE(app->CloseDocument(doc));  // the grid stores its layout, the frame its state
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The stored layout, read as bytes: Patch then Name (width 23, left 17), lefts recomputed.
    uint8_t bytes[256];
    ASSERT_EQ(CRegKey("Track View").GetBinary("Column Layout 7.00.01", bytes, 256), 256u);
    EXPECT_EQ(Le32(bytes + 16), ColPatch);
    EXPECT_EQ(Le32(bytes + 32), ColName);
    EXPECT_EQ(Le32(bytes + 32 + 8), 23);
    EXPECT_EQ(Le32(bytes + 32 + 12), 17);
    EXPECT_EQ(Le32(bytes + 48 + 12), 17 + 24);
    // The 68-byte state under "View Data", named by the view's identifier: placement, grid width
    // 50, horizontal zoom 250, vertical zoom 4, snapping off (grid length 1).
    const char* name = "{8EA627E0-304B-11D2-AF6A-00104BC9200C}";
    ASSERT_EQ(CRegKey("View Data").GetBinarySize(name), 68u);
    uint8_t state[68];
    ASSERT_EQ(CRegKey("View Data").GetBinary(name, state, 68), 68u);
    EXPECT_EQ(Le32(state), 44);
    EXPECT_EQ(Le32(state + 44), 50);
    EXPECT_EQ(Le32(state + 48), 250);
    EXPECT_EQ(Le32(state + 52), 4);
    EXPECT_EQ(Le32(state + 56), 0);
    EXPECT_EQ(Le32(state + 64), 1);

    CTrackViewFrame* again = OpenFrame(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetTrackView()->Columns[1].Kind, ColPatch);
    EXPECT_EQ(again->GetTrackView()->Columns[2].Width, 23);
    EXPECT_EQ(again->GetTrackView()->Columns[3].Left, 41);
    QApplication::processEvents();
    EXPECT_EQ(again->GetVerticalZoom(), 4);
    EXPECT_EQ(again->GetHorizontalZoom(), 250);
    EXPECT_FALSE(again->IsSnapEnabled());
    EXPECT_EQ(again->GetTrackView()->GetVerticalZoom(), 4);
    EXPECT_EQ(again->GetRememberedGridWidth(), 50 * CTrackView::CharWidth());
    std::vector<uint8_t> back = again->SaveState();
    EXPECT_TRUE(std::equal(back.begin() + 44, back.end(), state + 44));
    Grab(again, "trackview-reopened.png");
}

TEST_F(TrackViewFixture, OldRecordLoadsWithMoveToAndAWholeNoteGridAndDamagedValuesAreClamped)
{
    CTrackViewFrame* frame = OpenFrame(std::string());
    ASSERT_NE(frame, nullptr);
    const int timebase = doc->GetSong()->GetTimebase();
    TrackViewState s;
    s.SetShowCmd(TrackViewState::SW_SHOWMAXIMIZED);
    s.gridChars = 30;
    s.horzZoom = 20;
    s.verticalZoom = 3;
    std::vector<uint8_t> old = EncodeTrackViewState(s);
    old.resize(60);
    // As a window layout hands it over: the older identifier and 60 bytes.
    CMemFile oldFile(old);
    ASSERT_TRUE(frame->LoadState(oldFile, CTrackViewFactory::kOldGuid, 60, true));
    EXPECT_EQ(frame->GetSnapMoveMode(), 1);
    EXPECT_EQ(frame->GetSnapGridLength(), 4 * timebase);
    EXPECT_TRUE(frame->IsSnapEnabled());
    EXPECT_EQ(frame->GetVerticalZoom(), 3);
    EXPECT_EQ(frame->GetRememberedGridWidth(), 30 * CTrackView::CharWidth());
    // A 60-byte record under the new identifier, a record of another kind, a short file: refused.
    CMemFile again(old);
    EXPECT_FALSE(frame->LoadState(again, CTrackViewFactory::kGuid, 60, true));
    const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    CMemFile otherFile(EncodeTrackViewState(s));
    EXPECT_FALSE(frame->LoadState(otherFile, other, 68, true));
    CMemFile shortFile(std::vector<uint8_t>(old.begin(), old.begin() + 40));
    EXPECT_FALSE(frame->LoadState(shortFile, CTrackViewFactory::kOldGuid, 60, true));
    EXPECT_EQ(frame->GetVerticalZoom(), 3);

    struct Case {
        int32_t gridLength;
        bool snap;
    };
    for (const Case& c : {Case{1, false}, Case{-1, true}, Case{480, true}, Case{0, false}}) {
        s.gridLength = c.gridLength;
        const auto b = EncodeTrackViewState(s);
        ASSERT_TRUE(frame->LoadState(b.data(), b.size(), false));
        EXPECT_EQ(frame->IsSnapEnabled(), c.snap) << c.gridLength;
    }
    // Values no pane can show are brought into range instead of taken as they stand.
    s.verticalZoom = 1000;
    s.horzZoom = -5;
    s.gridChars = -7;
    const auto bad = EncodeTrackViewState(s);
    ASSERT_TRUE(frame->LoadState(bad.data(), bad.size(), false));
    EXPECT_EQ(frame->GetVerticalZoom(), 32);
    EXPECT_EQ(frame->GetHorizontalZoom(), 1);
    EXPECT_EQ(frame->GetRememberedGridWidth(), 2 * CTrackView::CharWidth());
}

TEST_F(TrackViewFixture, VerticalZoomStopsAtItsBoundsAndItsHistoryUndoesInReverse)
{
    CTrackViewFrame* frame = OpenFrame(std::string());
    ASSERT_NE(frame, nullptr);
    CTrackView* grid = frame->GetTrackView();
    EXPECT_EQ(frame->GetVerticalZoom(), 2);
    frame->OnZoomInVertical(true);
    EXPECT_EQ(frame->GetVerticalZoom(), 32);
    EXPECT_FALSE(frame->GetButton(ID_ZOOM_IN_V)->isEnabled());
    CCmdUI in(ID_ZOOM_IN_V), out(ID_ZOOM_OUT_V);
    ASSERT_TRUE(frame->OnCmdMsg(in.GetId(), &in));
    ASSERT_TRUE(frame->OnCmdMsg(out.GetId(), &out));
    EXPECT_FALSE(in.IsEnabled());
    EXPECT_TRUE(out.IsEnabled());
    const size_t steps = frame->GetVerticalZoomHistory().size();
    frame->OnZoomInVertical(false);
    EXPECT_EQ(frame->GetVerticalZoomHistory().size(), steps);  // nothing happened
    frame->OnZoomOutVertical(true);
    EXPECT_EQ(frame->GetVerticalZoom(), 1);
    EXPECT_FALSE(frame->GetButton(ID_ZOOM_OUT_V)->isEnabled());
    frame->OnZoomOutVertical(false);
    EXPECT_EQ(frame->GetVerticalZoom(), 1);
    QApplication::processEvents();  // the controls' posted notifications find nothing to change

    // Control values out of range or equal to the factor change nothing.
    const size_t before = frame->GetVerticalZoomHistory().size();
    for (float v : {0.0f, 33.0f, 1.0f}) {
        frame->GetVerticalZoomControl()->SetPos(v, 0);
        frame->OnVerticalZoomControl();
        EXPECT_EQ(frame->GetVerticalZoom(), 1) << v;
    }
    EXPECT_EQ(frame->GetVerticalZoomHistory().size(), before);

    // Three steps, three pops in reverse, a fourth does nothing.
    while (frame->PopVerticalZoom()) {
    }
    grid->FirstRow = 7;
    frame->SetVerticalZoom(3);
    grid->FirstRow = 9;
    frame->SetVerticalZoom(5);
    grid->FirstRow = 11;
    frame->SetVerticalZoom(6);
    const std::pair<int, int> expected[] = {{5, 11}, {3, 9}, {2, 7}};
    for (const auto& [factor, first] : expected) {
        ASSERT_TRUE(frame->PopVerticalZoom());
        EXPECT_EQ(frame->GetVerticalZoom(), factor);
        EXPECT_EQ(grid->FirstRow, first);
    }
    EXPECT_FALSE(frame->PopVerticalZoom());

    // The current track 3 with many rows showing: the first row is 0, never negative.
    doc->SetCurrentTrack(3);
    frame->SetVerticalZoom(1);
    EXPECT_GE(grid->height() / CTrackView::LineHeight(), 20);
    EXPECT_EQ(grid->FirstRow, 0);

    // Zooming to rows 10..14 fits them to the grid's height and makes 10 the first and current row;
    // rows given the wrong way round still give a factor of at least 1.
    frame->ZoomToRows(10, 14, true);
    EXPECT_EQ(grid->FirstRow, 10);
    EXPECT_EQ(doc->GetCurrentTrack(), 10);
    EXPECT_EQ(frame->GetVerticalZoom(), std::min(32, grid->height() / 5 / CTrackView::LineHeight()));
    frame->ZoomToRows(40, 2, true);
    EXPECT_EQ(frame->GetVerticalZoom(), 1);
    EXPECT_EQ(grid->FirstRow, 40);
}

// A command of the active song window reaches its frame through the application's router, as a
// menu or a bound key sends it.
TEST_F(TrackViewFixture, TheRouterReachesTheActiveWindowsFrame)
{
    CTrackViewFrame* frame = OpenFrame(std::string());
    ASSERT_NE(frame, nullptr);
    frame->SetVerticalZoom(2);
    frame->GetTrackView()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(app->RunCommand(ID_ZOOM_IN_V));
    EXPECT_GT(frame->GetVerticalZoom(), 2);
    frame->SetVerticalZoom(1);
    EXPECT_FALSE(app->RunCommand(ID_ZOOM_OUT_V)); // at its bound: disabled
}

TEST_F(TrackViewFixture, HintsRepaintOnlyTheCellsAndRowsTheyName)
{
    CTrackViewFrame* frame = OpenFrame(std::string());
    ASSERT_NE(frame, nullptr);
    CTrackView* grid = frame->GetTrackView();
    QApplication::processEvents();
    PaintSpy spy(grid);
    doc->NotifyViews(nullptr, 9, 2);
    QApplication::processEvents();
    const QRegion mixer = QRegion(ToQRect(grid->GetCellRect(ColVolume, 2))) + ToQRect(grid->GetCellRect(ColPan, 2));
    EXPECT_EQ(spy.painted.intersected(grid->rect()), mixer.intersected(grid->rect()));

    spy.painted = QRegion();
    doc->NotifyViews(nullptr, 5, 1);
    QApplication::processEvents();
    for (int kind : {ColMute, ColSolo, ColRecord})
        EXPECT_TRUE(spy.painted.contains(ToQRect(grid->GetCellRect(kind, 1)).intersected(grid->rect())));
    EXPECT_FALSE(spy.painted.intersects(ToQRect(grid->GetCellRect(ColName, 1))));

    // A new current track repaints its row and the old one's, nothing between.
    spy.painted = QRegion();
    doc->SetCurrentTrack(6);
    doc->NotifyViews(nullptr, 20, (6 << 16) | 0);
    QApplication::processEvents();
    const int R = grid->RowHeight();
    EXPECT_TRUE(spy.painted.contains(QPoint(5, 6 * R + R / 2)));
    EXPECT_TRUE(spy.painted.contains(QPoint(5, R / 2)));
    EXPECT_FALSE(spy.painted.contains(QPoint(5, 3 * R + R / 2)));
    // The selection repaints only the number column.
    spy.painted = QRegion();
    doc->NotifyViews(nullptr, 11, 0);
    QApplication::processEvents();
    EXPECT_EQ(spy.painted.boundingRect().right(), (grid->Columns[0].Width + 1) * CTrackView::CharWidth() - 1);
}

TEST_F(TrackViewFixture, ScrollingMovesByWholeColumnsAndTracks)
{
    CTrackViewFrame* frame = OpenFrame(std::string());
    ASSERT_NE(frame, nullptr);
    CTrackView* grid = frame->GetTrackView();
    const int V = grid->height() / grid->RowHeight();
    struct Step {
        unsigned code;
        int pos;
        int column, row;
    };
    const unsigned none = 0xFF;
    const Step steps[] = {
        {none | (SB_LINEDOWN << 8), 0, 0, 1},
        {none | (SB_PAGEDOWN << 8), 0, 0, 1 + V},
        {none | (SB_PAGEUP << 8), 0, 0, 1},
        {none | (SB_PAGEUP << 8), 0, 0, 0},
        {none | (SB_LINEUP << 8), 0, 0, 0},
        {none | (7u << 8), 0, 0, 256 - V},
        {none | (SB_LINEDOWN << 8), 0, 0, 256 - V},
        {(none << 8) | SB_THUMBTRACK, 15, 15, 256 - V},
        {(none << 8) | SB_LINEDOWN, 0, 15, 256 - V},
        {(none << 8) | SB_THUMBTRACK, 15, 15, 256 - V},
        {(none << 8) | SB_LINEUP, 0, 14, 256 - V},
        {(none << 8) | 6u, 0, 0, 256 - V},
    };
    for (const Step& s : steps) {
        grid->OnScroll(s.code, s.pos, true);
        EXPECT_EQ(grid->FirstColumn, s.column) << std::hex << s.code;
        EXPECT_EQ(grid->FirstRow, s.row) << std::hex << s.code;
    }
    // Scrolled to the bottom, the face colour fills the pane below row 255.
    grid->OnScroll(none | (7u << 8), 0, true);
    const QImage shot = grid->grab().toImage();
    EXPECT_EQ(FromQColor(shot.pixelColor(shot.width() / 2, shot.height() - 2)), GetSysColor(COLOR_BTNFACE));
}

TEST_F(TrackViewFixture, HeaderSelectsAllThenNoneAndGuardsItsColumns)
{
    CTrackViewFrame* frame = OpenFrame(std::string());
    ASSERT_NE(frame, nullptr);
    CTrackPropsHeaderView* header = frame->GetHeader();
    CTrackView* grid = frame->GetTrackView();
    std::vector<int> posted;
    header->SetCommandSink([&posted](int id) { posted.push_back(id); });
    const int W = CTrackView::CharWidth();
    const int y = header->height() / 2;
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(W, y));
    EXPECT_EQ(posted, (std::vector<int>{ID_SELECT_ALL, ID_SELECT_NONE, ID_SELECT_ALL}));

    // No edge of the toggle columns and of the number column can be taken.
    for (int i : {2, 3, 4})
        EXPECT_EQ(header->HitColumnEdge((grid->Columns[i].Left + grid->Columns[i].Width + 1) * W), -1) << i;
    EXPECT_EQ(header->HitColumnEdge((grid->Columns[1].Left + grid->Columns[1].Width + 1) * W), 1);
    const TrackColumns before = grid->Columns;
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(W, y));  // number title: select, not move

    // A resize released left of the column's own start gives it width 2.
    const int nameEdge = (before[1].Left + before[1].Width + 1) * W;
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(nameEdge, y));
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(1, y));
    EXPECT_EQ(grid->Columns[1].Width, 2);
    grid->Columns = before;

    // Dragged beyond the last column, a title lands at position 15; over its own place, nowhere.
    const int keyMid = (before[6].Left + 2) * W;
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(keyMid, y));
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(keyMid + 1, y));
    EXPECT_EQ(grid->Columns[6].Kind, ColKeyPlus);
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(keyMid, y));
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(200 * W, y));
    EXPECT_EQ(grid->Columns[15].Kind, ColKeyPlus);
    EXPECT_EQ(grid->Columns[6].Kind, ColVelPlus);
    // The moved title ends the row: its start is the row's width less its own (the widths follow
    // the header's font, so the figure is the layout's, not a constant).
    EXPECT_EQ(grid->Columns[15].Left, FullColumnsWidth(before) - before[6].Width - 1);
    EXPECT_EQ(FullColumnsWidth(grid->Columns), FullColumnsWidth(before));
    grid->Columns = before;

    // Esc during a move or a resize leaves the layout as it was.
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(keyMid, y));
    QTest::mouseMove(header, QPoint(W * 2, y));
    header->CancelMode();
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(W * 2, y));
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(nameEdge, y));
    QTest::keyClick(header, Qt::Key_Escape);
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(nameEdge + 10 * W, y));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(grid->Columns[i].Kind, before[i].Kind) << i;
        EXPECT_EQ(grid->Columns[i].Width, before[i].Width) << i;
    }
    Grab(header, "trackview-header.png");
}

TEST_F(TrackViewFixture, GutterControlsHideInAShortWindowAndFollowTheirOrderInALongOne)
{
    CTrackViewFrame* frame = OpenFrame(std::string());
    ASSERT_NE(frame, nullptr);
    QWidget* lasso = frame->GetButton(ID_LASSO);
    QWidget* out = frame->GetButton(ID_ZOOM_OUT_V);
    QWidget* control = frame->GetVerticalZoomControl();
    QWidget* in = frame->GetButton(ID_ZOOM_IN_V);
    EXPECT_TRUE(lasso->isVisible());
    EXPECT_LT(lasso->y(), out->y());
    EXPECT_LT(out->y(), control->y());
    EXPECT_LT(control->y(), in->y());
    EXPECT_EQ(in->geometry().bottom() + 1, frame->GetSplitter()->GetVScrollBar(1)->geometry().bottom() + 1 +
                                                   3 * lasso->width() + control->height());
    frame->resize(1000, 120);
    QApplication::processEvents();
    frame->GetSplitter()->RecalcLayout();
    for (QWidget* w : {lasso, out, control, in})
        EXPECT_FALSE(w->isVisible());

    // A double-click on the column bar widens the grid to all columns, a second one returns it.
    frame->resize(1200, 600);
    QApplication::processEvents();
    const int full = FullColumnsWidth(frame->GetTrackView()->Columns) * CTrackView::CharWidth();
    const int start = frame->GetSplitter()->GetColumnSize(0);
    frame->OnSplitterDblClk(CSplitterWnd::hSplitterBar1);
    EXPECT_EQ(frame->GetSplitter()->GetColumnSize(0), full);
    frame->OnSplitterDblClk(CSplitterWnd::hSplitterBar1);
    EXPECT_EQ(frame->GetSplitter()->GetColumnSize(0), start);
}

TEST_F(TrackViewFixture, CurrentEmptyRowShowsARedOmniSourceUntilATrackIsArmed)
{
    CTrackViewFrame* frame = OpenFrame(std::string());
    ASSERT_NE(frame, nullptr);
    CTrackView* grid = frame->GetTrackView();
    CSeq* song = doc->GetSong();
    ASSERT_EQ(song->GetTrack(200), nullptr);
    doc->SetCurrentTrack(200);
    grid->OnScroll(0xFF | (SB_THUMBTRACK << 8), 195, true);
    auto redIn = [&](const CRect& cell) {
        const QImage shot = grid->grab().toImage();
        for (int y = cell.top + 1; y < cell.bottom - 1; ++y)
            for (int x = cell.left + 1; x < cell.right - 1; ++x)
                if (const QColor c = shot.pixelColor(x, y); c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    return true;
        return false;
    };
    EXPECT_TRUE(redIn(grid->GetCellRect(ColSource, 200)));
    EXPECT_FALSE(redIn(grid->GetCellRect(ColSource, 201)));
    CTrack* armed = song->GetTrack(0) ? song->GetTrack(0) : CTrack::Create(song, 0);
    ASSERT_NE(armed, nullptr);
    armed->SetRecordArmed(true);
    if (!armed->IsRecordArmed())
        GTEST_SKIP() << "a track cannot be armed without an input here";
    grid->update();
    EXPECT_FALSE(redIn(grid->GetCellRect(ColSource, 200)));
}

TEST_F(TrackViewFixture, SelectedNumberCellTakesTheSelectionColoursAndOnlyThatColumnRepaints)
{
    if (!MakeReferenceFiles())
        GTEST_SKIP() << "python3-mido is not available";
    CTrackViewFrame* frame = OpenFrame(home.File("f1_parts.mid"));
    ASSERT_NE(frame, nullptr);
    CTrackView* grid = frame->GetTrackView();
    QApplication::processEvents();
    const CRect cell = grid->GetCellRect(ColNumber, 2);
    const QPoint inside(cell.left + 3, cell.top + 3);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_NE(FromQColor(grid->grab().toImage().pixelColor(inside)), highlight);
    PaintSpy spy(grid);
    doc->GetSelection()->SelectTrack(2, true);
    doc->NotifyViews(nullptr, 11, 0);
    QApplication::processEvents();
    EXPECT_LE(spy.painted.boundingRect().right(), cell.right);
    EXPECT_EQ(FromQColor(grid->grab().toImage().pixelColor(inside)), highlight);
}

TEST_F(TrackViewFixture, TheFirstColumnLayoutShowsEveryHeaderWhole)
{
    CTrackViewFrame* frame = OpenFrame(std::string());
    ASSERT_NE(frame, nullptr);
    const CTrackView* grid = frame->GetTrackView();
    const QFontMetrics header(CInterfaceFont::Normal());
    const int W = CTrackView::CharWidth();
    for (const TrackColumn& c : grid->Columns) {
        const char* title = GetResString(GetResourceModule(), c.TitleId);
        const QString text = QString::fromUtf8(title ? title : "");
        EXPECT_LE(header.horizontalAdvance(text) + 2, (c.Width + 1) * W) << text.toStdString();
    }
    for (size_t i = 1; i < grid->Columns.size(); ++i)
        EXPECT_EQ(grid->Columns[i].Left, grid->Columns[i - 1].Left + grid->Columns[i - 1].Width + 1);
    Grab(frame->GetHeader(), "trackview-header.png");
}

TEST_F(TrackViewFixture, TheFirstColumnLayoutShowsASourceWholeBesideItsIcon)
{
    // An audio track with its input, and the current audio track with none, which MIDI recorded
    // with nothing armed goes to (the red "MIDI Omni").
    CTrackViewFrame* frame = OpenFrame(std::string());
    ASSERT_NE(frame, nullptr);
    CTrackView* grid = frame->GetTrackView();
    CSeq* song = doc->GetSong();
    OfferAudioInputs(16);
    CTrack* input = CTrack::Create(song, 0);
    CTrack* current = CTrack::Create(song, 1);
    ASSERT_TRUE(input && current);
    input->SetName("Voice");
    input->SetPort(-1);
    input->SetAudioInput(15);
    current->SetName("Guitar");
    current->SetPort(-1);
    doc->SetCurrentTrack(1);
    doc->NotifyViews(nullptr, 5, -1);
    QApplication::processEvents();
    const int W = CTrackView::CharWidth();
    const int column = FindColumnIndex(grid->Columns, ColSource);
    const int room = grid->Columns[column].Width * W - (CTrackView::PortIcon(true).width() + 2);
    for (int32_t in : {0, 15}) {
        const std::string text = FormatSourceText(SourceAudio, in, doc->Transport());
        EXPECT_LE(QFontMetrics(CInterfaceFont::Normal()).horizontalAdvance(QString::fromStdString(text)), room) << text;
    }
    EXPECT_LE(QFontMetrics(CInterfaceFont::Normal()).horizontalAdvance(QStringLiteral("MIDI Omni")), room);
    Grab(grid, "trackview-sources.png");
}
