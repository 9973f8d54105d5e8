// The note tools driven by mouse and key events on the note pane of a piano roll opened from the
// View menu, each change checked on the song and in the undo history.
#include "PianoRollFixture.h"

#include "editing/DragDropOptions.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "resources/CommandIds.h"
#include "song/Event.h"
#include "views/piano/NoteTools.h"
#include "views/timeline/TimelineGutter.h"
#include "support/TestPlayTransport.h"
#include "support/TrackEvents.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

// What the audition sends through the document's transport, in order: (key, on).
class AuditionSpy : public IPlayTransport {
public:
    void SendTrackEventNow(const CTrack*, const CEvent& event) override
    {
        if (event.GetType() == CEvent::Note)
            sent.emplace_back(event.GetKey(), event.GetVelocity() > 0);
    }
    std::vector<std::pair<int, bool>> sent;
};

struct Note {
    int32_t time;
    int key;
    int duration;
    int velocity;
    bool operator==(const Note&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Note& n)
{
    return os << "{t " << n.time << " k " << n.key << " d " << n.duration << " v " << n.velocity << "}";
}

} // namespace

class NoteToolsTest : public PianoRollFixture {
protected:
    void SetUp() override
    {
        PianoRollFixture::SetUp();
        SetDragDropAskHook([](CDragDropOptions&, bool, bool, bool) { return true; });
    }
    void TearDown() override
    {
        heard.reset();
        SetDragDropAskHook(nullptr);
        PianoRollFixture::TearDown();
    }

    // A new song with track 2 "Bass" holding the notes (time, key, duration), its piano roll open
    // with snapping to quarter notes.
    void Open(std::initializer_list<std::tuple<int32_t, int, int>> notes)
    {
        doc = app->OpenDocumentFile(std::string());
        ASSERT_TRUE(doc);
        heard.emplace(*doc, spy);
        CTrack* track = doc->EnsureTrackWithStream(2);
        ASSERT_TRUE(track);
        track->SetName("Bass");
        CStream* clip = track->GetStreams().GetAt(0);
        for (auto [t, key, d] : notes) {
            CEvent e;
            e.Init(CEvent::Note, t);
            e.SetKey(key);
            e.SetVelocity(90);
            e.SetDuration(d);
            ASSERT_TRUE(clip->InsertEvents(clip->FindTime(t + 1), e, 1));
        }
        doc->GetSong()->SetNow(0);
        doc->SetCurrentTrack(2);
        doc->GetUndoHistory().Clear();
        ASSERT_TRUE(OpenView(doc, CPianoRollViewFactory::kCommand));
        QApplication::processEvents();
        frame = dynamic_cast<CPianoRollViewFrame*>(GetAppMdiArea()->activeSubWindow());
        ASSERT_TRUE(frame);
        frame->showMaximized();
        QApplication::processEvents();
        pane = frame->GetNotePane();
        ruler = frame->GetTimeRuler();
        ASSERT_TRUE(pane && ruler);
        tpq = doc->GetSong()->GetTimebase();
        ruler->RestoreZoom(20, 0);
        ruler->SyncPanes();
        ruler->GetSnapGrid().SetGrid(tpq);
        ruler->GetSnapGrid().Enable(true);
        frame->SetTopKey(72);
        R = pane->RowHeight();
    }

    std::vector<Note> Notes() const
    {
        std::vector<Note> out;
        for (const TrackEvent& te : EventsOnTrack(doc->GetSong()->GetTrack(2))) {
            const CEvent e = te.Copy();
            if (e.GetType() == CEvent::Note)
                out.push_back({e.GetTime(), e.GetKey(), e.GetDuration(), e.GetVelocity()});
        }
        std::sort(out.begin(), out.end(), [](const Note& a, const Note& b) {
            return std::tie(a.time, a.key) < std::tie(b.time, b.key);
        });
        return out;
    }
    // The middle of a key's row and the x of a time plus some ticks.
    int Y(int key) const { return R * (pane->GetTopKey() - key) + R / 2; }
    int X(int32_t t) const { return pane->XOfTime(t); }
    QPoint At(int32_t t, int key) const { return QPoint(X(t), Y(key)); }
    int SelectedCount() const
    {
        int n = 0;
        CTrack* track = doc->GetSong()->GetTrack(2);
        CStream* clip = track->GetStreams().GetAt(0);
        for (int i = 0; i < clip->GetEventCount(); ++i)
            n += doc->GetSelection()->IsEventSelected(clip, i) ? 1 : 0;
        return n;
    }
    void Tool(int id) { frame->OnCmdMsg(id, nullptr); }
    // Mouse input through the window system (InWindow), at a point of a widget; the posted commands
    // it causes run before this returns.
    static void ScreenClick(QWidget* w, QPoint pt, bool twice = false)
    {
        QWindow* window = w->window()->windowHandle();
        if (twice)
            QTest::mouseDClick(window, Qt::LeftButton, {}, InWindow(w, pt));
        else
            QTest::mouseClick(window, Qt::LeftButton, {}, InWindow(w, pt));
        QApplication::processEvents();
    }

