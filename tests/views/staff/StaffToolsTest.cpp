// The staff view's tools with real keys and mouse events: the four tool commands and their
// letters, a letter or Esc ending a gesture, Esc without one beeping, the stored tool number, and
// the erase tool: a drag over four notes removes four in four undo steps, a double click acts as
// two clicks, and a tied continuation head is never erased; the select tool's clicks with Shift
// and Ctrl, its band, and its drag starting after 300 ms or 3 pixels, not 2.
#include "StaffViewFixture.h"
#include "support/TestPaths.h"

#include "app/MainFrame.h"
#include "document/DocFile.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "resources/CommandIds.h"
#include "song/MeterKeyMap.h"
#include "song/Stream.h"
#include "support/MouseInput.h"
#include "views/base/CmdUI.h"
#include "notation/StaffMath.h"
#include "views/staff/StaffTool.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QRegion>
#include <QStatusBar>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <map>

namespace {

class StaffToolsTest : public StaffViewFixture {
protected:
    void SetUp() override
    {
        StaffViewFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(OpenDocument(std::string()));
        CSeq* song = doc->GetSong();
        T = song->GetTimebase();
        CTrack* track = doc->EnsureTrackWithStream(0);
        ASSERT_TRUE(track);
        clip = track->GetStreams().GetAt(0);
        // Quarters C E G, B tied over the bar line, then D F A C.
        const struct {
            int beat, key, beats;
        } notes[] = {{0, 60, 1}, {1, 64, 1}, {2, 67, 1}, {3, 71, 2}, {5, 62, 1}, {6, 65, 1}, {7, 69, 1}, {8, 72, 1}};
        for (const auto& n : notes) {
            CEvent e;
            e.Init(CEvent::Note, n.beat * T);
            e.SetKey(n.key);
            e.SetVelocity(90);
            e.SetDuration(n.beats * T - 10);
            ASSERT_TRUE(clip->AppendEvent(e));
        }
        doc->SetCurrentTrack(0);
        frame = OpenStaff();
        ASSERT_TRUE(frame);
        view = frame->GetStaffView();
        view->setFocus();
        steps = doc->GetUndoHistory().GetCount();
    }

    // A client point on the head of the note at the time (kind HitNote, or HitTiedNote for a
    // continuation head at a later time).
    QPoint Head(int32_t time, int key, int kind = HitNote)
    {
        for (int x = 0; x < view->width(); ++x)
            for (int y = 0; y < view->height(); y += 2) {
                StaffHit hit;
                if (view->HitTest({x, y}, hit, true, false, false) == kind && hit.event.GetKey() == key &&
                    (kind != HitNote || hit.event.GetTime() == time))
                    return {x + 2, y};
            }
        ADD_FAILURE() << "no head of key " << key << " at " << time;
        return {-1, -1};
    }
    // The notes' keys over the track's clips (a drop swaps clips in), in time order.
    std::vector<int> Keys() const
    {
        std::vector<std::pair<int32_t, int>> notes;
        const auto& clips = doc->GetSong()->GetTrack(0)->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c)
            for (int i = 0; i < clips.GetAt(c)->GetEventCount(); ++i) {
                int32_t t = 0;
                if (const CEvent* e = clips.GetAt(c)->GetEventPtr(i, &t); e->GetType() == CEvent::Note)
                    notes.emplace_back(t, e->GetKey());
            }
        std::sort(notes.begin(), notes.end());
        std::vector<int> keys;
        for (const auto& n : notes)
            keys.push_back(n.second);
        return keys;
    }
    int Steps() const { return doc->GetUndoHistory().GetCount() - steps; }
    // The keys of the selected notes of the first clip.
    std::vector<int> Selected() const
    {
        std::vector<int> keys;
        for (int i = 0; i < clip->GetEventCount(); ++i)
            if (doc->GetSelection()->IsEventSelected(clip, i))
                keys.push_back(clip->GetEventPtr(i, nullptr)->GetKey());
        return keys;
    }
    // A point of the view in its window, for input through the window system (so the
    // application knows which buttons are held, as the auto-repeat asks).
    QPoint InWindow(QPoint pt) const { return view->window()->windowHandle()->mapFromGlobal(view->mapToGlobal(pt)); }
    static void Wait(int msec)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < msec)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    int T = 120;
    CStream* clip = nullptr;
    CStaffViewFrame* frame = nullptr;
    CStaffView* view = nullptr;
    int steps = 0;
};

