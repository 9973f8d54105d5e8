// The clips pane of the track view: notes of MIDI files other programs wrote drawn at their times
// inside their clips, the clip geometry and hit testing, the painting of selection, links and
// empty measures, scrolling with the grid and the ruler, and repainting only what a hint names.
#include "TrackViewFixture.h"
#include "support/TestPaths.h"

#include "editing/Hints.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/Window.h"
#include "settings/RegKey.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/track/ClipColors.h"
#include "views/track/ClipsView.h"
#include "views/timeline/TimeRulerView.h"
#include "views/track/TrackView.h"
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "audio/AudPeaks.h"
#include "audio/AudWavePictures.h"
#include "audio/WavePictureSource.h"

#include <QImage>
#include <QPaintEvent>
#include <QScrollBar>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

namespace {

struct RefNote {
    int track;
    int32_t time;
    int velocity;
    int duration;
};

// The notes of a file as python3-mido reads them, mapped onto our timebase and track numbers.
std::vector<RefNote> ReadReferenceNotes(const std::string& path)
{
    std::vector<RefNote> notes;
    std::istringstream in(TrackViewFixture::Run("/usr/bin/python3 " + hd::test::SourcePath("tests/data/smf/mido_reference.py") + " expect " + path));
    std::string line;
    int track = -1;
    while (std::getline(in, line)) {
        int n, a, b;
        if (std::sscanf(line.c_str(), "track %d channel %d patch %d", &n, &a, &b) == 3) {
            track = n;
            continue;
        }
        int time, channel, key, velocity, duration;
        if (track >= 0 &&
            std::sscanf(line.c_str(), " %d note c%d k%d v%d d%d", &time, &channel, &key, &velocity, &duration) == 5)
            notes.push_back({track, time, velocity, duration});
    }
    return notes;
}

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

QRgb Rgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

class ClipsViewTest : public TrackViewFixture {
protected:
    // A new song's frame with the clips pane at a known size.
    CClipsView* OpenEmpty()
    {
        frame = OpenFrame(std::string());
        return frame ? Pane() : nullptr;
    }
    CClipsView* Pane() const { return frame ? frame->GetClipsPane() : nullptr; }
    CSeq* Song() const { return doc->GetSong(); }

    // A clip of notes on a track (made when missing): one note per entry at start + offset.
    CStream* AddClip(int number, int32_t start, std::vector<std::pair<int32_t, int>> notes, int duration = 60)
    {
        CTrack* track = Song()->GetTrack(number);
        if (!track)
            track = CTrack::Create(Song(), number);
        CStream* clip = CStream::Create(track, 16, true);
        for (auto [offset, velocity] : notes) {
            CEvent e;
            e.Init(CEvent::Note, start + offset);
            e.SetVelocity(velocity);
            e.SetDuration(duration);
            clip->AppendEvent(e);
        }
        doc->NotifyViews(nullptr, hintTrackReplaced, number);
        return clip;
    }

    void Settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    CTrackViewFrame* frame = nullptr;
};

} // namespace