    AuditionSpy spy;
    std::optional<TestTransportScope> heard;
    CPianoRollViewFrame* frame = nullptr;
    CPianoRollView* pane = nullptr;
    CTimeRulerView* ruler = nullptr;
    int tpq = 120;
    int R = 1;
};

TEST_F(NoteToolsTest, TheTitleNamesTheSongTheViewAndTheTrack)
{
    Open({{0, 60, 120}});
    doc->SetModifiedFlag(false);
    frame->OnUpdateFrameTitle();
    const std::string title = frame->windowTitle().toStdString();
    EXPECT_EQ(title, doc->GetFileNameOrUntitled() + " - Piano Roll - Track 3 Bass");
}

TEST_F(NoteToolsTest, DrawingInEmptySpaceMakesOneNoteOnTheGridAsOneUndoStep)
{
    Open({{0, 60, 120}});
    Tool(ID_TOOL_DRAW);
    // A click a little after the third beat, on key 65.
    const QPoint pt = At(2 * tpq + tpq / 5, 65);
    DragLeft(pane, {pt});
    EXPECT_EQ(Notes(), (std::vector<Note>{{0, 60, 120, 90}, {2 * tpq, 65, tpq, 100}}));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Notes(), (std::vector<Note>{{0, 60, 120, 90}}));
    Grab(frame, "draw_undone.png");
}

TEST_F(NoteToolsTest, DrawToolMovesByTheFrontThirdChangesPitchByTheMiddleAndLengthByTheEnd)
{
    Open({{4 * tpq, 60, 2 * tpq}});
    Tool(ID_TOOL_DRAW);
    // Front third: two grid steps later, the key stays.
    DragLeft(pane, {At(4 * tpq + 10, 60), At(6 * tpq + 10, 60 + 1), At(6 * tpq + 10, 60)});
    EXPECT_EQ(Notes(), (std::vector<Note>{{6 * tpq, 60, 2 * tpq, 90}}));
    // Middle third: three rows up, heard at each key in turn, each silenced before the next.
    spy.sent.clear();
    const int32_t mid = 6 * tpq + tpq;
    DragLeft(pane, {At(mid, 60), At(mid, 61), At(mid, 62), At(mid, 63)});
    EXPECT_EQ(Notes(), (std::vector<Note>{{6 * tpq, 63, 2 * tpq, 90}}));
    EXPECT_EQ(spy.sent, (std::vector<std::pair<int, bool>>{
                            {60, true}, {60, false}, {61, true}, {61, false}, {62, true}, {62, false}, {63, true},
                            {63, false}}));
    // Last third: the end follows the mouse to the absolute grid.
    DragLeft(pane, {At(8 * tpq - 5, 63), At(9 * tpq + 10, 63)});
    EXPECT_EQ(Notes(), (std::vector<Note>{{6 * tpq, 63, 3 * tpq, 90}}));
    // Three changes, three steps back to where it was.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Notes(), (std::vector<Note>{{4 * tpq, 60, 2 * tpq, 90}}));
}

TEST_F(NoteToolsTest, DrawWithCtrlCopiesAndADragPastTheStartLandsAtZero)
{
    Open({{2 * tpq, 60, tpq}});
    Tool(ID_TOOL_DRAW);
    DragLeft(pane, {At(2 * tpq + 5, 60), At(4 * tpq + 5, 60)}, Qt::ControlModifier);
    EXPECT_EQ(Notes(), (std::vector<Note>{{2 * tpq, 60, tpq, 90}, {4 * tpq, 60, tpq, 90}}));
    DragLeft(pane, {At(2 * tpq + 5, 60), QPoint(-40, Y(60))});
    EXPECT_EQ(Notes(), (std::vector<Note>{{0, 60, tpq, 90}, {4 * tpq, 60, tpq, 90}}));
}

