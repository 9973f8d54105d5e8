// The audio view's select tool with real mouse and key events: clicks, Shift and Ctrl, the clip
// held still or moved into a drag, the drop as one undo step, bands, the lasso's zoom, the ruler's
// range and the label strip. Delete during a drag ends the drag and deletes nothing.
#include "AudioViewFixture.h"

#include "editing/UndoHistory.h"
#include "song/Stream.h"
#include "support/MouseInput.h"
#include "ui/ChkBit.h"
#include "views/audio/AudioLabelWnd.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioRulerWnd.h"
#include "views/audio/AudioToolSelect.h"
#include "views/audio/AudioViewMetrics.h"
#include "support/TrackEvents.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

namespace {

class AudioToolSelectTest : public AudioViewFixture {
protected:
    // Both files shown with tracks 3 and 4 as empty rows below, nothing selected; snapping off
    // unless a test says.
    bool Open()
    {
        if (!MakeSong({0, 1, 2, 3}) || !OpenAudio())
            return false;
        ShowBothClips();
        view->GetSnapGrid().Enable(false);
        view->GetSnapGrid().EnableZeroCrossing(false);
        EXPECT_EQ(view->GetToolKind(), CAudioView::kToolSelect);
        pane = view->GetPane();
        sel = doc->GetSelection();
        // The tracks picked for the view, no longer selected.
        sel->SelectNone();
        return pane != nullptr;
    }
    const SAudViewClip& ClipOfRow(int row) { return view->Rows().GetRow(row).GetClip(0); }
    int X(int64_t sample) { return view->Horizontal().ToPixel(sample); }
    // Below the clip's name line, in the row's lower half.
    int Y(int row) { return view->Vertical().ToPixel(row * CAudioRows::kRowUnits + CAudioRows::kRowUnits * 3 / 4); }
    QPoint InClip(int row, int percent)
    {
        const SAudViewClip& c = ClipOfRow(row);
        return QPoint(X(c.start + (c.end - c.start) * percent / 100), Y(row));
    }
    bool Selected(int row) { return sel->IsEventSelected(ClipOfRow(row).stream, ClipOfRow(row).index); }
    CAudioToolSelect* Tool() { return dynamic_cast<CAudioToolSelect*>(view->GetTool()); }
    // Each track's events as [start, end) samples.
    std::vector<std::vector<std::pair<int64_t, int64_t>>> Audio()
    {
        std::vector<std::vector<std::pair<int64_t, int64_t>>> out;
        for (int n = 0; n < 4; ++n) {
            out.emplace_back();
            for (const TrackEvent& te : EventsOnTrack(doc->GetSong()->GetTrack(n))) {
                int64_t s = 0, e = 0;
                if (te.clip->GetEventSamples(te.index, &s, &e))
                    out.back().push_back({s, e});
            }
            std::sort(out.back().begin(), out.back().end());
        }
        return out;
    }

    QWidget* pane = nullptr;
    CTrkEvtSelection* sel = nullptr;
};

} // namespace

