// The time ruler on a song: measure labels where the zoom puts them (on a MIDI file from outside,
// through the real loader), the picture with markers, loop and punch, painting only what changed,
// and the mouse: Now, time ranges, loop, punch and marker drags, region clicks.
#include "SongDocFixture.h"
#include "ViewsTestApp.h"

#include "document/DocFile.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/MessageBox.h"
#include "resources/CommandIds.h"
#include "song/MarkerList.h"
#include "ui/SplitterWndEx.h"
#include "ui/ZoomFader.h"
#include "ui/ZoomedFader.h"
#include "document/DocServices.h"
#include "views/timeline/TimePane.h"
#include "views/timeline/TimeRulerView.h"

#include <QImage>
#include <QPainter>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QTimer>
#include <QScrollBar>
#include <QTest>

#include <filesystem>
#include <memory>

namespace {

// Records the regions the ruler paints.
struct PaintRecorder : QObject {
    QRegion painted;
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++count;
        }
        return false;
    }
};

// The transport the ruler's document is handed: whether it runs, and the punch switch and range.
struct PunchTransport : IPlayTransport {
    bool running = false, punch = false;
    int32_t in = 0, out = 0;
    bool IsRunning() const override { return running; }
    bool IsAutoPunch() const override { return punch; }
    int32_t GetPunchIn() const override { return in; }
    int32_t GetPunchOut() const override { return out; }
    void SetPunch(int32_t i, int32_t o) override
    {
        in = i;
        out = o;
    }
    void SetStoredPunch(bool on, int32_t i, int32_t o)
    {
        punch = on;
        SetPunch(i, o);
    }
};

class TimeRulerViewTest : public SongDocFixture {
protected:
    void SetUp() override
    {
        EnsureViewsTestApp();
        SongDocFixture::SetUp();
        doc->SetServices(services);
        H = CTimeRulerView::RowHeight();
    }
    void TearDown() override
    {
        ruler.reset();
        SongDocFixture::TearDown();
    }
    PunchTransport transport;
    CDocServices services{transport};
    // A ruler 800 pixels wide at zoom 10 (12 ticks a pixel), left time 0, snapping to quarters.
    void MakeRuler(bool show = false)
    {
        ruler = std::make_unique<CTimeRulerView>();
        ruler->resize(800, 2 * H);
        if (show) {
            ruler->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(ruler.get()));
        }
        ruler->OnInitialUpdate(doc.get());
        ruler->RestoreZoom(10, 0);
        ruler->GetSnapGrid().SetGrid(120);
        QCoreApplication::processEvents();
    }
    void AddMarker(int32_t t, const char* name)
    {
        ASSERT_TRUE(song->GetMarkers()->Insert(CMarker(t, false, name)));
    }
    void SetLoop(int32_t start, int32_t end)
    {
        CSeq::Loop loop = song->GetLoop();
        loop.stopAtEnd = loop.loopContinuously = 1;
        loop.start = start;
        loop.end = end;
        song->SetLoop(loop);
    }
    QPoint MarkerRow(int x) const { return QPoint(x, H / 2); }
    QPoint TimeRow(int x) const { return QPoint(x, H + H / 2); }

    int H = 0;
    std::unique_ptr<CTimeRulerView> ruler;
};