TEST_F(NoteToolsTest, EscapeDropsNothingAndDeleteDuringADragDeletesTheNote)
{
    Open({{2 * tpq, 60, tpq}, {4 * tpq, 62, tpq}});
    Tool(ID_TOOL_DRAW);
    SendMouse(pane, QEvent::MouseButtonPress, At(2 * tpq + 5, 60), Qt::LeftButton, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseMove, At(3 * tpq + 5, 60), Qt::NoButton, Qt::LeftButton);
    Key(pane, Qt::Key_Escape);
    SendMouse(pane, QEvent::MouseButtonRelease, At(3 * tpq + 5, 60), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Notes(), (std::vector<Note>{{2 * tpq, 60, tpq, 90}, {4 * tpq, 62, tpq, 90}}));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);
    SendMouse(pane, QEvent::MouseButtonPress, At(2 * tpq + 5, 60), Qt::LeftButton, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseMove, At(3 * tpq + 5, 60), Qt::NoButton, Qt::LeftButton);
    Key(pane, Qt::Key_Delete);
    SendMouse(pane, QEvent::MouseButtonRelease, At(3 * tpq + 5, 60), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Notes(), (std::vector<Note>{{4 * tpq, 62, tpq, 90}}));
}

TEST_F(NoteToolsTest, ErasingThreeNotesIsThreeUndoSteps)
{
    Open({{0, 60, tpq}, {tpq, 60, tpq}, {2 * tpq, 60, tpq}, {2 * tpq, 64, tpq}});
    Tool(ID_TOOL_ERASE);
    DragLeft(pane, {At(10, 60), At(tpq + 10, 60), At(2 * tpq + 10, 60), At(3 * tpq + 10, 60)});
    EXPECT_EQ(Notes(), (std::vector<Note>{{2 * tpq, 64, tpq, 90}}));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 3);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Notes().size(), 2u);
}

TEST_F(NoteToolsTest, ABandSelectsTheNotesWhollyInsideTheRowsItCovers)
{
    Open({{tpq, 71, tpq}, {tpq, 70, tpq}, {tpq, 69, tpq}, {2 * tpq, 70, 6 * tpq}, {tpq, 72, tpq}});
    Tool(ID_TOOL_SELECT);
    // From half a row down to three and a half: rows of keys top - 1 and top - 2 lie wholly inside.
    DragLeft(pane, {QPoint(1, R / 2), QPoint(X(4 * tpq), 3 * R + R / 2)});
    const std::vector<Note> all = Notes();
    CStream* clip = doc->GetSong()->GetTrack(2)->GetStreams().GetAt(0);
    std::vector<int> keys;
    for (int i = 0; i < clip->GetEventCount(); ++i)
        if (doc->GetSelection()->IsEventSelected(clip, i))
            keys.push_back(clip->GetEventPtr(i, nullptr)->GetKey());
    std::sort(keys.begin(), keys.end());
    // The long note reaches past the band's right edge.
    EXPECT_EQ(keys, (std::vector<int>{70, 71}));
    Grab(frame, "band_selected.png");
}

TEST_F(NoteToolsTest, DraggingTheSelectionMovesByOrToTheGridAndStopsAtZero)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode ? "Move to" : "Move by");
        Open({{tpq + 30, 60, tpq}, {2 * tpq + 30, 62, tpq}});
        ruler->SetSnapMoveMode(mode);
        Tool(ID_TOOL_SELECT);
        DragLeft(pane, {QPoint(1, Y(63) - R), QPoint(X(4 * tpq), Y(59) + R)});
        ASSERT_EQ(SelectedCount(), 2);
        // Two grid steps right, one row up.
        DragLeft(pane, {At(tpq + 40, 60), At(3 * tpq + 40, 61)});
        if (mode)
            EXPECT_EQ(Notes(), (std::vector<Note>{{3 * tpq, 61, tpq, 90}, {4 * tpq, 63, tpq, 90}}));
        else
            EXPECT_EQ(Notes(), (std::vector<Note>{{3 * tpq + 30, 61, tpq, 90}, {4 * tpq + 30, 63, tpq, 90}}));
        EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
        // Far to the left: the earliest lands at 0 ("Move by" keeps its offset from the grid).
        const int32_t first = Notes()[0].time;
        DragLeft(pane, {At(first + 10, 61), QPoint(X(first + 10) - X(6 * tpq), Y(61))});
        EXPECT_EQ(Notes()[0].time, mode ? 0 : 30);
        EXPECT_EQ(Notes()[1].time - Notes()[0].time, tpq);
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
        EXPECT_EQ(Notes(), (std::vector<Note>{{tpq + 30, 60, tpq, 90}, {2 * tpq + 30, 62, tpq, 90}}));
        frame->close();
        QApplication::processEvents();
    }
}