// A click on an unselected clip selects it alone (Shift adds, Ctrl too); a click on a selected clip
// without keys leaves it alone selected and puts Now at the click; with Ctrl it deselects it.
TEST_F(AudioToolSelectTest, ClicksSelectClipsAndMoveNowOnlyOnASelectedOne)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    const int64_t nowBefore = view->GetNowSamples();
    DragLeft(pane, {InClip(0, 50)});
    EXPECT_TRUE(Selected(0));
    EXPECT_FALSE(Selected(1));
    EXPECT_EQ(view->GetNowSamples(), nowBefore) << "a first click only selects";
    DragLeft(pane, {InClip(1, 50)}, Qt::ShiftModifier);
    EXPECT_TRUE(Selected(0));
    EXPECT_TRUE(Selected(1));

    // Both selected: a plain click on the second leaves it alone, Now at the click.
    const QPoint at = InClip(1, 30);
    DragLeft(pane, {at});
    EXPECT_FALSE(Selected(0));
    EXPECT_TRUE(Selected(1));
    EXPECT_NEAR(view->GetNowSamples(), view->Horizontal().ToValue(at.x()), view->Horizontal().GetZoom());
    EXPECT_EQ(Tool()->GetState(), CAudioToolSelect::kIdle);

    DragLeft(pane, {InClip(0, 50)}, Qt::ControlModifier);
    EXPECT_TRUE(Selected(0) && Selected(1)) << "Ctrl adds";
    DragLeft(pane, {InClip(1, 50)}, Qt::ControlModifier);
    EXPECT_TRUE(Selected(0));
    EXPECT_FALSE(Selected(1)) << "Ctrl on a selected clip takes it out";

    // A click in empty space: nothing selected, Now there.
    const QPoint empty(X(ClipOfRow(0).end) + 40, Y(2));
    DragLeft(pane, {empty});
    EXPECT_FALSE(Selected(0) || Selected(1));
    EXPECT_NEAR(view->GetNowSamples(), view->Horizontal().ToValue(empty.x()), view->Horizontal().GetZoom());
}

// Held still for 300 ms, a pressed clip is dragged without any motion (its outline shows); let go
// where it began, nothing changes. A move under 3 pixels is no drag; 3 pixels is one at once.
TEST_F(AudioToolSelectTest, AClipHeldStillStartsADragAndADropWhereItBeganDoesNothing)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    const auto before = Audio();
    const int steps = doc->GetUndoHistory().GetCount();
    const QPoint at = InClip(0, 40);
    SendMouse(pane, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(Tool()->GetState(), CAudioToolSelect::kClipPressed);
    SendMouse(pane, QEvent::MouseMove, at + QPoint(2, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Tool()->GetState(), CAudioToolSelect::kClipPressed) << "2 pixels are no drag";
    // The hold timer's 300 ms, and room for a loaded machine to deliver it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Tool()->GetState() == CAudioToolSelect::kClipDragged; },
                                CAudioToolSelect::kHoldMs + 3000));
    EXPECT_FALSE(Tool()->GetOutline().isNull());
    Grab(pane, "select-drag-outline.png");
    SendMouse(pane, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(Audio(), before);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps);
    EXPECT_TRUE(Tool()->GetOutline().isNull());

    SendMouse(pane, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseMove, at + QPoint(3, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Tool()->GetState(), CAudioToolSelect::kClipDragged);
    SendMouse(pane, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Audio(), before);
}