TEST_F(TimeRulerViewTest, MeasureLabelsSitAtTheirStartTimesOfARealFile)
{
    const std::string path = "/usr/share/planetblupi/music/music004.mid";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    ASSERT_TRUE(OnOpenDocument(*doc, path));
    song = doc->GetSong();
    ASSERT_EQ(song->GetTimebase(), 192);  // the file's own division; 4/4 throughout
    MakeRuler();
    ASSERT_EQ(ruler->GetTickUnit(), 192);

    const COLORREF hilite = GetSysColor(COLOR_BTNHIGHLIGHT);
    for (int zoom : {10, 3, 1, 40, 400}) {
        ruler->RestoreZoom(zoom, 0);
        const auto labels = ruler->LayoutMeasureLabels(ruler->PixelsToTicks(800));
        ASSERT_FALSE(labels.empty()) << zoom;
        const QImage picture = ruler->grab().toImage();
        int expectedMeasure = 1;
        for (const auto& label : labels) {
            EXPECT_EQ(label.measure, expectedMeasure) << "zoom " << zoom;
            EXPECT_EQ(label.start, (label.measure - 1) * 4 * 192) << "zoom " << zoom;
            EXPECT_EQ(label.x, static_cast<int>(int64_t(label.start) * zoom / 192)) << "zoom " << zoom;
            // The label's raised box starts there.
            if (label.x + 2 < 800)
                EXPECT_EQ(FromQColor(picture.pixelColor(label.x + 2, H)), hilite)
                    << "zoom " << zoom << " measure " << label.measure;
            expectedMeasure += label.step;
        }
        // Labels step so that "0000" fits in each box, and they reach the right edge.
        const int digits = QFontMetrics(CInterfaceFont::Normal()).horizontalAdvance("0000");
        EXPECT_GE(labels.front().right - labels.front().x, digits) << zoom;
        EXPECT_GE(labels.back().right, 800) << zoom;
    }
    // Scrolled: the first label is the labelled measure holding the left time.
    ruler->RestoreZoom(10, 100 * 768 + 5);
    const auto labels = ruler->LayoutMeasureLabels(ruler->GetLeftTime() + ruler->PixelsToTicks(800));
    ASSERT_FALSE(labels.empty());
    const int step = labels.front().step;
    EXPECT_EQ(labels.front().measure, step * (100 / step) + 1);
    EXPECT_EQ(labels.front().x, static_cast<int>((int64_t(labels.front().start) - (100 * 768 + 5)) * 10 / 192));
}

TEST_F(TimeRulerViewTest, PictureWithMarkersLoopPunchRangeAndNow)
{
    SetMeter(5, 3);
    AddMarker(0, "Intro");
    AddMarker(1920, "Verse");
    AddMarker(4320, "Bridge");
    SetLoop(960, 2880);
    transport.SetStoredPunch(true, 2400, 3600);
    song->SetNow(3000);
    doc->GetSelection()->SelectTimeRange(1440, 2159);
    MakeRuler();
    ruler->resize(600, 2 * H);
    ruler->OnUpdate(nullptr, 12, 3000);
    const QImage picture = ruler->grab().toImage();
    ASSERT_TRUE(picture.save(ViewsOutputPath("ruler.png")));
    ASSERT_TRUE(picture.scaled(picture.size() * 3).save(ViewsOutputPath("ruler-x3.png")));

    // The marker flag, the loop start and the punch-in are drawn where their times are.
    auto at = [&](int x, int y) { return FromQColor(picture.pixelColor(x, y)); };
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_NE(at(1920 / 12 + 1, H / 2), face) << "Verse's flag";
    EXPECT_NE(at(960 / 12 + 1, H / 2), face) << "loop start";
    EXPECT_NE(at(2400 / 12, H / 3), face) << "punch in";
    EXPECT_NE(at(1800 / 12, H + H / 2), face) << "the selected range is inverted";
    EXPECT_EQ(at(2600 / 12, H / 2), face) << "nothing between";

    // Painting any strip gives the pixels of the whole picture there, so a Now move or a band
    // that repaints a column leaves no trace.
    QImage strips(picture.size(), picture.format());
    strips.fill(Qt::magenta);
    for (int x = 0; x < picture.width(); x += 3)
        ruler->render(&strips, QPoint(x, 0), QRegion(x, 0, 3, picture.height()));
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            ASSERT_EQ(strips.pixel(x, y), picture.pixel(x, y)) << x << "," << y;
}

TEST_F(TimeRulerViewTest, ANowMoveRepaintsTwoLinesNotTheRuler)
{
    MakeRuler(true);
    PaintRecorder rec;
    ruler->installEventFilter(&rec);
    ruler->OnUpdate(nullptr, 12, 1200);
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.painted, QRegion(0, 0, 1, 2 * H) + QRegion(100, 0, 1, 2 * H));

    // Another time on the same pixel paints nothing.
    rec.painted = QRegion();
    rec.count = 0;
    ruler->OnUpdate(nullptr, 12, 1205);
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.count, 0);
    EXPECT_EQ(ruler->GetShownNow(), 1205);

    // A selection change repaints only the part of the time row that changed.
    rec.painted = QRegion();
    SSelectionSummaries change;
    change.previous.from = 1200;
    change.previous.thru = 2400;
    change.current.from = 1200;
    change.current.thru = 3600;
    ruler->OnUpdate(nullptr, 11, reinterpret_cast<intptr_t>(&change));
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.painted, QRegion(200, H, 100, H));

    // Out of view the column scrolls to put Now near the middle, and all is painted again.
    rec.painted = QRegion();
    ruler->OnUpdate(nullptr, 12, 48000);
    QCoreApplication::processEvents();
    EXPECT_EQ(ruler->GetLeftTime(), (48000 - 4800) / 120 * 120);
    EXPECT_EQ(rec.painted, QRegion(ruler->rect()));
    ruler->removeEventFilter(&rec);
}