TEST_F(NoteToolsTest, DeleteDuringASelectionDragDeletesItUnlessCtrlIsHeld)
{
    Open({{tpq, 60, tpq}, {3 * tpq, 64, tpq}});
    Tool(ID_TOOL_SELECT);
    for (bool ctrl : {true, false}) {
        SendMouse(pane, QEvent::MouseButtonPress, At(tpq + 10, 60), Qt::LeftButton, Qt::LeftButton);
        SendMouse(pane, QEvent::MouseMove, At(2 * tpq + 10, 60), Qt::NoButton, Qt::LeftButton);
        Key(pane, Qt::Key_Delete, ctrl ? Qt::ControlModifier : Qt::NoModifier);
        SendMouse(pane, QEvent::MouseButtonRelease, At(2 * tpq + 10, 60), Qt::LeftButton, Qt::NoButton);
        if (ctrl)
            EXPECT_EQ(Notes().size(), 2u);
        else
            EXPECT_EQ(Notes(), (std::vector<Note>{{3 * tpq, 64, tpq, 90}}));
    }
}

TEST_F(NoteToolsTest, KeyboardDragPlaysEachKeyAndSelectsTheirNotesInTheWholeTrack)
{
    Open({{0, 59, tpq}, {tpq, 60, tpq}, {40 * tpq, 62, tpq}, {2 * tpq, 64, tpq}, {3 * tpq, 65, tpq}});
    CPianoRollLabelView* keys = frame->GetLabelPane();
    ASSERT_TRUE(keys);
    DragLeft(keys, {QPoint(5, Y(60)), QPoint(5, Y(61)), QPoint(5, Y(62)), QPoint(5, Y(63)), QPoint(5, Y(64))});
    EXPECT_EQ(spy.sent, (std::vector<std::pair<int, bool>>{{60, true}, {60, false}, {61, true}, {61, false},
                                                            {62, true}, {62, false}, {63, true}, {63, false},
                                                            {64, true}, {64, false}}));
    EXPECT_EQ(SelectedCount(), 3);
    // With Ctrl the same keys flip.
    DragLeft(keys, {QPoint(5, Y(64)), QPoint(5, Y(65))}, Qt::ControlModifier);
    EXPECT_EQ(SelectedCount(), 3);  // 64 off, 65 on
}

TEST_F(NoteToolsTest, ScrubSoundsANoteOnEnteringAndSilencesItOnLeaving)
{
    Open({{2 * tpq, 60, 2 * tpq}});
    Tool(ID_TOOL_SCRUB);
    DragLeft(pane, {At(tpq, 50), At(3 * tpq, 50), At(5 * tpq, 50)});
    EXPECT_EQ(spy.sent, (std::vector<std::pair<int, bool>>{{60, true}, {60, false}}));
    spy.sent.clear();
    DragLeft(pane, {At(3 * tpq, 50)});
    EXPECT_EQ(spy.sent, (std::vector<std::pair<int, bool>>{{60, true}, {60, false}}));
}