// With the grid on a beat, a clip dragged to the right lands on a beat near the pointer as one
// undo step (Undo puts it back); dragged a row down it moves to that track; with Ctrl it is
// copied and the original stays.
// What a drag's moves leave on the screen, painted piece by piece as they ask (the outline's old
// and new frames, Now's old and new places), is what a full repaint draws: no frame left behind,
// none turned over twice.
TEST_F(AudioToolSelectTest, ADragsPiecewiseRepaintsDrawWhatAFullRepaintDraws)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    auto screen = [&] {
        QWidget* top = pane->window();
        const QPoint at = pane->mapTo(top, QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(top->winId(), at.x(), at.y(), pane->width(), pane->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    auto full = [&] { return pane->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // Where the two pictures differ: the pixels' count and their bounds (none: "same").
    auto differ = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size())
            return std::string("sizes differ");
        QRect bounds;
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    ++count;
                    bounds |= QRect(x, y, 1, 1);
                }
        if (!count)
            return std::string("same");
        return std::to_string(count) + " pixels in " + std::to_string(bounds.x()) + "," + std::to_string(bounds.y()) +
               " " + std::to_string(bounds.width()) + "x" + std::to_string(bounds.height());
    };
    DragLeft(pane, {InClip(0, 50)});
    DragLeft(pane, {InClip(1, 50)}, Qt::ShiftModifier);
    QApplication::processEvents();
    ASSERT_EQ(screen().size(), pane->size());
    ASSERT_EQ(differ(screen(), full()), "same");

    const QPoint at = InClip(0, 40);
    const int row = Y(1) - Y(0);
    SendMouse(pane, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    for (const QPoint step : {QPoint(3, 0), QPoint(25, 0), QPoint(70, row), QPoint(-30, row), QPoint(-30, 0)}) {
        SendMouse(pane, QEvent::MouseMove, at + step, Qt::NoButton, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(Tool()->GetState(), CAudioToolSelect::kClipDragged);
        EXPECT_EQ(differ(screen(), full()), "same") << step.x() << ", " << step.y();
    }
    Grab(pane, "select-drag-outline-moved.png");
    for (int x : {100, 400, 120}) {
        view->MoveNowLine(view->Horizontal().ToValue(x), true);
        QApplication::processEvents();
        EXPECT_EQ(differ(screen(), full()), "same") << "Now at " << x;
    }
    Key(pane, Qt::Key_Escape);
    SendMouse(pane, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_TRUE(Tool()->GetOutline().isNull());
    EXPECT_EQ(differ(screen(), full()), "same");
}

TEST_F(AudioToolSelectTest, ADragMovesOrCopiesTheClipSnappedAsOneUndoStep)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    CSeq* song = doc->GetSong();
    CSnapGrid& grid = view->GetSnapGrid();
    grid.SetGrid(song->GetTimebase());
    grid.SetGridTimebase(song->GetTimebase());
    grid.Enable(true);
    const auto before = Audio();
    const int steps = doc->GetUndoHistory().GetCount();
    const int64_t beat = song->TicksToSamples(song->GetTimebase());
    // The second file starts at tick 240, off the beat; dragged right by about two beats.
    const QPoint from = InClip(1, 40);
    const QPoint to = from + QPoint(X(2 * beat) - X(0), 0);
    DragLeft(pane, {from, from + QPoint(5, 0), to});
    QApplication::processEvents();
    auto after = Audio();
    ASSERT_EQ(after[1].size(), 1u);
    const int64_t start = after[1][0].first, length = before[1][0].second - before[1][0].first;
    EXPECT_EQ(song->SamplesToTicks(start) % song->GetTimebase(), 0) << "on a beat: " << start;
    EXPECT_LE(std::llabs(start - (before[1][0].first + 2 * beat)), beat / 2 + 1);
    EXPECT_EQ(after[1][0].second - start, length);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps + 1);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    QApplication::processEvents();
    EXPECT_EQ(Audio(), before);

    // A row down, snapping off, held still until the drag starts (straight down is no drag by
    // itself): the clip moves to track 3 at the same time.
    grid.Enable(false);
    view->RebuildRows(-1);
    const QPoint down = InClip(1, 40);
    SendMouse(pane, QEvent::MouseButtonPress, down, Qt::LeftButton, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseMove, down + QPoint(0, 10), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(Tool()->GetState(), CAudioToolSelect::kClipPressed);
    QTest::qWait(CAudioToolSelect::kHoldMs + 150);
    SendMouse(pane, QEvent::MouseMove, QPoint(down.x(), Y(2)), Qt::NoButton, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseButtonRelease, QPoint(down.x(), Y(2)), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    after = Audio();
    EXPECT_TRUE(after[1].empty());
    EXPECT_EQ(after[2], before[1]);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    QApplication::processEvents();
    EXPECT_EQ(Audio(), before);

    // Ctrl at the release copies (the drop goes through ticks: within two ticks of the pointer).
    view->RebuildRows(-1);
    const QPoint c = InClip(0, 40);
    const QPoint c2 = c + QPoint(X(beat) - X(0), 0);
    SendMouse(pane, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseMove, c2, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    SendMouse(pane, QEvent::MouseButtonRelease, c2, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    QApplication::processEvents();
    after = Audio();
    ASSERT_EQ(after[0].size(), 2u);
    EXPECT_EQ(after[0][0], before[0][0]);
    EXPECT_NEAR(static_cast<double>(after[0][1].first - before[0][0].first),
                static_cast<double>(view->Horizontal().ToValue(c2.x()) - view->Horizontal().ToValue(c.x())),
                static_cast<double>(song->TicksToSamples(2)));
}

// A band from empty space selects only the clips wholly inside it; with Ctrl it toggles them; an
// Alt band selects a time range on the tracks of its rows.
TEST_F(AudioToolSelectTest, BandsSelectClipsWhollyInsideOrATimeRangeWithAlt)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    const SAudViewClip a = ClipOfRow(0), b = ClipOfRow(1);
    ASSERT_GT(b.start, a.start);
    // From past both ends in the empty row 3, up to row 0 between the two clips' starts: the
    // second clip lies wholly inside, the first only partly.
    const int right = X(std::max(a.end, b.end)) + 30;
    const int left = X((a.start + b.start) / 2);
    const QPoint press(right, Y(2)), release(left, Y(0));
    DragLeft(pane, {press, QPoint((left + right) / 2, Y(1)), release});
    EXPECT_FALSE(Selected(0));
    EXPECT_TRUE(Selected(1));
    EXPECT_TRUE(Tool()->GetBand().isNull());

    // Ctrl: toggled (the second out again); nothing else cleared first.
    DragLeft(pane, {press, release}, Qt::ControlModifier);
    EXPECT_FALSE(Selected(0));
    EXPECT_FALSE(Selected(1));

    // Alt over rows 0 and 1: their tracks selected over the band's samples, no clip as a whole.
    const int x0 = X(a.start + (a.end - a.start) / 4), x1 = X(a.start + (a.end - a.start) / 2);
    DragLeft(pane, {QPoint(x0, Y(0)), QPoint(x1, Y(1))}, Qt::AltModifier);
    EXPECT_TRUE(sel->IsTrackSelected(0, false));
    EXPECT_TRUE(sel->IsTrackSelected(1, false));
    EXPECT_FALSE(sel->IsTrackSelected(2, false));
    EXPECT_EQ(sel->GetSampleFrom(), view->Horizontal().ToValue(x0));
    EXPECT_EQ(sel->GetSampleThru(), view->Horizontal().ToValue(x1));
}

// The lasso: a band zooms the view to the band's samples and rows; the Lasso button pressed twice
// gives back the tool before it.
TEST_F(AudioToolSelectTest, TheLassoZoomsToItsBandAndPressedTwiceGivesTheToolBack)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    auto* lasso = static_cast<CChkBit*>(view->GetControl(ID_LASSO));
    ASSERT_NE(lasso, nullptr);
    view->SelectToolByKind(CAudioView::kToolScissors);
    QTest::mouseClick(lasso, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(view->IsLassoActive());
    EXPECT_EQ(view->GetToolKind(), CAudioView::kToolSelect);

    const SAudViewClip a = ClipOfRow(0);
    const int64_t from = a.start + (a.end - a.start) / 4, to = a.start + (a.end - a.start) / 2;
    const QPoint p0(X(from), Y(0)), p1(X(to), Y(1));
    const int64_t s0 = view->Horizontal().ToValue(p0.x()), s1 = view->Horizontal().ToValue(p1.x());
    const int64_t v0 = view->Vertical().ToValue(p0.y()), v1 = view->Vertical().ToValue(p1.y());
    DragLeft(pane, {p0, (p0 + p1) / 2, p1});
    QApplication::processEvents();
    const double zoomH = view->Horizontal().GetZoom(), zoomV = view->Vertical().GetZoom();
    EXPECT_NEAR(view->Horizontal().VisibleUnits(), s1 - s0, 2 * zoomH);
    EXPECT_NEAR(view->Horizontal().ToValue(pane->width() / 2), (s0 + s1) / 2, 2 * zoomH);
    EXPECT_NEAR(view->Vertical().VisibleUnits(), v1 - v0, 2 * zoomV);
    EXPECT_EQ(view->ZoomHistorySize(), 1u);
    EXPECT_NEAR(view->GetNowSamples(), (s0 + s1) / 2, 1);

    QTest::mouseClick(lasso, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(view->IsLassoActive());
    EXPECT_EQ(view->GetToolKind(), CAudioView::kToolScissors);
}

// In a lasso drag the right button turns the axes it zooms: rows only, then time only, then both
// again. A lasso click zooms one step in on both axes, with Alt one step out, centred on the click.
TEST_F(AudioToolSelectTest, TheRightButtonTurnsTheLassosAxesAndAnAltClickZoomsOut)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    QTest::mouseClick(static_cast<CChkBit*>(view->GetControl(ID_LASSO)), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(view->IsLassoActive());
    ASSERT_EQ(view->GetLassoMode(), 0);
    const double h0 = view->Horizontal().GetZoom(), v0 = view->Vertical().GetZoom();

    struct Turn {
        int rightClicks;
        bool time, rows;
    };
    for (const Turn& turn : {Turn{1, false, true}, Turn{2, true, false}, Turn{3, true, true}}) {
        view->SetLassoMode(0);
        ShowBothClips();
        const SAudViewClip a = ClipOfRow(0);
        const QPoint p0(X(a.start + (a.end - a.start) / 4), Y(0)), p1(X(a.start + (a.end - a.start) / 2), Y(1));
        const QPoint mid = (p0 + p1) / 2;
        SendMouse(pane, QEvent::MouseButtonPress, p0, Qt::LeftButton, Qt::LeftButton);
        SendMouse(pane, QEvent::MouseMove, mid, Qt::NoButton, Qt::LeftButton);
        for (int i = 0; i < turn.rightClicks; ++i) {
            SendMouse(pane, QEvent::MouseButtonPress, mid, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
            SendMouse(pane, QEvent::MouseButtonRelease, mid, Qt::RightButton, Qt::LeftButton);
        }
        SendMouse(pane, QEvent::MouseMove, p1, Qt::NoButton, Qt::LeftButton);
        SendMouse(pane, QEvent::MouseButtonRelease, p1, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        EXPECT_EQ(view->Horizontal().GetZoom() < h0, turn.time) << turn.rightClicks << " right clicks";
        EXPECT_EQ(view->Vertical().GetZoom() < v0, turn.rows) << turn.rightClicks << " right clicks";
        EXPECT_TRUE(view->IsLassoActive());
    }

    for (const bool alt : {false, true}) {
        view->SetLassoMode(0);
        ShowBothClips();
        // Right of the middle, so that the view can centre on it zoomed in.
        const QPoint at(pane->width() / 2 + 20, Y(0));
        const int64_t sample = view->Horizontal().ToValue(at.x());
        DragLeft(pane, {at}, alt ? Qt::AltModifier : Qt::NoModifier);
        QApplication::processEvents();
        EXPECT_EQ(view->Horizontal().GetZoom() > h0, alt) << "alt " << alt;
        EXPECT_EQ(view->Vertical().GetZoom() > v0, alt) << "alt " << alt;
        // Zoomed out the view may stop at the song's start before the click reaches the middle.
        if (!alt)
            EXPECT_NEAR(view->Horizontal().ToValue(pane->width() / 2), sample, 2 * view->Horizontal().GetZoom());
        const int x = view->Horizontal().ToPixel(sample);
        EXPECT_TRUE(x >= 0 && x < pane->width()) << "alt " << alt;
    }
}

// A click in the ruler's scale moves Now; a drag selects every track of the view over the dragged
// samples, highlighted while dragged.
TEST_F(AudioToolSelectTest, TheRulerSetsNowOrSelectsARangeOnEveryRow)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    QWidget* ruler = view->GetRuler();
    const int y = AudioViewMetrics().MS + 4;
    ASSERT_LT(y, ruler->height());
    const SAudViewClip a = ClipOfRow(0);
    const int x0 = X(a.start + (a.end - a.start) / 5), x1 = X(a.start + (a.end - a.start) * 3 / 5);
    SendMouse(ruler, QEvent::MouseButtonPress, QPoint(x0, y), Qt::LeftButton, Qt::LeftButton);
    SendMouse(ruler, QEvent::MouseMove, QPoint(x1, y), Qt::NoButton, Qt::LeftButton);
    int64_t f = 0, t = 0;
    ASSERT_TRUE(Tool()->GetRulerRange(f, t));
    EXPECT_EQ(t - f, view->Horizontal().ToValue(x1) - view->Horizontal().ToValue(x0));
    Grab(ruler, "select-ruler-range.png");
    SendMouse(ruler, QEvent::MouseButtonRelease, QPoint(x1, y), Qt::LeftButton, Qt::NoButton);
    for (int n = 0; n < 4; ++n)
        EXPECT_TRUE(sel->IsTrackSelected(n, false)) << n;
    EXPECT_EQ(sel->GetSampleFrom(), view->Horizontal().ToValue(x0));
    EXPECT_EQ(sel->GetSampleThru(), view->Horizontal().ToValue(x1));
    EXPECT_FALSE(Tool()->GetRulerRange(f, t));

    SendMouse(ruler, QEvent::MouseButtonPress, QPoint(x1, y), Qt::LeftButton, Qt::LeftButton);
    SendMouse(ruler, QEvent::MouseButtonRelease, QPoint(x1, y), Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(view->GetNowSamples(), view->Horizontal().ToValue(x1), view->Horizontal().GetZoom());
}

// The label strip picks tracks: a click selects its track alone (again on the only selected one:
// none), Shift adds, Ctrl toggles.
TEST_F(AudioToolSelectTest, TheLabelStripSelectsTracks)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    QWidget* labels = view->GetLabels();
    struct Case {
        int row;
        Qt::KeyboardModifiers mods;
        std::vector<int> selected;
    };
    const Case cases[] = {
        {1, Qt::NoModifier, {1}},        {1, Qt::NoModifier, {}},
        {0, Qt::NoModifier, {0}},        {2, Qt::ShiftModifier, {0, 2}},
        {0, Qt::ControlModifier, {2}},   {3, Qt::ControlModifier, {2, 3}},
        {3, Qt::NoModifier, {3}},
    };
    for (const Case& c : cases) {
        const QPoint at(labels->width() / 2, Y(c.row));
        SendMouse(labels, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, c.mods);
        SendMouse(labels, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, c.mods);
        std::vector<int> got;
        for (int n = 0; n < 4; ++n)
            if (sel->IsTrackSelected(n, false))
                got.push_back(n);
        EXPECT_EQ(got, c.selected) << "row " << c.row << " modifiers " << c.mods;
    }
}

// Delete while a drag lasts ends the drag: neither the view nor the frame's Edit > Delete deletes.
TEST_F(AudioToolSelectTest, DeleteDuringADragCancelsItAndDeletesNothing)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    const auto before = Audio();
    const int steps = doc->GetUndoHistory().GetCount();
    view->setFocus();
    QApplication::processEvents();
    for (int kind : {CAudioView::kToolSelect, CAudioView::kToolScissors}) {
        view->SelectToolByKind(kind);
        // Select a clip first, so that a delete would have something to take.
        view->SelectToolByKind(CAudioView::kToolSelect);
        DragLeft(pane, {InClip(0, 50)});
        view->SelectToolByKind(kind);
        const QPoint p = InClip(0, 30);
        SendMouse(pane, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        SendMouse(pane, QEvent::MouseMove, p + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
        ASSERT_TRUE(view->GetTool()->IsCaptured()) << kind;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view, Qt::Key_Delete);
        QApplication::processEvents();
        EXPECT_FALSE(view->GetTool()->IsCaptured()) << kind;
        EXPECT_TRUE(view->GetTool()->GetBand().isNull()) << kind;
        SendMouse(pane, QEvent::MouseButtonRelease, p + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        EXPECT_EQ(Audio(), before) << kind;
        EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps) << kind;
    }
    // Without a drag, Delete deletes the selected clip as before.
    view->SelectToolByKind(CAudioView::kToolSelect);
    DragLeft(pane, {InClip(0, 50)});
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view, Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_TRUE(Audio()[0].empty());
}
