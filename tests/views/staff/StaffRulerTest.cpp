// The staff view's ruler with real mouse events: a click (or a drag of two pixels) sets Now to
// the snapped time and three pixels select a time range over the shown tracks; loop and punch
// ends dragged and dropped; markers moved, copied with Ctrl through the marker dialog and added;
// the region a click in the marker row stands for; the measure row's numbers and beat ticks at
// the notation's own spacing; and menu 402.
#include "StaffViewFixture.h"

#include "app/transport/TransportState.h"
#include "editing/AddMarker.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/MessageBox.h"
#include "props/PropTime.h"
#include "song/MarkerList.h"
#include "song/Stream.h"
#include "support/MouseInput.h"
#include "views/staff/StaffTimeRuler.h"
#include "views/timeline/RulerEdits.h"
#include "views/timeline/TimeRulerView.h"

#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <cstdlib>

namespace {

class StaffRulerTest : public StaffViewFixture {
protected:
    void SetUp() override
    {
        StaffViewFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(OpenDocument(std::string()));
        song = doc->GetSong();
        T = song->GetTimebase();
        CTrack* track = doc->EnsureTrackWithStream(0);
        ASSERT_TRUE(track);
        // A quarter on every beat of four measures.
        for (int beat = 0; beat < 16; ++beat) {
            CEvent e;
            e.Init(CEvent::Note, beat * T);
            e.SetKey(60 + beat % 8);
            e.SetVelocity(90);
            e.SetDuration(T - 10);
            ASSERT_TRUE(track->GetStreams().GetAt(0)->AppendEvent(e));
        }
        doc->SetCurrentTrack(0);
        frame = OpenStaff();
        ASSERT_TRUE(frame);
        view = frame->GetStaffView();
        ruler = frame->GetRuler();
        ASSERT_TRUE(ruler);
        EXPECT_EQ(ruler->height(), CStaffTimeRulerWnd::GetHeight());
    }
    void TearDown() override
    {
        CTimeRulerView::SetMarkerDialog(nullptr);
        SetBeepHook(nullptr);
        StaffViewFixture::TearDown();
    }

    // The leftmost ruler x whose time (unsnapped) is at least t.
    int X(int32_t t) const
    {
        for (int x = 0; x < view->width(); ++x)
            if (view->TimeAtX(x, false) >= t)
                return x;
        ADD_FAILURE() << "no x for " << t;
        return 0;
    }
    // Where the ruler draws a time: at the head of a note there.
    int Px(int32_t t) const { return view->GetPainter()->TimeToXClamped(t) - view->GetLayout()->GetOriginX(); }
    int MarkerRowY() const { return CStaffTimeRulerWnd::MarkerRowBottom() / 2; }
    int TimeRowY() const { return ruler->height() - 4; }
    void Drag(std::initializer_list<QPoint> points, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        DragLeft(ruler, points, mods);
        QApplication::processEvents();
    }