// The lasso button: a click gives one band (the tool comes back after it), a double-click locks it
// for any number of bands until the next click; holding Z gives bands until Z is let go.
TEST_F(NoteToolsTest, TheLassoEndsAfterOneBandUnlessADoubleClickLockedIt)
{
    Open({{0, 60, tpq}, {8 * tpq, 64, tpq}});
    QWidget* lasso = frame->GetGutter()->GetButton(ID_LASSO);
    ASSERT_TRUE(lasso && lasso->isVisible());
    const QPoint middle(lasso->width() / 2, lasso->height() / 2);
    auto band = [&] {
        DragLeft(pane, {At(tpq, 66), At(4 * tpq, 58)});
        QApplication::processEvents();
    };

    ScreenClick(lasso, middle);
    EXPECT_TRUE(frame->IsLassoMode());
    EXPECT_EQ(frame->GetCurrentTool(), 5);
    band();
    EXPECT_FALSE(frame->IsLassoMode());
    EXPECT_FALSE(frame->GetGutter()->IsLassoChecked());
    EXPECT_EQ(frame->GetCurrentTool(), 6);

    ScreenClick(lasso, middle, true);
    EXPECT_TRUE(frame->IsLassoMode());
    EXPECT_TRUE(frame->GetGutter()->IsLassoLocked());
    for (int i = 0; i < 2; ++i) {
        band();
        EXPECT_TRUE(frame->IsLassoMode()) << "band " << i;
        EXPECT_EQ(frame->GetCurrentTool(), 5);
    }
    Grab(frame, "lasso_locked.png");
    ScreenClick(lasso, middle);
    EXPECT_FALSE(frame->IsLassoMode());
    EXPECT_EQ(frame->GetCurrentTool(), 6);

    // Z held: bands until it is let go; let go during a band, the band's release ends it.
    Key(pane, Qt::Key_Z, Qt::NoModifier, false);
    EXPECT_TRUE(frame->IsLassoMode());
    band();
    EXPECT_TRUE(frame->IsLassoMode());
    SendMouse(pane, QEvent::MouseButtonPress, At(tpq, 66), Qt::LeftButton, Qt::LeftButton);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier);
    QApplication::sendEvent(pane, &up);
    EXPECT_TRUE(frame->IsLassoMode());
    SendMouse(pane, QEvent::MouseButtonRelease, At(4 * tpq, 58), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_FALSE(frame->IsLassoMode());
    EXPECT_EQ(frame->GetCurrentTool(), 6);
}

// A band dragged past the pane's right edge and held there scrolls on by itself, a quarter note
// per 100 ms, without the mouse moving; letting go stops it.
TEST_F(NoteToolsTest, ABandHeldPastTheRightEdgeGoesOnScrolling)
{
    Open({{0, 60, tpq}});
    Tool(ID_TOOL_SELECT);
    QWindow* window = pane->window()->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, InWindow(pane, At(tpq, 66)));
    QTest::mouseMove(window, InWindow(pane, At(2 * tpq, 62)));
    QTest::mouseMove(window, InWindow(pane, QPoint(pane->width() + 4, Y(62))));
    const int32_t first = pane->GetLeftTime();
    EXPECT_EQ(first, tpq);
    Wait(5 * CMouseAutoRepeat::kMsec + 50);
    const int32_t held = pane->GetLeftTime();
    EXPECT_GE(held, first + 3 * tpq);
    EXPECT_EQ(ruler->GetLeftTime(), held);
    QTest::mouseRelease(window, Qt::LeftButton, {}, InWindow(pane, QPoint(pane->width() + 4, Y(62))));
    const int32_t released = pane->GetLeftTime();
    Wait(3 * CMouseAutoRepeat::kMsec);
    EXPECT_EQ(pane->GetLeftTime(), released);
}

// The menu of empty space: the MIDI effects' popup (none installed here, so its placeholder
// goes), a separator and the
// ten transforms of the selection, enabled while notes are selected; a click on a note opens Note
// Properties instead (see NoteDialogsTest).
TEST_F(NoteToolsTest, TheMenuOfEmptySpaceOffersTheTransformsOfTheSelection)
{
    Open({{0, 60, tpq}});
    doc->GetSelection()->SelectEvent(doc->GetSong()->GetTrack(2)->GetStreams().GetAt(0), 0);
    std::vector<std::tuple<std::string, bool, bool>> items;   // text, enabled, sub-menu
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !items.empty())
            return;
        for (QAction* a : menu->actions())
            items.emplace_back(a->isSeparator() ? "-" : a->text().toStdString(), a->isEnabled(), a->menu() != nullptr);
        Grab(menu, "context-menu.png");
        menu->close();
    });
    poll.start();
    QContextMenuEvent event(QContextMenuEvent::Mouse, At(8 * tpq, 40), pane->mapToGlobal(At(8 * tpq, 40)));
    QApplication::sendEvent(pane, &event);
    poll.stop();
    const std::vector<std::tuple<std::string, bool, bool>> expected = {
        {"-", true, false},
        {"&Slide...", true, false}, {"&Quantize...", true, false}, {"&Groove Quantize...", true, false},
        {"&Interpolate...", true, false}, {"Lengt&h...", true, false}, {"&Retrograde", true, false},
        {"Tra&nspose...", true, false}, {"Scale &Velocity...", true, false}, {"Fit to Ti&me...", true, false},
        {"&Fit Improvisation", true, false},
    };
    EXPECT_EQ(items, expected);
}