TEST_F(StaffToolsTest, ToolCommandsLettersAndTheStoredToolNumber)
{
    // The first update leaves the draw tool.
    ASSERT_TRUE(view->GetTool());
    EXPECT_TRUE(view->GetTool()->IsDrawTool());
    const struct {
        int key, command, number;
        const char* status;
    } letters[] = {
        {Qt::Key_S, ID_TOOL_SELECT, 0, "Use this Select tool to select and move single or multiple events."},
        {Qt::Key_E, ID_TOOL_ERASE, 2, "Use this Erase tool to erase events."},
        {Qt::Key_B, ID_TOOL_SCRUB, 3, "Use this Scrub tool to drag horizontally over time to hear notes."},
        {Qt::Key_D, ID_TOOL_DRAW, 1,
         "Use this Draw tool to add, delete, and move individual events (event type buttons to the right)."},
    };
    QStatusBar* status = app->GetMainFrame()->findChild<QStatusBar*>();
    for (const auto& l : letters) {
        SCOPED_TRACE(l.command);
        Key(view, l.key);
        EXPECT_EQ(view->GetToolKind(), l.number);
        if (status)
            EXPECT_EQ(status->currentMessage().toStdString(), l.status);
        for (int other : {ID_TOOL_SELECT, ID_TOOL_DRAW, ID_TOOL_ERASE, ID_TOOL_SCRUB}) {
            CCmdUI ui(other);
            ASSERT_TRUE(view->OnCmdMsg(other, &ui));
            EXPECT_TRUE(ui.IsEnabled());
            EXPECT_EQ(ui.GetCheck(), other == l.command ? 1 : 0);
        }
    }
    // Shift with the letter too; the menu command as well.
    Key(view, Qt::Key_E, Qt::ShiftModifier);
    EXPECT_EQ(view->GetToolKind(), 2);
    ASSERT_TRUE(app->RunCommand(ID_TOOL_SELECT));
    EXPECT_TRUE(view->GetTool()->IsSelectTool());
    // A stored tool of 1, or of any number but 0, 2 and 3, is the draw tool.
    for (int stored : {1, 7, -1}) {
        view->SetToolKind(stored);
        EXPECT_TRUE(view->GetTool()->IsDrawTool()) << stored;
    }
}

TEST_F(StaffToolsTest, ALetterOrEscEndsAGestureAndEscWithoutOneBeeps)
{
    int beeps = 0;
    SetBeepHook([&beeps] { ++beeps; });
    Key(view, Qt::Key_Escape);
    EXPECT_EQ(beeps, 1);

    // A scrub gesture holds the mouse; E ends it as cancelled before the eraser takes over.
    Key(view, Qt::Key_B);
    const QPoint at = Head(T, 64);
    SendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(QWidget::mouseGrabber(), view);
    EXPECT_TRUE(view->IsScrubbing());
    Key(view, Qt::Key_E);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_FALSE(view->IsScrubbing());
    EXPECT_EQ(view->GetToolKind(), 2);
    SendMouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);

    // Esc during a gesture ends it without a beep.
    Key(view, Qt::Key_B);
    SendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Key(view, Qt::Key_Escape);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_FALSE(view->IsScrubbing());
    EXPECT_EQ(beeps, 1);
    SendMouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Steps(), 0);
    SetBeepHook(nullptr);
}