TEST_F(TimeRulerViewTest, AClickMovesNowAndADragSelectsTheSameRangeEitherWay)
{
    MakeRuler(true);
    // A click at 300 ticks moves Now to the nearer quarter.
    DragLeft(ruler.get(), {TimeRow(25)});
    EXPECT_EQ(song->GetNow(), 360);
    EXPECT_EQ(ruler->GetDragMode(), CTimeRulerView::dragNone);

    const struct {
        int a, b;
    } drags[] = {{100, 300}, {300, 100}};
    for (auto d : drags) {
        doc->GetSelection()->SelectTimeRange(0, 0);
        DragLeft(ruler.get(), {TimeRow(d.a), TimeRow((d.a + d.b) / 2), TimeRow(d.b)});
        EXPECT_EQ(doc->GetSelection()->GetFrom(), 1200) << d.a << "->" << d.b;
        EXPECT_EQ(doc->GetSelection()->GetThru(), 3599) << d.a << "->" << d.b;
        EXPECT_EQ(song->GetNow(), 360) << "a drag leaves Now";
    }
    // Escape in the middle of a drag leaves the range and Now as they were.
    SendMouse(ruler.get(), QEvent::MouseButtonPress, TimeRow(400), Qt::LeftButton, Qt::LeftButton);
    SendMouse(ruler.get(), QEvent::MouseMove, TimeRow(500), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(ruler->GetDragMode(), CTimeRulerView::dragTimeRange);
    QKeyEvent escape(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(ruler.get(), &escape);
    EXPECT_EQ(ruler->GetDragMode(), CTimeRulerView::dragNone);
    SendMouse(ruler.get(), QEvent::MouseButtonRelease, TimeRow(500), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(doc->GetSelection()->GetFrom(), 1200);
    EXPECT_EQ(doc->GetSelection()->GetThru(), 3599);
    EXPECT_EQ(song->GetNow(), 360);

    // Past the right edge the ruler scrolls a quarter at a time and the band keeps its anchor's time.
    DragLeft(ruler.get(), {TimeRow(700), TimeRow(900)});
    EXPECT_EQ(ruler->GetLeftTime(), 120);
    EXPECT_EQ(doc->GetSelection()->GetFrom(), 8400);
    EXPECT_EQ(doc->GetSelection()->GetThru(), 120 + 900 * 12 - 1);
    ruler->RestoreZoom(10, 0);
    doc->GetSelection()->SelectTimeRange(1200, 3599);

    // Shift moves the nearer end of the range.
    DragLeft(ruler.get(), {TimeRow(330)}, Qt::ShiftModifier);
    EXPECT_EQ(doc->GetSelection()->GetFrom(), 1200);
    EXPECT_EQ(doc->GetSelection()->GetThru(), 3960);
    DragLeft(ruler.get(), {TimeRow(50)}, Qt::ShiftModifier);
    EXPECT_EQ(doc->GetSelection()->GetFrom(), 600);
}

TEST_F(TimeRulerViewTest, LoopAndPunchDrags)
{
    SetLoop(960, 1920);
    MakeRuler(true);
    // The loop end dropped at 3000 ends the loop one tick before.
    DragLeft(ruler.get(), {MarkerRow(160), MarkerRow(200), MarkerRow(250)});
    EXPECT_EQ(song->GetLoop().start, 960);
    EXPECT_EQ(song->GetLoop().end, 2999);
    // The start dragged beyond the end takes the end along.
    DragLeft(ruler.get(), {MarkerRow(81), MarkerRow(200), MarkerRow(400)});
    EXPECT_EQ(song->GetLoop().start, 4800);
    EXPECT_EQ(song->GetLoop().end, 4800);
    // Less than 3 pixels is no drag.
    DragLeft(ruler.get(), {MarkerRow(401), MarkerRow(403)});
    EXPECT_EQ(song->GetLoop().start, 4800);

    CSeq::Loop off = song->GetLoop();
    off.stopAtEnd = off.loopContinuously = 0;
    song->SetLoop(off);
    transport.SetStoredPunch(true, 480, 960);
    // The punch-out dropped at 2400 is 2400.
    DragLeft(ruler.get(), {MarkerRow(80), MarkerRow(150), MarkerRow(200)});
    EXPECT_EQ(transport.GetPunchIn(), 480);
    EXPECT_EQ(transport.GetPunchOut(), 2400);
    DragLeft(ruler.get(), {MarkerRow(40), MarkerRow(100), MarkerRow(300)});
    EXPECT_EQ(transport.GetPunchIn(), 3600);
    EXPECT_EQ(transport.GetPunchOut(), 3600);
}

TEST_F(TimeRulerViewTest, MarkerDragsMoveOrCopyAsOneUndoStep)
{
    AddMarker(480, "A");
    MakeRuler(true);
    CMarkerList* markers = song->GetMarkers();
    const int steps = doc->GetUndoHistory().GetCount();

    // Ctrl leaves the marker and adds a copy at the drop time.
    DragLeft(ruler.get(), {MarkerRow(41), MarkerRow(100), MarkerRow(200)}, Qt::ControlModifier);
    ASSERT_EQ(markers->GetCount(), 2);
    EXPECT_EQ(markers->GetTime(markers->GetEntry(0)), 480);
    EXPECT_EQ(markers->GetTime(markers->GetEntry(1)), 2400);
    EXPECT_STREQ(markers->GetEntry(1).GetName(), "A");
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps + 1);

    // Without Ctrl the marker moves.
    DragLeft(ruler.get(), {MarkerRow(41), MarkerRow(100), MarkerRow(120)});
    ASSERT_EQ(markers->GetCount(), 2);
    EXPECT_EQ(markers->GetTime(markers->GetEntry(0)), 1440);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps + 2);

    // Ctrl-click where there is none adds a new one at the snapped press; Cancel in the marker
    // dialog adds nothing.
    CTimeRulerView::SetMarkerDialog([](CSeq*, CMarker&, QWidget*) { return false; });
    DragLeft(ruler.get(), {MarkerRow(500)}, Qt::ControlModifier);
    EXPECT_EQ(markers->GetCount(), 2);
    CTimeRulerView::SetMarkerDialog(nullptr);
    DragLeft(ruler.get(), {MarkerRow(500)}, Qt::ControlModifier);
    ASSERT_EQ(markers->GetCount(), 3);
    EXPECT_EQ(markers->GetTime(markers->GetEntry(2)), 6000);

    // While playing, a new marker is named at once, without the dialog.
    transport.running = true;
    CTimeRulerView::SetMarkerDialog([](CSeq*, CMarker&, QWidget*) { return false; });
    DragLeft(ruler.get(), {MarkerRow(700)}, Qt::ControlModifier);
    transport.running = false;
    CTimeRulerView::SetMarkerDialog(nullptr);
    ASSERT_EQ(markers->GetCount(), 4);
    EXPECT_STRNE(markers->GetEntry(3).GetName(), "");
}

TEST_F(TimeRulerViewTest, RegionClicksSelectBetweenMarkersOrInsideLoopAndPunch)
{
    int beeps = 0;
    SetBeepHook([&] { ++beeps; });
    MakeRuler(true);
    // No markers, no loop, no punch: a beep and nothing selected.
    doc->GetSelection()->SelectTimeRange(5, 5);
    DragLeft(ruler.get(), {MarkerRow(300)});
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(doc->GetSelection()->GetFrom(), 5);

    // Strictly inside the loop: the loop.
    SetLoop(960, 4800);
    DragLeft(ruler.get(), {MarkerRow(300)});
    EXPECT_EQ(doc->GetSelection()->GetFrom(), 960);
    EXPECT_EQ(doc->GetSelection()->GetThru(), 4800);

    // Between markers, the loop narrows the range only when it lies inside it.
    AddMarker(2400, "M1");
    AddMarker(7200, "M2");
    DragLeft(ruler.get(), {MarkerRow(300)});  // 3600: between M1 and M2, loop starts before M1
    EXPECT_EQ(doc->GetSelection()->GetFrom(), 2400);
    EXPECT_EQ(doc->GetSelection()->GetThru(), 7199);
    DragLeft(ruler.get(), {MarkerRow(50)});  // 600: before the first marker
    EXPECT_EQ(doc->GetSelection()->GetFrom(), 0);
    EXPECT_EQ(doc->GetSelection()->GetThru(), 2399);
    EXPECT_EQ(beeps, 1);
    SetBeepHook(nullptr);
}

TEST_F(TimeRulerViewTest, ZoomCommandsAndTimebaseChange)
{
    MakeRuler();
    CCmdUI ui(ID_ZOOM_IN_H);
    ASSERT_TRUE(ruler->OnCmdMsg(ID_ZOOM_IN_H, &ui));
    EXPECT_TRUE(ui.IsEnabled());
    ruler->OnCmdMsg(ID_ZOOM_IN_H, nullptr);
    EXPECT_EQ(ruler->GetZoom(), 13);
    ruler->OnCmdMsg(ID_ZOOM_OUT_H, nullptr);
    EXPECT_EQ(ruler->GetZoom(), 10);
    ruler->PopZoomHistory();
    EXPECT_EQ(ruler->GetZoom(), 13);

    CCmdUI snap(ID_SNAP_TO_GRID);
    ruler->OnCmdMsg(ID_SNAP_TO_GRID, &snap);
    EXPECT_EQ(snap.GetCheck(), 1);
    ruler->OnCmdMsg(ID_SNAP_TO_GRID, nullptr);
    EXPECT_FALSE(ruler->GetSnapGrid().IsEnabled());

    // 120 -> 480: times and the grid follow, the zoom stays per quarter.
    ruler->RestoreZoom(10, 1200);
    ruler->OnUpdate(nullptr, 14, (480 << 16) | 120);
    EXPECT_EQ(ruler->GetTickUnit(), 480);
    EXPECT_EQ(ruler->GetLeftTime(), 4800);
    EXPECT_EQ(ruler->GetSnapGrid().GetGrid(), 480);
}

} // namespace