// Every note mido reads from a file lies, as a pixel of the contents' colour, at the x of its time
// inside its clip, at the height its velocity gives when it is the first note of its column.
TEST_F(ClipsViewTest, EveryNoteOfARealMidiFileIsDrawnAtItsTimeInsideItsClip)
{
    if (!MakeReferenceFiles())
        GTEST_SKIP() << "python3-mido is not available";
    // The last file's set-up system exclusive becomes an auto-send bank: sent without a question.
    CRegKey(nullptr, CRegKey::modeCreate).SetDword("AskSysxAutoSend", 0);
    const std::vector<std::string> files = {
        home.File("f0_channels.mid"), home.File("f1_parts.mid"), home.File("f1_long.mid"),
        hd::test::DataPath() + "/smf/empty-title.mid", hd::test::DataPath() + "/smf/stray-note-off.mid",
        hd::test::DataPath() + "/smf/unterminated-sysx.mid",
    };
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const std::vector<RefNote> notes = ReadReferenceNotes(path);
        ASSERT_FALSE(notes.empty());
        frame = OpenFrame(path);
        ASSERT_NE(frame, nullptr);
        CClipsView* pane = Pane();
        ASSERT_NE(pane, nullptr);
        SClipsViewSettings settings = pane->GetSettings();
        settings.drawClipNames = false;  // names share the contents' colour
        pane->SetSettings(settings);
        // The whole song across the pane, Now out of the way at the song's end.
        const int32_t end = Song()->GetEndTime();
        frame->GetTimeRuler()->ZoomToRange(0, end + end / 20 + 1);
        pane->SetTimeOrigin(pane->GetLeftTime(), end + end / 20);
        Settle();
        const QImage image = pane->grab().toImage();
        const QRgb content = Rgb(GetClipScreenColor(kColorWindowText));
        std::map<std::pair<int, int>, int> firstAtColumn;  // (track, x) -> index of the column's first note
        for (size_t i = 0; i < notes.size(); ++i)
            firstAtColumn.try_emplace({notes[i].track, pane->XOfTime(notes[i].time)}, static_cast<int>(i));
        int checked = 0;
        for (size_t i = 0; i < notes.size(); ++i) {
            const RefNote& n = notes[i];
            SCOPED_TRACE(testing::Message() << "track " << n.track << " note at " << n.time);
            CTrack* track = Song()->GetTrack(n.track);
            ASSERT_NE(track, nullptr);
            CStream* clip = nullptr;
            ASSERT_TRUE(track->FindClipAt(n.time, &clip));
            CRect d = pane->GetClipRect(clip);
            d.DeflateRect(2, 2);
            const int x = pane->XOfTime(n.time);
            const int xe = std::max(x + 1, pane->XOfTime(n.time + n.duration));
            // The clip starts at its first event: a note there begins under the clip's edge and
            // shows from the first column inside it.
            const int column = std::max(x, d.left);
            if (column >= xe || column >= d.right)
                continue;
            ASSERT_LT(column, image.width());
            bool found = false;
            for (int y = d.top - 1; y <= d.bottom && !found; ++y)
                found = image.pixel(column, y) == content;
            EXPECT_TRUE(found) << "column " << column;
            if (firstAtColumn.at({n.track, x}) == static_cast<int>(i) && x >= d.left) {
                const int y = d.bottom - MulDiv(d.bottom - d.top + 1, n.velocity, 128);
                EXPECT_EQ(image.pixel(x, y), content) << "velocity " << n.velocity << " at y " << y;
            }
            ++checked;
        }
        EXPECT_GT(checked, 0);
        if (path.find("f1_parts") != std::string::npos) {
            settings.drawClipNames = true;
            pane->SetSettings(settings);
            Settle();
            Grab(frame, "clipspane-f1_parts.png");
        }
        doc->SetModifiedFlag(false);
        app->CloseDocument(doc);
        Settle();
    }
}

namespace {

// A song of known clips at a known zoom: one quarter note is 8 pixels from time 0.
class ClipsPaneSong : public ClipsViewTest {
protected:
    void SetUp() override
    {
        ClipsViewTest::SetUp();
        ASSERT_NE(OpenEmpty(), nullptr);
        tb = Song()->GetTimebase();
        measure = 4 * tb;  // 4/4
        Zoom(8, 0);
    }
    void Zoom(int pixelsPerQuarter, int32_t left)
    {
        CTimeRulerView* ruler = frame->GetTimeRuler();
        ruler->RestoreZoom(pixelsPerQuarter, left);
        ruler->SyncPanes();
        Pane()->SetTimeOrigin(left, -1);  // no Now line unless a test asks for one
        Settle();
    }
    QImage Picture() { return Pane()->grab().toImage(); }
    CRect Row(int track) const { return Pane()->GetTrackRowRect(track); }
    // Share of pixels in the rectangle that are black.
    static double BlackShare(const QImage& image, const QRect& r)
    {
        int black = 0, all = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x, ++all)
                black += image.pixel(x, y) == qRgb(0, 0, 0);
        return all ? double(black) / all : 0.0;
    }

    int tb = 120;
    int32_t measure = 480;
};

} // namespace

TEST_F(ClipsPaneSong, ClipRectanglesFollowTheTimeAxisAndStopAtTheirLimits)
{
    CStream* clip = AddClip(1, measure, {{0, 100}, {tb, 100}}, tb);  // one measure .. half a measure on
    ASSERT_NE(clip, nullptr);
    CClipsView* pane = Pane();
    const int R = pane->RowHeight();
    // In view: from its start's pixel to one past its end's, over its track's row.
    CRect r = pane->GetClipRect(clip);
    EXPECT_EQ(r, CRect(pane->XOfTime(clip->GetStartTime()), R, pane->XOfTime(clip->GetEndTime()) + 1, 2 * R));
    // Scrolled far right of its start, the rectangle begins no further left than -2000.
    Zoom(1000, measure + 10 * tb);
    r = pane->GetClipRect(clip);
    EXPECT_LT(pane->XOfTime(clip->GetStartTime()), CClipsView::kMinClipLeft);
    EXPECT_EQ(r.left, CClipsView::kMinClipLeft);
    // Ending beyond the right edge, it ends two pixels past the client.
    Zoom(1000, measure);
    EXPECT_GT(clip->GetEndTime() - measure, pane->VisibleLength());
    EXPECT_EQ(pane->GetClipRect(clip).right, pane->width() + 2);
}