TEST_F(StaffToolsTest, EraseTakesFourNotesInFourStepsAndNeverAContinuationHead)
{
    Key(view, Qt::Key_E);
    Grab(frame, "erase_before.png");
    // The continuation of the tied B (after the bar line) is not erased; only the read-out moves.
    const QPoint tied = Head(4 * T, 71, HitTiedNote);
    SendMouse(view, QEvent::MouseButtonPress, tied, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, tied, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(Keys().size(), 8u);

    // A drag from D over F and A to C: four notes, four undo steps. Each removal respaces the
    // measure, so the next head is looked up where it is drawn now.
    SendMouse(view, QEvent::MouseButtonPress, Head(5 * T, 62), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(Steps(), 1);
    QPoint at;
    for (const auto& [time, key] : {std::pair{6 * T, 65}, std::pair{7 * T, 69}, std::pair{8 * T, 72}}) {
        at = Head(time, key);
        SendMouse(view, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }
    SendMouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Steps(), 4);
    EXPECT_EQ(Keys(), (std::vector<int>{60, 64, 67, 71}));
    // The view shows what is left: C, E, G and B with its continuation.
    int heads = 0;
    const CStaffLayout& layout = *view->GetLayout();
    for (int k = 1; k <= layout.GetLastSlot(); ++k)
        for (const VoiceNode* v = layout.GetSlot(k).voices[0]; v; v = v->next)
            for (const NoteGroup* g = v->groups; g; g = g->next)
                for (const NoteItem* n = g->notes; n; n = n->next)
                    ++heads;
    EXPECT_EQ(heads, 5);
    Grab(frame, "erase_after_drag.png");

    // A move without the button erases nothing.
    const QPoint e = Head(T, 64);
    SendMouse(view, QEvent::MouseMove, e, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Steps(), 4);
    // A double click is its two clicks: E goes with the first; the second erases whatever the
    // respaced measure put under the pointer, as a second click would.
    SendMouse(view, QEvent::MouseButtonPress, e, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, e, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Steps(), 5);
    EXPECT_EQ(Keys(), (std::vector<int>{60, 67, 71}));
    StaffHit under;
    const bool note = view->HitTest(e, under, true, false, false) == HitNote;
    SendMouse(view, QEvent::MouseButtonDblClick, e, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, e, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Steps(), note ? 6 : 5);
    if (note)
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
    // Every step undoes on its own.
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Keys(), (std::vector<int>{60, 64, 67, 71}));
}

TEST_F(StaffToolsTest, SelectClicksAndTheDragStartAfter300MsOrThreePixels)
{
    Key(view, Qt::Key_S);
    auto* tool = dynamic_cast<CStaffToolSelect*>(view->GetTool());
    ASSERT_TRUE(tool);
    CTrkEvtSelection* selection = doc->GetSelection();
    auto selected = [&] {
        std::vector<int> keys;
        for (int i = 0; i < clip->GetEventCount(); ++i)
            if (selection->IsEventSelected(clip, i))
                keys.push_back(clip->GetEventPtr(i, nullptr)->GetKey());
        return keys;
    };
    auto click = [&](QPoint at, Qt::KeyboardModifiers mods) {
        SendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
        SendMouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
    };
    const QPoint c = Head(0, 60), e = Head(T, 64), g = Head(2 * T, 67);
    const struct {
        QPoint at;
        Qt::KeyboardModifiers mods;
        std::vector<int> after;
    } clicks[] = {
        {e, Qt::NoModifier, {64}},           // the selection becomes the note
        {g, Qt::ShiftModifier, {64, 67}},    // Shift adds
        {c, Qt::ControlModifier, {60, 64, 67}}, // Ctrl adds
        {g, Qt::ShiftModifier, {60, 64, 67}},   // Shift on a selected one changes nothing
        {e, Qt::ControlModifier, {60, 67}},     // Ctrl on a selected one takes it out at release
        {c, Qt::NoModifier, {60, 67}},          // a plain click on a selected one keeps all
        {QPoint(view->width() - 5, view->height() - 5), Qt::NoModifier, {}}, // elsewhere clears
    };
    for (const auto& k : clicks) {
        click(k.at, k.mods);
        EXPECT_EQ(selected(), k.after) << k.at.x() << "," << k.at.y();
        EXPECT_EQ(tool->GetMode(), 0);
    }
    click(e, Qt::NoModifier);
    Grab(frame, "select_clicked.png");

    // Two pixels keep the press pending; three start the drag; so do 300 ms held still. The
    // press put the pointer on the head's centre, from where the moves count.
    StaffHit onE;
    ASSERT_EQ(view->HitTest(e, onE, true, false, false), HitNote);
    const QPoint centre(onE.x, onE.y);
    // The moves the window system makes of the pointer put onto the heads arrive first.
    QApplication::processEvents();
    SendMouse(view, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, centre + QPoint(2, -2), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(tool->GetMode(), 1);
    SendMouse(view, QEvent::MouseMove, centre + QPoint(3, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(tool->GetMode(), 2);
    // Back where it started: the drop moves nothing.
    SendMouse(view, QEvent::MouseMove, centre, Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(tool->GetMode(), 0);
    SendMouse(view, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    QTest::qWait(150);
    EXPECT_EQ(tool->GetMode(), 1);
    QTest::qWait(250);
    EXPECT_EQ(tool->GetMode(), 2);
    SendMouse(view, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Steps(), 0);
}

TEST_F(StaffToolsTest, ABandSelectsTheNotesInsideAndCtrlTakesThemOut)
{
    Key(view, Qt::Key_S);
    CTrkEvtSelection* selection = doc->GetSelection();
    auto selected = [&] {
        std::vector<int> keys;
        for (int i = 0; i < clip->GetEventCount(); ++i)
            if (selection->IsEventSelected(clip, i))
                keys.push_back(clip->GetEventPtr(i, nullptr)->GetKey());
        return keys;
    };
    const QPoint e = Head(T, 64), g = Head(2 * T, 67);
    const int top = view->GetLayout()->GetStaff(0).y - view->GetLayout()->GetOriginY();
    const int S = view->GetLayout()->GetMetrics().staffSpace;
    // From above the staff before E to below it after G: E and G, not C or B.
    const QPoint from(e.x() - 4, top - 2 * S), to(g.x() + 6, top + 6 * S);
    SendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(view->GetBand(), QRect(from, to).normalized());
    Grab(frame, "select_band.png");
    SendMouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(view->GetBand().isEmpty());
    EXPECT_EQ(selected(), (std::vector<int>{64, 67}));
    // With Ctrl at the release the same band takes them out again; Esc ends a band taking nothing.
    DragLeft(view, {from, to}, Qt::ControlModifier);
    EXPECT_TRUE(selected().empty());
    SendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Key(view, Qt::Key_Escape);
    SendMouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(selected().empty());
    EXPECT_TRUE(view->GetBand().isEmpty());
}

// A band or a drag that moves paints again only the strips of the old and the new frame, never
// the notation under them.
TEST_F(StaffToolsTest, BandAndDragMovesRepaintOnlyTheOverlaysStrips)
{
    struct PaintLog : QObject {
        QRegion region;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                region += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } log;
    Key(view, Qt::Key_S);
    view->repaint();
    view->installEventFilter(&log);
    // Each move: what was painted lies in thin strips, a small part of the view.
    auto checkMove = [&](QPoint to, const char* what) {
        SCOPED_TRACE(what);
        log.region = QRegion();
        SendMouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(log.region.isEmpty());
        int64_t area = 0;
        for (const QRect& r : log.region) {
            area += int64_t(r.width()) * r.height();
            EXPECT_LE(std::min(r.width(), r.height()), 16) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        }
        EXPECT_LT(area, int64_t(view->width()) * view->height() / 8);
    };
    const QPoint from(view->width() - 20, view->height() - 20);
    SendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        checkMove(from - QPoint(60 * step, 40 * step), "band");
    SendMouse(view, QEvent::MouseButtonRelease, from - QPoint(240, 160), Qt::LeftButton, Qt::NoButton);

    const QPoint c = Head(0, 60);
    SendMouse(view, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, c + QPoint(4, 0), Qt::NoButton, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_FALSE(view->GetDragRect().isEmpty());
    const QPoint d = Head(5 * T, 62);
    checkMove(QPoint(d.x(), c.y()), "drag");
    checkMove(QPoint(d.x(), c.y() - view->GetLayout()->GetMetrics().staffSpace), "drag");
    Key(view, Qt::Key_Escape);
    SendMouse(view, QEvent::MouseButtonRelease, c, Qt::LeftButton, Qt::NoButton);
    view->removeEventFilter(&log);
    EXPECT_EQ(Steps(), 0);
}

// On a G-major staff, D and B selected and dragged up two staff steps become F# and D (steps of
// the key); with the right button pressed during the drag they move by the pointer's half steps,
// F# and D#. A drag that would put a note before time 0 drops nothing; Ctrl at the release copies.
TEST_F(StaffToolsTest, DraggingTheSelectionMovesByStepsOfTheKeyOrByHalfStepsWithTheRightButton)
{
    MeterKeyEntry g = doc->GetSong()->GetMeterKeyMap()->GetEntry(0);
    g.key = 1;
    ASSERT_TRUE(doc->GetSong()->GetMeterKeyMap()->SetEntry(0, g, true));
    while (clip->GetEventCount() > 0)
        clip->DeleteEvents(0, 1);
    for (const auto& [beat, key] : {std::pair{1, 62}, std::pair{2, 71}}) {
        CEvent e;
        e.Init(CEvent::Note, beat * T);
        e.SetKey(key);
        e.SetVelocity(90);
        e.SetDuration(T - 10);
        ASSERT_TRUE(clip->AppendEvent(e));
    }
    doc->NotifyViews(nullptr, hintMeterKeyMap, -1);
    doc->NotifyViews(nullptr, hintTrackReplaced, 0);
    view->repaint();
    Key(view, Qt::Key_S);
    const int S = view->GetLayout()->GetMetrics().staffSpace;
    auto selectBoth = [&] {
        const QPoint d = Head(T, 62), b = Head(2 * T, 71);
        SendMouse(view, QEvent::MouseButtonPress, d, Qt::LeftButton, Qt::LeftButton);
        SendMouse(view, QEvent::MouseButtonRelease, d, Qt::LeftButton, Qt::NoButton);
        SendMouse(view, QEvent::MouseButtonPress, b, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
        SendMouse(view, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
        return d;
    };
    // Up two staff steps (one staff space) from D.
    QPoint d = selectBoth();
    SendMouse(view, QEvent::MouseButtonPress, d, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, d - QPoint(0, 4), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, d - QPoint(0, S), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(view->GetDragRect().isEmpty());
    Grab(frame, "select_drag.png");
    SendMouse(view, QEvent::MouseButtonRelease, d - QPoint(0, S), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(view->GetDragRect().isEmpty());
    EXPECT_EQ(Keys(), (std::vector<int>{66, 74}));
    EXPECT_EQ(Steps(), 1);
    std::string name;
    doc->GetUndoHistory().GetUndoMenuText(name);
    EXPECT_NE(name.find("Drag Move"), std::string::npos) << name;
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Keys(), (std::vector<int>{62, 71}));

    // The same with the right button pressed during the drag: half steps.
    d = selectBoth();
    SendMouse(view, QEvent::MouseButtonPress, d, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, d - QPoint(0, 4), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonPress, d - QPoint(0, 4), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    SendMouse(view, QEvent::MouseMove, d - QPoint(0, S), Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    SendMouse(view, QEvent::MouseButtonRelease, d - QPoint(0, S), Qt::RightButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, d - QPoint(0, S), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Keys(), (std::vector<int>{66, 75}));
    ASSERT_TRUE(doc->GetUndoHistory().Undo());

    // From B a beat to the left would start D before 0: nothing drops.
    d = selectBoth();
    const QPoint b = Head(2 * T, 71);
    const int before = Steps();
    SendMouse(view, QEvent::MouseButtonPress, b, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, b - QPoint(4, 0), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, QPoint(0, b.y()), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, QPoint(0, b.y()), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Steps(), before);
    EXPECT_EQ(Keys(), (std::vector<int>{62, 71}));

    // Ctrl at the release copies, a beat to the right.
    SendMouse(view, QEvent::MouseButtonPress, d, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, d + QPoint(4, 0), Qt::NoButton, Qt::LeftButton);
    const QPoint right(b.x(), d.y());
    SendMouse(view, QEvent::MouseMove, right, Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, right, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(Keys(), (std::vector<int>{62, 62, 71, 71}));
    doc->GetUndoHistory().GetUndoMenuText(name);
    EXPECT_NE(name.find("Drag Copy"), std::string::npos) << name;
}

// A drag the song cannot take shows "NODROP" and drops nothing: a note pushed above 127, or an
// event pushed onto a track entry below the view's last. Delete during a drag deletes the
// selection at once and moves nothing, but not with Ctrl; Esc ends a drag with the song unchanged.
TEST_F(StaffToolsTest, RefusedDropsShowNoDropAndDeleteOrEscEndADrag)
{
    CEvent high;
    high.Init(CEvent::Note, 9 * T);
    high.SetKey(125);
    high.SetVelocity(90);
    high.SetDuration(T - 10);
    ASSERT_TRUE(clip->AppendEvent(high));
    CTrack* second = doc->EnsureTrackWithStream(1);
    ASSERT_TRUE(second);
    CEvent low(high);
    low.Init(CEvent::Note, 0);
    low.SetKey(55);
    ASSERT_TRUE(second->GetStreams().GetAt(0)->AppendEvent(low));
    std::map<int, CTrack*> picked{{0, doc->GetSong()->GetTrack(0)}, {1, second}};
    ASSERT_TRUE(view->ApplyPickedTracks(picked));
    view->repaint();
    Key(view, Qt::Key_S);
    CTrkEvtSelection* selection = doc->GetSelection();
    const std::vector<int> keys = Keys();
    auto click = [&](QPoint pt, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        SendMouse(view, QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton, mods);
        SendMouse(view, QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton, mods);
    };
    // Press on the note and drag it to the point; the gesture stays open.
    auto dragTo = [&](QPoint from, QPoint to) {
        SendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        SendMouse(view, QEvent::MouseMove, from + QPoint(0, 4), Qt::NoButton, Qt::LeftButton);
        SendMouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    };
    auto release = [&](QPoint at) {
        SendMouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    };
    const int S = view->GetLayout()->GetMetrics().staffSpace;
    const qint64 noDrop = CStaffTool::NoDropCursor().pixmap().cacheKey();

    struct Refused {
        const char* what;
        std::function<QPoint()> select; // selects and answers the note pressed
        QPoint by;
    };
    const QPoint c = Head(0, 60);
    const Refused refused[] = {
        {"a note pushed above 127",
         [&] {
             click(c);
             selection->SelectEvent(clip, clip->GetEventCount() - 1);
             return c;
         },
         QPoint(0, -S)},
        {"a note of the second track pushed onto a third",
         [&] {
             click(c);
             click(Head(0, 55), Qt::ShiftModifier);
             return c;
         },
         Head(0, 55) - c},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        const QPoint from = r.select();
        dragTo(from, from + r.by);
        EXPECT_EQ(view->cursor().pixmap().cacheKey(), noDrop);
        release(from + r.by);
        EXPECT_EQ(Keys(), keys);
        EXPECT_EQ(Steps(), 0);
    }

    // Delete during a drag: E goes at once, in one step, and the release moves nothing.
    const QPoint e = Head(T, 64);
    click(e);
    dragTo(e, e + QPoint(0, -S));
    Key(view, Qt::Key_Delete);
    EXPECT_TRUE(view->GetDragRect().isEmpty());
    release(e + QPoint(0, -S));
    std::vector<int> without = keys;
    without.erase(std::find(without.begin(), without.end(), 64));
    EXPECT_EQ(Keys(), without);
    EXPECT_EQ(Steps(), 1);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    ASSERT_EQ(Keys(), keys);

    // With Ctrl held (as the window system reports it) Delete deletes nothing; Esc neither.
    QWindow* window = view->window()->windowHandle();
    for (const bool ctrl : {true, false}) {
        SCOPED_TRACE(ctrl ? "Ctrl+Delete" : "Esc");
        click(e);
        dragTo(e, e + QPoint(0, -S));
        if (ctrl) {
            QTest::keyClick(window, Qt::Key_Delete, Qt::ControlModifier);
            QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
        } else {
            Key(view, Qt::Key_Escape);
        }
        EXPECT_TRUE(view->GetDragRect().isEmpty());
        release(e + QPoint(0, -S));
        EXPECT_EQ(Keys(), keys);
        EXPECT_FALSE(doc->GetUndoHistory().CanUndo()); // the deletion undone above is all there was
    }
    EXPECT_EQ(QApplication::keyboardModifiers(), Qt::NoModifier);
}

} // namespace

// A file python3-mido wrote, in G major: D and B dragged up two staff steps become F# and D in
// one undo step, and the file saved then holds them for mido at the same times.
TEST_F(StaffViewFixture, ADragOnAFileOfAnotherProgramIsSavedWithTheMovedNotes)
{
    const std::string made = home.Path() + "/gmajor.mid", saved = home.Path() + "/moved.mid";
    const std::string script = "/usr/bin/python3 " + hd::test::SourcePath("tests/views/staff/staff_song.py") + " ";
    Run(script + "make " + made + " 2>/dev/null");
    if (!QFile::exists(QString::fromStdString(made)))
        GTEST_SKIP() << "python3-mido is missing";
    ASSERT_TRUE(OpenDocument(made));
    CTrack* notes = nullptr;
    for (int i = 0; i < 64 && !notes; ++i)
        if (CTrack* t = doc->GetSong()->GetTrack(i); t && t->GetEventCount() > 0)
            notes = t;
    ASSERT_TRUE(notes);
    doc->SetCurrentTrack(notes->GetNumber());
    CStaffViewFrame* frame = OpenStaff();
    ASSERT_TRUE(frame);
    CStaffView* view = frame->GetStaffView();
    view->setFocus();
    Key(view, Qt::Key_S);
    const int T = doc->GetSong()->GetTimebase();
    auto head = [&](int32_t time, int key) {
        for (int x = 0; x < view->width(); ++x)
            for (int y = 0; y < view->height(); y += 2) {
                StaffHit hit;
                if (view->HitTest({x, y}, hit, true, false, false) == HitNote && hit.event.GetKey() == key &&
                    hit.event.GetTime() == time)
                    return QPoint(x + 2, y);
            }
        ADD_FAILURE() << "no head of key " << key;
        return QPoint(-1, -1);
    };
    const QPoint d = head(T, 62), b = head(2 * T, 71);
    SendMouse(view, QEvent::MouseButtonPress, d, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, d, Qt::LeftButton, Qt::NoButton);
    SendMouse(view, QEvent::MouseButtonPress, b, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(view, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    const int before = doc->GetUndoHistory().GetCount();
    const QPoint up = d - QPoint(0, view->GetLayout()->GetMetrics().staffSpace);
    SendMouse(view, QEvent::MouseButtonPress, d, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, d - QPoint(0, 4), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, up, Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, up, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), before + 1);
    ASSERT_TRUE(OnSaveDocument(*doc, saved));
    EXPECT_EQ(Run(script + "read " + saved), "480 66 470\n960 74 470\n");
}
// A press on a note puts the pointer onto the head's centre. A band held past the right edge
// scrolls a beat every 100 ms without the mouse moving, its fixed corner going with its measure,
// and takes the notes it passed over; a drag held past the edge scrolls the same way.
TEST_F(StaffToolsTest, BandAndDragHeldPastTheEdgeGoOnScrolling)
{
    Key(view, Qt::Key_S);
    view->SetDisplayPointSize(96); // little more than a measure shown
    QApplication::processEvents();
    ASSERT_EQ(view->GetLeftTime(), 0);
    const QPoint e = Head(T, 64);
    StaffHit hit;
    ASSERT_EQ(view->HitTest(e, hit, true, false, false), HitNote);
    SendMouse(view, QEvent::MouseButtonPress, e + QPoint(2, 1), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(QCursor::pos(), view->mapToGlobal(QPoint(hit.x, hit.y)));
    SendMouse(view, QEvent::MouseButtonRelease, e + QPoint(2, 1), Qt::LeftButton, Qt::NoButton);

    // The band from just before E, above the staff, to past the right edge.
    const int top = view->GetLayout()->GetStaff(0).y - view->GetLayout()->GetOriginY();
    const int S = view->GetLayout()->GetMetrics().staffSpace;
    const QPoint from(e.x() - 2 * S / 3, top - 2 * S), outside(view->width() + 6, top + 6 * S);
    QWindow* window = view->window()->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, InWindow(from));
    QTest::mouseMove(window, InWindow(from + QPoint(20, 20)));
    EXPECT_EQ(view->GetBand().topLeft(), from);
    QTest::mouseMove(window, InWindow(outside));
    const int32_t first = view->GetLeftTime();
    EXPECT_EQ(first, T);
    Wait(5 * CMouseAutoRepeat::kMsec + 50);
    const int32_t held = view->GetLeftTime();
    EXPECT_GE(held, first + 3 * T);
    // E's measure went off the left edge: so did the band's fixed corner.
    EXPECT_EQ(view->GetBand().left(), -1);
    Grab(frame, "select_band_scrolled.png");
    QTest::mouseRelease(window, Qt::LeftButton, {}, InWindow(outside));
    const int32_t released = view->GetLeftTime();
    Wait(3 * CMouseAutoRepeat::kMsec);
    EXPECT_EQ(view->GetLeftTime(), released);
    // From E to whatever the right edge showed at the release: not C, at least E to D.
    const std::vector<int> taken = Selected();
    ASSERT_GE(taken.size(), 5u);
    EXPECT_EQ(std::vector<int>(taken.begin(), taken.begin() + 5), (std::vector<int>{64, 67, 71, 62, 65}));

    // A drag of the selection held past the left edge scrolls back.
    view->ScrollHorizontally(5, 2);
    const int32_t bar2 = view->GetLeftTime();
    ASSERT_GT(bar2, 0);
    const QPoint d = Head(5 * T, 62);
    QTest::mousePress(window, Qt::LeftButton, {}, InWindow(d));
    QTest::mouseMove(window, InWindow(d + QPoint(4, 0)));
    QTest::mouseMove(window, InWindow(QPoint(-6, d.y())));
    Wait(2 * CMouseAutoRepeat::kMsec + 50);
    EXPECT_LT(view->GetLeftTime(), bar2);
    Key(view, Qt::Key_Escape);
    QTest::mouseRelease(window, Qt::LeftButton, {}, InWindow(QPoint(-6, d.y())));
    EXPECT_EQ(Steps(), 0);
}

// Bands at bar lines, and hairpins: a band starting exactly at a bar line takes what is shown
// there from half a grid step before it; one ending exactly at a bar line stops half a grid step
// and a tick before it; a hairpin is taken only when its end lies inside.
TEST_F(StaffToolsTest, BandsAtBarLinesAndHairpinsByTheirEnds)
{
    while (clip->GetEventCount() > 0)
        clip->DeleteEvents(0, 1);
    const int half = view->GetStaffDoc()->halfGridTicks;
    ASSERT_GT(half, 5);
    auto note = [&](int32_t t, int key) {
        CEvent e;
        e.Init(CEvent::Note, t);
        e.SetKey(key);
        e.SetVelocity(90);
        e.SetDuration(T / 2);
        ASSERT_TRUE(clip->AppendEvent(e));
    };
    auto hairpin = [&](int32_t t, int duration) {
        CEvent e;
        e.Init(CEvent::Hairpin, t);
        e.SetCrescendo(true);
        e.SetDuration(duration);
        ASSERT_TRUE(clip->AppendEvent(e));
    };
    hairpin(T, 2 * T);      // ends in measure 1
    note(4 * T - 5, 60);    // shown at bar line 2
    hairpin(5 * T, 4 * T);  // ends in measure 3
    note(5 * T, 62);
    note(8 * T - 5, 64);    // shown at bar line 3
    doc->NotifyViews(nullptr, hintTrackReplaced, 0);
    view->repaint();
    Key(view, Qt::Key_S);
    // The x where the (unsnapped) time is exactly t.
    auto xAt = [&](int32_t t) {
        for (int x = 0; x < view->width(); ++x)
            if (view->TimeAtX(x, false) == t)
                return x;
        ADD_FAILURE() << "no x at " << t;
        return 0;
    };
    // Kinds and keys of what is selected, in the clip's order.
    auto taken = [&] {
        std::vector<int> what;
        for (int i = 0; i < clip->GetEventCount(); ++i)
            if (doc->GetSelection()->IsEventSelected(clip, i)) {
                const CEvent* e = clip->GetEventPtr(i, nullptr);
                what.push_back(e->GetType() == CEvent::Note ? e->GetKey() : -e->GetType());
            }
        return what;
    };
    const int top = view->GetLayout()->GetStaff(0).y - view->GetLayout()->GetOriginY();
    const int S = view->GetLayout()->GetMetrics().staffSpace;
    const int above = top - 2 * S, below = top + 12 * S;
    const int hairpinKind = -CEvent::Hairpin;
    const struct {
        int32_t from, to;
        std::vector<int> taken;
    } bands[] = {
        {4 * T, 8 * T, {60, 62}},          // from bar 2 to bar 3: not what bar 3 shows
        {0, 3 * T, {hairpinKind}},         // the first hairpin ends inside, the note before bar 2 not
        {4 * T, 9 * T + T / 2, {60, hairpinKind, 62, 64}},
    };
    for (const auto& b : bands) {
        SCOPED_TRACE(std::to_string(b.from) + ".." + std::to_string(b.to));
        doc->GetSelection()->SelectNone();
        DragLeft(view, {QPoint(xAt(b.from), above), QPoint(xAt(b.to), below)});
        EXPECT_EQ(taken(), b.taken);
    }
    Grab(frame, "select_band_bar_lines.png");
}

// A band from below one staff's lyrics to above the next staff's chord names takes neither;
// reaching into both rows takes both.
TEST_F(StaffToolsTest, ABandBetweenTwoStavesTakesNeitherTheLyricsAboveNorTheChordsBelow)
{
    CTrack* second = doc->EnsureTrackWithStream(1);
    ASSERT_TRUE(second);
    CStream* other = second->GetStreams().GetAt(0);
    CEvent lyric;
    lyric.InitText(CEvent::Lyric, "la");
    lyric.SetTime(T);
    ASSERT_TRUE(clip->InsertEvents(clip->FindTime(T), lyric, 1));
    CEvent chord;
    chord.InitText(CEvent::Chord, "Am7");
    chord.SetTime(T);
    ASSERT_TRUE(other->AppendEvent(chord));
    std::map<int, CTrack*> both{{0, doc->GetSong()->GetTrack(0)}, {1, second}};
    ASSERT_TRUE(view->ApplyPickedTracks(both));
    view->repaint();
    Key(view, Qt::Key_S);
    const CStaffLayout& layout = *view->GetLayout();
    ASSERT_EQ(layout.GetStaffCount(), 2);
    const int S = layout.GetMetrics().staffSpace;
    const int bottom0 = layout.GetStaff(0).y - layout.GetOriginY() + 4 * S;
    const int top1 = layout.GetStaff(1).y - layout.GetOriginY();
    auto scaled = [&](EStaffFont font, int num, int den) {
        return StaffMulDiv(StaffMulDiv(view->GetStaffDoc()->fonts[font].size, num, den), S, 128);
    };
    const int belowLyrics = bottom0 + 2 * S + scaled(StaffFontExpr, 1, 2) + 2;
    const int aboveChords = top1 - scaled(StaffFontChordText, 1, 3) - S - 2;
    ASSERT_LT(belowLyrics, aboveChords);
    auto selectedKinds = [&] {
        std::vector<int> kinds;
        for (CStream* c : {clip, other})
            for (int i = 0; i < c->GetEventCount(); ++i)
                if (doc->GetSelection()->IsEventSelected(c, i))
                    kinds.push_back(c->GetEventPtr(i, nullptr)->GetType());
        return kinds;
    };
    const int x0 = 2, x1 = view->width() / 2;
    DragLeft(view, {QPoint(x0, belowLyrics), QPoint(x1, aboveChords)});
    EXPECT_TRUE(selectedKinds().empty());
    DragLeft(view, {QPoint(x0, bottom0 + 2), QPoint(x1, top1 - 2)});
    EXPECT_EQ(selectedKinds(), (std::vector<int>{CEvent::Lyric, CEvent::Chord}));
    Grab(frame, "select_band_between_staves.png");
}