namespace {

// A pane below the ruler that keeps the column's time origin and scrolls with it.
struct FakeTimePane : QWidget, ITimePane, IScrollPane {
    int32_t left = -1, now = -1;
    std::vector<std::pair<unsigned, int>> scrolls;
    void SetTimeOrigin(int32_t l, int32_t n) override
    {
        left = l;
        now = n;
    }
    bool OnScroll(unsigned code, int pos, bool) override
    {
        scrolls.emplace_back(code, pos);
        return true;
    }
};

TEST_F(TimeRulerViewTest, AZoomReachesTheFaderThePanesOfTheColumnAndTheScrollBar)
{
    QWidget top;
    top.resize(900, 300);
    auto* splitter = new CSplitterWndEx;
    ASSERT_TRUE(splitter->CreateStatic(&top, 2, 2, SPLS_HSCROLL | SPLS_VSCROLL));
    splitter->setGeometry(0, 0, 900, 300);
    auto* rulerPane = new CTimeRulerView;
    auto* below = new FakeTimePane;
    splitter->SetPane(0, 0, new QWidget);
    splitter->SetPane(0, 1, rulerPane);
    splitter->SetPane(1, 0, new QWidget);
    splitter->SetPane(1, 1, below);
    splitter->SetColumnInfo(0, 100, 10);
    splitter->SetRowInfo(0, 2 * H, 2 * H);
    auto* fader = new CZoomFader(1, 1000, 1, 1000, 10, 10, 1, 1, QStringLiteral("Zoom"), QString(), 0, 0, 0, 0, 16,
                                 100, 0, 0, 0, 0, 4, 0);
    fader->Create(splitter, CRect(0, 0, 100, 16), CTimeRulerView::kZoomFaderId);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    splitter->RecalcLayout();
    rulerPane->OnInitialUpdate(doc.get());
    QCoreApplication::processEvents();

    rulerPane->SetZoom(20);
    EXPECT_EQ(fader->GetPos(), 20.0f);
    EXPECT_EQ(below->left, rulerPane->GetLeftTime());
    EXPECT_EQ(below->now, rulerPane->GetShownNow());
    QScrollBar* bar = splitter->GetHScrollBar(1);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), rulerPane->GetTimeZoom().ScrollMax(song->GetEndTime()));
    EXPECT_EQ(bar->value(), 0);
    ASSERT_NE(splitter->GetVScrollBar(0), nullptr);
    EXPECT_FALSE(splitter->GetVScrollBar(0)->isEnabled());

    // Now far out of view: the whole column scrolls to put it near the middle.
    const int32_t visible = rulerPane->GetTimeZoom().VisibleLength();
    rulerPane->OnUpdate(nullptr, 12, 100000);
    const int pos = (100000 - visible / 2) / 120;
    EXPECT_EQ(rulerPane->GetLeftTime(), pos * 120);
    ASSERT_FALSE(below->scrolls.empty());
    EXPECT_EQ(below->scrolls.back(), std::make_pair(static_cast<unsigned>((SB_NONE << 8) | SB_THUMBPOSITION), pos));
    EXPECT_EQ(bar->value(), pos);
}

} // namespace