    CSeq* song = nullptr;
    int T = 120;
    CStaffViewFrame* frame = nullptr;
    CStaffView* view = nullptr;
    CStaffTimeRulerWnd* ruler = nullptr;
};

TEST_F(StaffRulerTest, AClickSetsNowToTheSnappedTimeAndThreePixelsSelectARange)
{
    ASSERT_TRUE(view->IsSnapOn());
    const int x = X(2 * T + T / 3);
    const int32_t snapped = view->TimeAtX(x, true);
    EXPECT_EQ(snapped % T, 0);
    ASSERT_NE(song->GetNow(), snapped);
    Drag({QPoint(x, TimeRowY())});
    EXPECT_EQ(song->GetNow(), snapped);
    // Two pixels are still a click.
    const int x2 = X(5 * T + T / 3);
    Drag({QPoint(x2, TimeRowY()), QPoint(x2 + 2, TimeRowY())});
    EXPECT_EQ(song->GetNow(), view->TimeAtX(x2, true));
    EXPECT_EQ(doc->GetSelection()->GetFrom(), doc->GetSelection()->GetThru());

    // From beat 2 to beat 7: the shown track selected over [T, 6T - 1]; Now stays.
    const int32_t now = song->GetNow();
    Drag({QPoint(X(T), TimeRowY()), QPoint(X(T) + 3, TimeRowY()), QPoint(X(6 * T), TimeRowY())});
    CTrkEvtSelection* sel = doc->GetSelection();
    EXPECT_EQ(sel->GetFrom(), T);
    EXPECT_EQ(sel->GetThru(), 6 * T - 1);
    EXPECT_TRUE(sel->IsTrackSelected(0, false));
    EXPECT_EQ(song->GetNow(), now);
    Grab(frame, "ruler_range.png");
    // Shift moves the nearer end: a click near the end moves the end.
    Drag({QPoint(X(7 * T), TimeRowY())}, Qt::ShiftModifier);
    EXPECT_EQ(sel->GetFrom(), T);
    EXPECT_EQ(sel->GetThru(), 7 * T - 1);
}

TEST_F(StaffRulerTest, LoopAndPunchEndsDropAtTheSnappedTime)
{
    CSeq::Loop loop = song->GetLoop();
    loop.loopContinuously = true;
    loop.start = 4 * T;
    loop.end = 8 * T - 1;
    song->SetLoop(loop);
    ruler->update();
    QApplication::processEvents();
    const int y = MarkerRowY();
    const int endX = Px(8 * T - 1);
    ASSERT_EQ(ruler->HitLoopEnd({endX, y}), 2);
    ASSERT_EQ(ruler->HitLoopEnd({Px(4 * T) + 1, y}), 1);
    Grab(frame, "ruler_loop.png");
    // Pressed and let go without moving: nothing changes.
    Drag({QPoint(endX, y), QPoint(endX + 2, y)});
    EXPECT_EQ(song->GetLoop().end, 8 * T - 1);
    // The end dropped at 10T is stored as 10T - 1.
    Drag({QPoint(endX, y), QPoint(endX + 3, y), QPoint(X(10 * T), y)});
    EXPECT_EQ(song->GetLoop().start, 4 * T);
    EXPECT_EQ(song->GetLoop().end, 10 * T - 1);
    // The start dragged past the end takes the end along.
    const int startX = Px(4 * T) + 1;
    Drag({QPoint(startX, y), QPoint(startX + 4, y), QPoint(X(12 * T), y)});
    EXPECT_EQ(song->GetLoop().start, 12 * T);
    EXPECT_EQ(song->GetLoop().end, 12 * T);

    // Punch-out dropped at t is t itself.
    STransportState& state = app->GetTransportState();
    state.autoPunch = 1;
    state.punchIn = 2 * T;
    state.punchOut = 3 * T;
    ruler->update();
    const int outX = Px(3 * T);
    ASSERT_EQ(ruler->HitPunchEnd({outX, y}), 2);
    Drag({QPoint(outX, y), QPoint(outX + 3, y), QPoint(X(6 * T), y)});
    EXPECT_EQ(state.punchIn, 2 * T);
    EXPECT_EQ(state.punchOut, 6 * T);
    state.autoPunch = 0;
}

TEST_F(StaffRulerTest, MarkersMoveCopyWithCtrlThroughTheDialogAndRegionsNarrowOnlyStrictlyInside)
{
    CMarker verse;
    song->GetMarkers()->SetTime(verse, 4 * T);
    verse.SetName("Verse");
    ASSERT_TRUE(AddMarkerUndoable(song, verse, nullptr));
    ruler->update();
    QApplication::processEvents();
    std::vector<std::pair<std::string, int32_t>> edited;
    bool answer = true;
    CTimeRulerView::SetMarkerDialog([&](CSeq* s, CMarker& m, QWidget*) {
        edited.emplace_back(m.GetName(), s->GetMarkers()->GetTime(m));
        return answer;
    });
    const CMarkerList* markers = song->GetMarkers();
    const int y = MarkerRowY();
    const int at = Px(4 * T) + 1;
    ASSERT_EQ(ruler->HitMarker({at, y}), 0);
    Grab(frame, "ruler_marker.png");
    // Ctrl-dragged: a copy at the drop through the dialog; the marker stays.
    Drag({QPoint(at, y), QPoint(at + 3, y), QPoint(X(8 * T), y)}, Qt::ControlModifier);
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0], (std::pair<std::string, int32_t>{"Verse", 8 * T}));
    ASSERT_EQ(markers->GetCount(), 2);
    EXPECT_EQ(markers->GetTime(markers->GetEntry(0)), 4 * T);
    // Dragged without Ctrl: moved, no dialog.
    Drag({QPoint(at, y), QPoint(at + 3, y), QPoint(X(6 * T), y)});
    EXPECT_EQ(edited.size(), 1u);
    EXPECT_EQ(markers->GetTime(markers->GetEntry(0)), 6 * T);
    // Ctrl-click in an empty place: a new marker there, unless the dialog is cancelled.
    answer = false;
    Drag({QPoint(X(2 * T), y)}, Qt::ControlModifier);
    ASSERT_EQ(edited.size(), 2u);
    EXPECT_EQ(edited[1].second, 2 * T);
    EXPECT_EQ(markers->GetCount(), 2);

    // A click between the markers selects the region from one to the next over the shown track.
    Drag({QPoint(X(7 * T), y)});
    EXPECT_EQ(doc->GetSelection()->GetFrom(), 6 * T);
    EXPECT_EQ(doc->GetSelection()->GetThru(), 8 * T - 1);
    EXPECT_TRUE(doc->GetSelection()->IsTrackSelected(0, false));

    // Without markers: only a loop holding the click strictly inside narrows; else a beep.
    CSeq::Loop loop = song->GetLoop();
    loop.loopContinuously = true;
    loop.start = 4 * T;
    loop.end = 8 * T;
    song->SetLoop(loop);
    CSeq* empty = doc->GetSong();
    while (empty->GetMarkers()->GetCount() > 0)
        empty->GetMarkers()->RemoveAt(0);
    const struct {
        int32_t e;
        int kind;
        int32_t from, thru;
    } clicks[] = {{4 * T, 0, 0, 0}, {4 * T + 1, 2, 4 * T, 8 * T}, {8 * T, 0, 0, 0}};
    for (const auto& c : clicks) {
        int32_t from = -1, thru = -1;
        EXPECT_EQ(RulerRegionAt(empty, c.e, from, thru), c.kind) << c.e;
        if (c.kind) {
            EXPECT_EQ(from, c.from);
            EXPECT_EQ(thru, c.thru);
        }
    }
    int beeps = 0;
    SetBeepHook([&beeps] { ++beeps; });
    Drag({QPoint(X(2 * T), y)});
    EXPECT_EQ(beeps, 1);
}