TEST_F(ClipsPaneSong, HitTestingFindsTheClipUnderAPointAndWithTallRowsKeepsItsBorderOut)
{
    CStream* early = AddClip(2, 0, {{0, 90}, {3 * measure, 90}}, tb);   // 0 .. three measures and a beat
    CStream* late = AddClip(2, 2 * measure, {{0, 90}, {tb, 90}}, tb);   // inside the first
    AddClip(4, measure, {{0, 90}}, tb);
    CClipsView* pane = Pane();
    auto xOf = [](CClipsView* p, int32_t t) { return p->XOfTime(t); };
    const int R1 = CClipsView::LineHeight();
    struct Row {
        const char* what;
        int factor;
        int x;
        int y;
        bool inner;
        int expect;
    };
    const Row rows[] = {
        {"inside the first clip only", 1, xOf(pane, measure / 2), 2 * R1 + R1 / 2, true, 1},
        {"where both lie: the later start", 1, xOf(pane, 2 * measure + 10), 2 * R1 + R1 / 2, true, 2},
        {"one row, one pixel below its top: on it", 1, xOf(pane, measure / 2), 2 * R1 + 1, true, 1},
        {"tall rows, one pixel below its top: off it", 3, xOf(pane, measure / 2), 2 * 3 * R1 + 1, true, 0},
        {"tall rows, same point without inner", 3, xOf(pane, measure / 2), 2 * 3 * R1 + 1, false, 1},
        {"tall rows, well inside", 3, xOf(pane, measure / 2), 2 * 3 * R1 + 3 * R1 / 2, true, 1},
        {"past the first clip's end", 1, xOf(pane, 5 * measure), 2 * R1 + R1 / 2, false, 0},
        {"a row without a track", 1, xOf(pane, measure / 2), 3 * R1 + R1 / 2, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        frame->SetVerticalZoom(row.factor);
        Settle();
        ASSERT_EQ(pane->RowHeight(), row.factor * R1);
        int track = -1;
        CStream* hit = nullptr;
        const bool found = pane->HitTestClip(QPoint(row.x, row.y), row.inner, &track, &hit);
        EXPECT_EQ(track, pane->GetFirstVisibleTrack() + row.y / pane->RowHeight());
        EXPECT_EQ(found, row.expect != 0);
        EXPECT_EQ(hit, row.expect == 1 ? early : row.expect == 2 ? late : nullptr);
    }
}

TEST_F(ClipsPaneSong, EmptyMeasuresBeforeAClipShowDotsAndNothingFollowsTheLastClip)
{
    // Track 1: a clip in measure 1, a gap of measures 2..4, a clip in measure 5. Track 3: no clips.
    AddClip(1, 0, {{0, 100}}, tb);
    AddClip(1, 4 * measure, {{0, 100}}, tb);
    Settle();
    const QImage image = Picture();
    const QRgb rules = Rgb(GetClipScreenColor(kColorRules));
    CClipsView* pane = Pane();
    auto dotNear = [&](int track, int32_t t) {
        const CRect row = Row(track);
        const int x = pane->XOfTime(t), y = row.top + pane->RowHeight() / 2;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.pixel(x + dx, y + dy) == rules)
                    return true;
        return false;
    };
    const int32_t half = measure / 2;
    for (int m : {1, 2, 3})  // middles of measures 2..4 (0-based 1..3); measure 1's middle is near the first clip's
        EXPECT_TRUE(dotNear(1, m * measure + half)) << "measure " << m + 1;
    for (int m : {5, 6, 7})
        EXPECT_FALSE(dotNear(1, m * measure + half)) << "after the last clip, measure " << m + 1;
    for (int m : {0, 1, 2, 3})
        EXPECT_FALSE(dotNear(3, m * measure + half)) << "a track without clips, measure " << m + 1;
}