namespace {

TEST_F(TimeRulerViewTest, ContextMenuEditsTheMarkerUnderTheMouseOrOffersTheRulerCommands)
{
    AddMarker(480, "A");
    MakeRuler(true);
    CTimeRulerView::SetMarkerDialog([](CSeq*, CMarker& marker, QWidget*) { return marker.SetName("Renamed"); });
    QContextMenuEvent onFlag(QContextMenuEvent::Mouse, MarkerRow(41), ruler->mapToGlobal(MarkerRow(41)));
    QApplication::sendEvent(ruler.get(), &onFlag);
    EXPECT_STREQ(song->GetMarkers()->GetEntry(0).GetName(), "Renamed");
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
    CTimeRulerView::SetMarkerDialog(nullptr);

    QStringList items;
    QTimer::singleShot(0, [&items] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        menu->close();
    });
    QContextMenuEvent elsewhere(QContextMenuEvent::Mouse, TimeRow(300), ruler->mapToGlobal(TimeRow(300)));
    QApplication::sendEvent(ruler.get(), &elsewhere);
    EXPECT_EQ(items, QStringList({"Insert &Marker...", "-", "&Auto Shuttle...", "Set &Loop Points",
                                  "Select Loop &Region", "-", "Record Options...", "Set &Punch Points",
                                  "Select P&unch Region", "-", "&Snap Properties..."}));
}

} // namespace