// At the song's start slot 0 carries no number and slot 1 is measure 1; every beat tick stands
// where the notation puts the head of the note on that beat.
TEST_F(StaffRulerTest, MeasureNumbersAndBeatTicksFollowTheNotation)
{
    const auto marks = ruler->MeasureMarks();
    ASSERT_GE(marks.size(), 3u);
    EXPECT_EQ(marks[0].number, 0);
    const int headHalf = view->GetLayout()->GetMetrics().headWidth / 2;
    const int ox = view->GetLayout()->GetOriginX();
    for (size_t k = 1; k < marks.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(marks[k].number, static_cast<int>(k));
        ASSERT_EQ(marks[k].beats.size(), 3u);
        if (marks[k].right > view->width())
            break;
        const int32_t start = (static_cast<int32_t>(k) - 1) * 4 * T;
        for (int beat = 0; beat < 4; ++beat) {
            const int head = view->GetPainter()->TimeToX(start + beat * T) - ox;
            const int tick = beat == 0 ? marks[k].left : marks[k].beats[beat - 1];
            EXPECT_LE(std::abs(head - tick), headHalf + 1) << "beat " << beat;
        }
    }
    Grab(frame, "ruler_measures.png");
}

// The cursor read-out a repaint refreshes from the pointer: over the notation the time and the
// pitch of the staff position, over the ruler the time at the pointer's x without a pitch (the
// notation's top standing in for it), anywhere else the view's left time.
TEST_F(StaffRulerTest, TheReadOutShowsTimeAndPitchOverTheNotationAndOnlyTheTimeOverTheRuler)
{
    QLabel* field = frame->GetNoteInfoField();
    ASSERT_TRUE(field);
    view->SetToolKind(CStaffView::ToolSelect); // no snapping of the read-out's time
    auto timeText = [&](int32_t t) {
        std::string text;
        CPropTime(t, 0, 0x7FFFFFFF).Format(text, song);
        return QString::fromStdString(text);
    };
    auto readOut = [&](QWidget* w, QPoint pt) {
        QCursor::setPos(w->mapToGlobal(pt));
        QApplication::processEvents();
        EXPECT_EQ(QApplication::widgetAt(QCursor::pos()), w);
        view->repaint();
        return field->text();
    };
    // An empty staff position at the x of beat 6 (no head there at any y but the note's).
    const int x = Px(5 * T);
    StaffHit hit;
    int y = 0;
    for (; y < view->height(); ++y)
        if (view->HitTest({x, y}, hit, false, false, false) == HitStaff && hit.event.GetKey() == 74)
            break;
    ASSERT_LT(y, view->height());
    const int32_t at = view->TimeAtX(x, false);
    const QString overNotes = readOut(view, {x, y});
    EXPECT_TRUE(overNotes.startsWith(timeText(at) + "  ") && overNotes.endsWith(" (74)")) << overNotes.toStdString();
    EXPECT_EQ(readOut(ruler, {x, TimeRowY()}), timeText(at));
    EXPECT_EQ(readOut(ruler, {x, MarkerRowY()}), timeText(at));
    EXPECT_EQ(readOut(frame->GetNoteInfoField(), {1, 1}), timeText(view->GetLeftTime()));
}

// The context menu elsewhere is menu 402 with its eleven entries.
TEST_F(StaffRulerTest, TheContextMenuIsTheRulerMenu)
{
    QStringList items;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                items << (a->isSeparator() ? QStringLiteral("-") : a->text());
            menu->close();
        }
    });
    timer.start();
    const QPoint at(X(2 * T), TimeRowY());
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, ruler->mapToGlobal(at));
    QApplication::sendEvent(ruler, &e);
    timer.stop();
    ASSERT_EQ(items.size(), 11);
    EXPECT_EQ(items.front(), QStringLiteral("Insert &Marker..."));
    EXPECT_EQ(items.back(), QStringLiteral("&Snap Properties..."));
    EXPECT_EQ(items[6], QStringLiteral("Record Options..."));
}

} // namespace