TEST_F(ClipsPaneSong, SelectionInvertsWholeClipsAndHatchesPartsDenseWhenExactSparseOtherwise)
{
    // Loud notes at the top, so that the middle rows hold only the fill and any hatching.
    std::vector<std::pair<int32_t, int>> notes;
    for (int i = 0; i < 8; ++i)
        notes.push_back({i * tb, 127});
    CTrkEvtSelection* selection = doc->GetSelection();
    const QRgb text = Rgb(GetClipScreenColor(kColorWindowText));
    struct Case {
        const char* what;
        void (*select)(CTrkEvtSelection*, CStream*, int tb);
        bool inverted;
        double minBlack, maxBlack;  // in the selected span's middle rows
    };
    const Case cases[] = {
        {"the whole clip", [](CTrkEvtSelection* s, CStream* c, int) { s->SelectStream(c); }, true, 0.99, 1.0},
        {"two events, exactly those of the range",
         [](CTrkEvtSelection* s, CStream* c, int) {
             s->SelectEvent(c, 2);
             s->SelectEvent(c, 3);
         },
         false, 0.4, 0.6},
        {"the range less an event in it",
         [](CTrkEvtSelection* s, CStream* c, int) {
             s->SelectEvent(c, 2);
             s->SelectEvent(c, 4);
         },
         false, 0.1, 0.25},
    };
    int track = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CStream* clip = AddClip(track, 0, notes, tb / 2);
        selection->SelectNone();
        c.select(selection, clip, tb);
        doc->GetSelectionHolder()->NotifyChanged(nullptr);
        Settle();
        const QImage image = Picture();
        const CRect r = Pane()->GetClipRect(clip);
        const int mid = (r.top + r.bottom) / 2;
        const int x1 = std::max(Pane()->XOfTime(selection->GetFrom()), r.left + 3);
        const int x2 = std::min(Pane()->XOfTime(selection->GetThru()), r.right - 3);
        ASSERT_GT(x2, x1 + 4);
        const QRect span(x1, mid - 1, x2 - x1, 2);
        EXPECT_EQ(image.pixel(r.right - 4, mid) == text, c.inverted) << "past the span, the clip's ground";
        const double share = BlackShare(image, span);
        EXPECT_GE(share, c.minBlack);
        EXPECT_LE(share, c.maxBlack);
        ++track;
    }
    Grab(Pane(), "clipspane-selection.png");
}

TEST_F(ClipsPaneSong, LinkedClipsShowTheDottedBorderAndCornerMarkInEveryCopy)
{
    CStream* source = AddClip(1, 0, {{0, 60}, {tb, 60}}, tb);
    CStream* copy = CStream::Clone(source, Song()->GetTrack(1), CStream::CloneLinked);
    ASSERT_NE(copy, nullptr);
    copy->SetStartTime(2 * measure);
    CStream* alone = AddClip(2, 0, {{0, 60}, {tb, 60}}, tb);
    doc->NotifyViews(nullptr, hintTrackReplaced, -1);
    Settle();
    const QImage image = Picture();
    const QRgb text = Rgb(GetClipScreenColor(kColorWindowText));
    for (CStream* clip : {source, copy}) {
        const CRect r = Pane()->GetClipRect(clip);
        for (QPoint d : {QPoint(1, 1), QPoint(2, 1), QPoint(3, 1), QPoint(1, 2), QPoint(2, 2), QPoint(1, 3)})
            EXPECT_EQ(image.pixel(r.left + d.x(), r.top + d.y()), text) << d.x() << "," << d.y();
    }
    const CRect r = Pane()->GetClipRect(alone);
    EXPECT_EQ(image.pixel(r.left + 2, r.top + 2), Rgb(CClipsView::GetClipColor(alone)));
}

TEST_F(ClipsPaneSong, HintsRepaintOnlyTheStripsTheyName)
{
    CStream* clip = AddClip(1, 0, {{0, 90}, {tb, 90}}, tb);
    AddClip(5, 0, {{0, 90}}, tb);
    CClipsView* pane = Pane();
    pane->SetTimeOrigin(0, 0);
    Settle();
    PaintSpy spy(pane);
    const QRegion everything(pane->rect());
    // Now moves: the old line and the new one, one pixel each.
    doc->NotifyViews(nullptr, hintNow, 2 * tb);
    Settle();
    EXPECT_EQ(spy.painted, QRegion(0, 0, 1, pane->height()) + QRegion(pane->XOfTime(2 * tb), 0, 1, pane->height()));
    // Now moves within the same pixel: nothing.
    spy.painted = QRegion();
    doc->NotifyViews(nullptr, hintNow, 2 * tb + 1);
    Settle();
    EXPECT_TRUE(spy.painted.isEmpty());
    // A track's clips changed: its row alone.
    spy.painted = QRegion();
    doc->NotifyViews(nullptr, hintTrackReplaced, 5);
    Settle();
    EXPECT_EQ(spy.painted, QRegion(Row(5).ToQRect()));
    // A clip selected: within its track's row.
    spy.painted = QRegion();
    doc->GetSelection()->SelectStream(clip);
    doc->GetSelectionHolder()->NotifyChanged(nullptr);
    Settle();
    EXPECT_FALSE(spy.painted.isEmpty());
    EXPECT_TRUE(QRegion(Row(1).ToQRect()).contains(spy.painted.boundingRect()))
        << spy.painted.boundingRect().y() << " " << spy.painted.boundingRect().height();
    // Hints that change nothing here.
    spy.painted = QRegion();
    for (int hint : {0, 3, 5, 6, 7, 8, 9, 15, 20, 22})
        doc->NotifyViews(nullptr, hint, 1);
    Settle();
    EXPECT_FALSE(spy.painted.intersects(QRegion(Row(3).ToQRect()))) << "no hint named track 3";
}