#include "resources/pictures/MarkerCopy.xpm"
#include "resources/pictures/MarkerDrag.xpm"
#include "resources/pictures/MarkerMove.xpm"
#include "resources/pictures/Tabletop.xpm"

namespace {

TEST_F(TimeRulerViewTest, CursorsTellWhatAPressWouldDo)
{
    AddMarker(480, "A");
    MakeRuler(true);
    const QImage tabletop(Tabletop_xpm), drag(MarkerDrag_xpm), copy(MarkerCopy_xpm), move(MarkerMove_xpm);
    QImage sheet(4 * 40, 40, QImage::Format_ARGB32);
    sheet.fill(QColor(200, 200, 200));
    {
        QPainter p(&sheet);
        int x = 4;
        for (const QImage* i : {&tabletop, &drag, &copy, &move}) {
            p.drawImage(x, 4, *i);
            x += 40;
        }
    }
    ASSERT_TRUE(sheet.scaled(sheet.size() * 3).save(ViewsOutputPath("ruler-cursors.png")));

    auto shown = [&] { return ruler->cursor().pixmap().toImage().convertToFormat(QImage::Format_ARGB32); };
    auto same = [](const QImage& a, const QImage& b) { return a == b.convertToFormat(QImage::Format_ARGB32); };
    SendMouse(ruler.get(), QEvent::MouseMove, MarkerRow(41), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(same(shown(), move)) << "over a flag";
    SendMouse(ruler.get(), QEvent::MouseMove, MarkerRow(300), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(same(shown(), tabletop)) << "elsewhere in the marker row";
    SendMouse(ruler.get(), QEvent::MouseMove, TimeRow(300), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(ruler->cursor().shape(), Qt::ArrowCursor) << "in the time row";

    SendMouse(ruler.get(), QEvent::MouseButtonPress, MarkerRow(41), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(same(shown(), drag)) << "a marker grabbed";
    SendMouse(ruler.get(), QEvent::MouseMove, MarkerRow(60), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(same(shown(), copy)) << "Ctrl makes it a copy";
    QKeyEvent escape(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(ruler.get(), &escape);
    EXPECT_EQ(ruler->cursor().shape(), Qt::ArrowCursor);
    SendMouse(ruler.get(), QEvent::MouseButtonRelease, MarkerRow(60), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(song->GetMarkers()->GetCount(), 1) << "cancelled: no copy";
}

} // namespace