TEST_F(ClipsPaneSong, ScrollingKeepsTheGridAndTheRulerInStepAndStopsAtTheLastTrack)
{
    CClipsView* pane = Pane();
    CTrackView* grid = frame->GetTrackView();
    CSplitterWndEx* splitter = frame->GetSplitter();
    // Down to the bottom, one line at a time through the rows' scroll bar.
    QScrollBar* vbar = splitter->GetVScrollBar(1);
    ASSERT_NE(vbar, nullptr);
    const int n = pane->VisibleRows();
    ASSERT_GT(n, 0);
    for (int i = 0; i < 300; ++i)
        vbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(pane->GetFirstVisibleTrack(), CClipsView::kTrackCount - n);
    EXPECT_EQ(grid->FirstRow, pane->GetFirstVisibleTrack());
    vbar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(pane->GetFirstVisibleTrack(), CClipsView::kTrackCount - 2 * n);
    EXPECT_EQ(grid->FirstRow, pane->GetFirstVisibleTrack());
    // The vertical zoom's rows move the pane with the grid.
    frame->ZoomToRows(10, 12, true);
    EXPECT_EQ(pane->GetFirstVisibleTrack(), 10);
    // Across, through the column's scroll bar: a line is one quarter note, with the ruler.
    QScrollBar* hbar = splitter->GetHScrollBar(1);
    ASSERT_NE(hbar, nullptr);
    hbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    hbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(pane->GetLeftTime(), 2 * tb);
    EXPECT_EQ(frame->GetTimeRuler()->GetLeftTime(), pane->GetLeftTime());
    hbar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    hbar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    hbar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(pane->GetLeftTime(), 0);
    EXPECT_FALSE(pane->OnScroll((0xFFu << 8) | CTimeZoom::kLineLeft, 0, true)) << "nothing left of 0";
    // While a button is down, near an edge the lines grow, and the ruler takes the same step.
    pane->SetButtonDown(true);
    QCursor::setPos(pane->mapToGlobal(QPoint(pane->width() - 1 - 3, 5)));
    ASSERT_TRUE(pane->OnScroll((0xFFu << 8) | CTimeZoom::kLineRight, 0, true));
    EXPECT_EQ(pane->GetScrollStep(), 20);
    EXPECT_EQ(pane->GetLeftTime(), 20 * tb);
    EXPECT_EQ(frame->GetTimeRuler()->GetTimeZoom().GetScrollStep(), 20);
    pane->SetButtonDown(false);
}

TEST_F(ClipsPaneSong, ANewTimebaseRescalesTheLeftTimeAndNow)
{
    CClipsView* pane = Pane();
    pane->SetTimeOrigin(4 * tb, 6 * tb);
    doc->NotifyViews(nullptr, hintTimebase, (static_cast<intptr_t>(2 * tb) << 16) | tb);
    EXPECT_EQ(pane->GetLeftTime(), 8 * tb);
    EXPECT_EQ(pane->GetShownNow(), 12 * tb);
    EXPECT_EQ(pane->GetTickUnit(), 2 * tb);
}

TEST_F(ClipsPaneSong, PictureOfThePane)
{
    // Names, colours, a linked copy, a selected clip, empty measures and the Now line.
    CStream* a = AddClip(0, 0, {{0, 100}, {tb, 80}, {2 * tb, 60}, {3 * tb, 110}}, tb / 2);
    a->SetName("Intro");
    CStream* b = CStream::Clone(a, Song()->GetTrack(0), CStream::CloneLinked);
    b->SetStartTime(3 * measure);
    CStream* c = AddClip(1, measure, {{0, 70}, {tb / 2, 90}, {tb, 110}, {2 * tb, 50}}, tb / 4);
    c->SetName("Verse");
    c->SetColor(static_cast<int>(RGB(240, 200, 120)));
    CStream* d = AddClip(2, 2 * measure, {{0, 40}, {tb, 127}, {3 * tb, 64}}, tb);
    d->SetName("Bass");
    doc->GetSelection()->SelectStream(c);
    doc->GetSelectionHolder()->NotifyChanged(nullptr);
    doc->NotifyViews(nullptr, hintTrackReplaced, -1);
    Zoom(16, 0);
    Pane()->SetTimeOrigin(0, 5 * tb);
    Settle();
    Grab(frame, "clipspane.png");
}

// A strip painted alone (the play line's, as it moves) is drawn with only what reaches it, and
// shows what a paint of the whole pane shows there: names, a linked copy, a selected clip, notes
// begun left of the view that reach into it, the rules and the Now line.
TEST_F(ClipsPaneSong, AStripPaintedAloneShowsWhatTheWholePaneShowsThere)
{
    CClipsView* pane = Pane();
    SClipsViewSettings settings = pane->GetSettings();
    settings.drawClipNames = true;
    settings.verticalRules = true;
    pane->SetSettings(settings);
    CStream* a = AddClip(0, 0, {{0, 100}, {tb, 80}, {2 * tb, 60}, {3 * tb, 110}}, tb / 2);
    a->SetName("Intro");
    CStream* b = CStream::Clone(a, Song()->GetTrack(0), CStream::CloneLinked);
    b->SetStartTime(3 * measure);
    CStream* c = AddClip(1, measure, {{0, 70}, {tb / 2, 90}, {tb, 110}, {2 * tb, 50}}, tb / 4);
    c->SetName("A verse with a long name");
    AddClip(2, 0, {{0, 40}, {tb, 127}, {measure, 64}}, 6 * measure);  // notes reaching far right
    AddClip(6, 2 * measure, {{0, 90}, {tb, 30}}, tb);
    // Dense: two and more events to a pixel column, short notes that begin and end on the column
    // of the one before, controllers, wheel moves and aftertouch whose bars share columns.
    CStream* dense = AddClip(4, measure, {}, 0);
    for (int32_t t = 0; t < 2 * measure; t += tb / 16) {
        CEvent e;
        const int kind = (t / (tb / 16)) % 4;
        if (kind == 0) {
            e.Init(CEvent::Note, measure + t);
            e.SetVelocity(20 + t % 100);
            e.SetDuration(t % (3 * tb) == 0 ? 2 * tb : tb / 40);
        } else if (kind == 1) {
            e.Init(CEvent::Control, measure + t);
            e.SetParamNumber(t % 7 == 0 ? 64 : 7);
            e.SetParamValue(t % 128, 0);
        } else if (kind == 2) {
            e.Init(CEvent::Wheel, measure + t);
            e.SetWheelValue(t * 37 % 16384);
        } else {
            e.Init(CEvent::ChanAft, measure + t);
            e.SetValue(127 - t % 128);
        }
        dense->AppendEvent(e);
    }
    doc->NotifyViews(nullptr, hintTrackReplaced, 4);
    doc->GetSelection()->SelectStream(c);
    doc->GetSelectionHolder()->NotifyChanged(nullptr);
    doc->NotifyViews(nullptr, hintTrackReplaced, -1);
    Zoom(16, measure / 2);  // the first notes begin left of the view
    const int32_t now = 2 * measure + tb;
    pane->SetTimeOrigin(measure / 2, now);
    Settle();
    const QImage whole = Picture();
    ASSERT_GT(pane->height(), 200) << "a strip as tall as the pane paints in bands";
    const int nameX = pane->GetClipRect(c).left + 6;
    struct Strip {
        const char* what;
        int x, width;
    };
    const Strip strips[] = {
        {"the Now line", pane->XOfTime(now), 1},
        {"the Now line and the column beside it", pane->XOfTime(now) - 1, 2},
        {"a clip's name", nameX, 1},
        {"a clip's left edge", pane->GetClipRect(c).left, 1},
        {"a clip's right edge", pane->GetClipRect(c).right - 1, 1},
        {"long notes begun left of the view", pane->XOfTime(4 * measure), 1},
        {"the left edge", 0, 1},
        {"a measure's rule", pane->XOfTime(3 * measure), 1},
        {"a wide area through names and copies", nameX - 30, 90},
        {"dense events", pane->XOfTime(measure + measure / 2), 1},
        {"dense events, two columns", pane->XOfTime(measure + tb + tb / 3), 2},
        {"dense events under a long note", pane->XOfTime(measure + 3 * tb + tb / 2), 1},
    };
    for (const Strip& s : strips) {
        SCOPED_TRACE(s.what);
        QImage painted(pane->size(), QImage::Format_RGB32);
        painted.fill(Qt::magenta);
        const QRect area(s.x, 0, s.width, pane->height());
        pane->render(&painted, area.topLeft(), QRegion(area));  // the area's corner lands there
        int differing = 0;
        for (int y = 0; y < pane->height(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                differing += painted.pixel(x, y) != whole.pixel(x, y);
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(painted.pixel(area.right() + 1, pane->height() / 2), QColor(Qt::magenta).rgb()) << "painted beside";
    }
}

namespace {

// Pictures come once the test says they are ready: a full-scale square wave.
struct NeverReady : IWavePictureSource {
    bool GetWavePicture(const CAudEvent*, int64_t, int64_t, int32_t* buffer, int width, bool* notReady) override
    {
        *notReady = !ready;
        for (int c = 0; ready && c < width; ++c) {
            buffer[2 * c] = INT32_MIN / 2;
            buffer[2 * c + 1] = INT32_MAX / 2;
        }
        return ready;
    }
    bool IsPictureReady(const CAudEvent*) override { return ready; }
    int GetRefCount(const CAudEvent*) override { return 1; }
    bool ready = false;
};

} // namespace

TEST_F(ClipsPaneSong, AudioClipsShowThePlaceholderUntilTheirPicturesAreReadyThenTheirRowRepaints)
{
    CTrack* track = CTrack::Create(Song(), 2);
    track->SetPort(-1);
    CStream* clip = CStream::Create(track, 1, true);
    CAudEvent* audio = CAudEvent::Create();
    audio->SetDuration(int64_t(Song()->GetSampleRate()) * 4);
    CEvent e;
    e.InitAudio(audio);
    e.SetTime(measure);
    ASSERT_TRUE(clip->AppendEvent(e));
    NeverReady source;
    IWavePictureSource::Install(&source);
    doc->NotifyViews(nullptr, hintTrackReplaced, 2);
    Settle();
    CClipsView* pane = Pane();
    const QImage image = Picture();
    const CRect r = pane->GetClipRect(clip);
    ASSERT_GT(r.Width(), 20);
    // The middle half of the clip's height: the audio clips' colour with a checkerboard of dots.
    const QRgb audioColor = Rgb(GetClipScreenColor(kColorAudioClips));
    const int mid = (r.top + r.bottom) / 2;
    int dots = 0, ground = 0;
    for (int x = r.left + 4; x < r.left + 20; ++x) {
        dots += image.pixel(x, mid) == qRgb(0, 0, 0);
        ground += image.pixel(x, mid) == audioColor;
    }
    EXPECT_GT(dots, 4);
    EXPECT_GT(ground, 4);
    EXPECT_FALSE(pane->GetPendingPictures().IsEmpty());
    EXPECT_NE(pane->GetPendingPictures().TimerId(), 0);
    // Ready: the next tick repaints the row and stops polling.
    PaintSpy spy(pane);
    source.ready = true;
    pane->PollPictures();
    Settle();
    EXPECT_TRUE(pane->GetPendingPictures().IsEmpty());
    EXPECT_TRUE(spy.painted.intersects(Row(2).ToQRect()));
    Grab(Pane(), "clipspane-audio.png");
    IWavePictureSource::Install(nullptr);
    Settle();
}

TEST_F(ClipsPaneSong, VerticalRulesMarkEveryMeasureStartAndTheNowLineInvertsItsColumn)
{
    CClipsView* pane = Pane();
    SClipsViewSettings settings = pane->GetSettings();
    settings.verticalRules = true;
    pane->SetSettings(settings);
    Zoom(8, measure / 2);  // the first measure start lies left of the view
    pane->SetTimeOrigin(measure / 2, 3 * measure + tb);
    Settle();
    const QImage image = Picture();
    const QRgb rules = Rgb(GetClipScreenColor(kColorRules));
    const int y = Row(4).top + 2;
    for (int m = 1; m <= 3; ++m)
        EXPECT_EQ(image.pixel(pane->XOfTime(m * measure), y), rules) << "measure " << m + 1;
    EXPECT_NE(image.pixel(pane->XOfTime(measure + tb), y), rules) << "no rule inside a measure";
    // The Now line: the background's inverse in its column.
    const int nowX = pane->XOfTime(3 * measure + tb);
    const QRgb beside = image.pixel(nowX + 2, y), at = image.pixel(nowX, y);
    EXPECT_EQ(at, qRgb(255 - qRed(beside), 255 - qGreen(beside), 255 - qBlue(beside)));
    // Now left of the view: no line.
    pane->SetTimeOrigin(measure / 2, 0);
    Settle();
    const QImage after = Picture();
    EXPECT_EQ(after.pixel(nowX, y), after.pixel(nowX + 2, y));
}

// A long clip of real audio through the engine's pictures (peak levels built on their thread):
// placeholder first, then every column drawn from numpy's lowest to highest sample of the samples
// under it, within a pixel.
TEST_F(ClipsPaneSong, AudioClipsDrawEachColumnFromItsLowestToItsHighestSample)
{
    const std::string store = home.Path() + "/store", wave = home.Path() + "/slow.wav";
    std::filesystem::create_directories(store);
    CAudStore::SetFolder(store);
    CAudPeaks::Forget();
    // Eight seconds (longer than the engine reads directly): a 30 Hz sine, so columns hold parts of
    // cycles, faded in and out and shifted up, so that lows and highs differ from column to column.
    const int rate = Song()->GetSampleRate();
    ASSERT_EQ(Run("sox -D -n -r " + std::to_string(rate) + " -c 1 -b 16 '" + wave +
                  "' synth 8 sine 30 fade t 3 8 3 vol 0.8 dcshift 0.1 && echo ok"),
              "ok\n");
    CTrack* track = CTrack::Create(Song(), 2);
    track->SetPort(-1);
    CStream* clip = CStream::Create(track, 1, true);
    CAudEvent* audio = CAudEvent::Create();
    ASSERT_TRUE(audio->ImportRiffWave(Song()->GetAudDocument(), wave.c_str()));
    ASSERT_GT(audio->GetDuration(), CAudWavePictures::kDirectSamples);
    CEvent e;
    e.InitAudio(audio);
    e.SetTime(tb); // the whole clip in view at 32 pixels a quarter
    ASSERT_TRUE(clip->AppendEvent(e));
    CAudWavePictures pictures;
    IWavePictureSource::Install(&pictures);
    SClipsViewSettings settings = Pane()->GetSettings();
    settings.drawClipNames = false;
    Pane()->SetSettings(settings);
    Zoom(32, 0);
    doc->NotifyViews(nullptr, hintTrackReplaced, 2);
    Settle();
    CClipsView* pane = Pane();
    Picture();
    EXPECT_FALSE(pane->GetPendingPictures().IsEmpty()); // the levels are being built
    for (int tries = 0; tries < 500 && !pane->GetPendingPictures().IsEmpty(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pane->PollPictures();
        Settle();
    }
    ASSERT_TRUE(pane->GetPendingPictures().IsEmpty());
    const QImage image = Picture();
    Grab(pane, "clipspane-waveform.png");

    int64_t s0 = 0, s1 = 0;
    ASSERT_NE(clip->GetEventSamples(0, &s0, &s1), nullptr);
    const int xs = pane->XOfTime(Song()->SamplesToTicks(s0)), xe = pane->XOfTime(Song()->SamplesToTicks(s1));
    const int width = xe - xs;
    ASSERT_GT(width, 300);
    ASSERT_LT(xe, pane->width());
    const CRect c = pane->GetClipRect(clip);
    const int top = c.top + 1, bottom = c.bottom - 1, mid = (top + bottom) / 2, height = bottom - top;
    std::istringstream columns(Run(
        "/usr/bin/python3 -c \"import sys, soundfile as sf\n"
        "x, _ = sf.read(sys.argv[1], dtype='float64')\n"
        "w = int(sys.argv[2]); n = len(x)\n"
        "for c in range(w):\n"
        "    a = n * c // w; b = max(a, n * (c + 1) // w - 1)\n"
        "    print(x[a:b + 1].min(), x[a:b + 1].max())\" '" +
        wave + "' " + std::to_string(width)));
    const QRgb ink = Rgb(GetClipScreenColor(kColorWindowText));
    int checked = 0;
    for (int x = 0; x < width; ++x) {
        double low = 0, high = 0;
        ASSERT_TRUE(columns >> low >> high) << "column " << x;
        if (x < 3)
            continue; // the hot spot's caret
        int first = -1, last = -1;
        for (int y = top; y < bottom; ++y)
            if (image.pixel(xs + x, y) == ink) {
                first = first < 0 ? y : first;
                last = y;
            }
        ASSERT_GE(first, 0) << "column " << x;
        EXPECT_NEAR(first, mid - high * height / 2, 1.0) << "column " << x;
        EXPECT_NEAR(last, mid - low * height / 2, 1.0) << "column " << x;
        ++checked;
    }
    EXPECT_EQ(checked, width - 3);
    IWavePictureSource::Install(nullptr);
    Settle();
    CAudPeaks::Forget();
    CAudStore::SetFolder("");
}
