// The piano roll's controller pane and its value tools, driven by mouse events on the pane of a
// piano roll opened from the View menu on a file python3-mido wrote; every edit is saved and read
// back with mido.
#include "PianoRollFixture.h"
#include "support/TestPaths.h"

#include "document/DocFile.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoAction.h"
#include "editing/UndoHistory.h"
#include "resources/CommandIds.h"
#include "views/piano/ControllerEdits.h"
#include "views/piano/ControllerLabelView.h"
#include "views/piano/ControllerView.h"
#include "views/timeline/ScreenColors.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <tuple>

namespace {

// Checks the controller pane by what ends up in the saved file. OpenSong has a script write a
// song, keeps its events as rows and opens the song in a piano roll; a test then works the pane
// with mouse, combo box and keyboard events. After an edit the song is saved, the script lists the
// file's events as rows again, and these are compared with the first list or a copy changed by
// hand, so an undo must give back the first list exactly. The tests of the controller kinds and of
// scrolling come first and need no window.
struct Row {
    int32_t tick;
    std::string kind;
    int channel, a, b;
    bool operator==(const Row&) const = default;
};

// Lets googletest print readable rows when two lists differ.
std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << "{" << r.tick << " " << r.kind << " c" << r.channel << " " << r.a << " " << r.b << "}";
}

} // namespace

TEST(ControllerKind, EachKindTakesItsOwnEventsAndValues)
{
    // Puts a and b where each event type keeps them: a note's key and velocity, or a parameter's
    // number and value. The wheel and channel aftertouch have a single value, so they take a and
    // ignore b.
    auto make = [](int type, int channel, int a, int b) {
        CEvent e;
        e.Init(type, 0);
        e.SetChannel(channel);
        switch (type) {
        case CEvent::Note: e.SetKey(a); e.SetVelocity(b); break;
        case CEvent::Wheel: e.SetWheelValue(a); break;
        case CEvent::ChanAft: e.SetData1(a); break;
        default: e.SetParamNumber(a); e.SetParamValue(b, 0); break;
        }
        return e;
    };
    // kind, number, channel of the pane; the event; whether it belongs and with what value.
    const std::tuple<int, int, int, CEvent, bool, int> cases[] = {
        {SControllerKind::kVelocity, 0, 3, make(CEvent::Note, 9, 60, 77), true, 77},
        {SControllerKind::kVelocity, 0, 0, make(CEvent::Control, 0, 7, 5), false, 0},
        {SControllerKind::kWheel, 0, 2, make(CEvent::Wheel, 2, 12345, 0), true, 12345},
        {SControllerKind::kWheel, 0, 2, make(CEvent::Wheel, 3, 12345, 0), false, 0},
        {SControllerKind::kChanAft, 0, 0, make(CEvent::ChanAft, 0, 99, 0), true, 99},
        {SControllerKind::kControl, 7, 0, make(CEvent::Control, 0, 7, 90), true, 90},
        {SControllerKind::kControl, 7, 0, make(CEvent::Control, 0, 1, 90), false, 0},
        {SControllerKind::kRpn, 300, 1, make(CEvent::Rpn, 1, 300, 9000), true, 9000},
        {SControllerKind::kRpn, 300, 1, make(CEvent::Nrpn, 1, 300, 9000), false, 0},
        {SControllerKind::kNrpn, 5, 15, make(CEvent::Nrpn, 15, 5, 16383), true, 16383},
    };
    for (const auto& [kind, number, channel, event, belongs, value] : cases) {
        const SControllerKind k{kind, number, channel};
        int v = -1;
        // GetValue answers whether the event belongs to the pane's kind, number and channel, and
        // hands out its value. Velocity ignores the channel: the pane on channel 3 takes the note
        // on channel 9, while the wheel on channel 2 refuses an event on channel 3.
        EXPECT_EQ(k.GetValue(event, v), belongs) << kind;
        if (belongs) {
            EXPECT_EQ(v, value) << kind;
            // A velocity is part of a note, whose key and length the kind does not know, so there
            // is no event to make from it alone.
            if (kind != SControllerKind::kVelocity) {
                // What the tools make reads back as the same kind and value.
                int back = -1;
                EXPECT_TRUE(k.GetValue(k.MakeEvent(10, value), back)) << kind;
                EXPECT_EQ(back, value) << kind;
            }
        }
    }
}

TEST(ControllerKind, ScrollingKeepsTheTopBetweenOnePageAndTheMaximum)
{
    // code, pos, top; page 100 of 127 values.
    const std::tuple<unsigned, int, int, int> cases[] = {
        {0, 0, 127, 127}, {0, 0, 110, 111}, {1, 0, 101, 101}, {1, 0, 110, 109}, {2, 0, 110, 127},
        {3, 0, 127, 101}, {5, 20, 127, 107}, {5, 127, 127, 101}, {6, 0, 101, 127}, {7, 0, 127, 101},
    };
    // In these cases the top value stays between 101 and 127. A thumb position counts down from
    // the maximum, so 20 gives 127 - 20 = 107, while 127 would give 0 and is raised to 101. A page
    // up from 110 stops at 127.
    for (const auto& [code, pos, top, expected] : cases)
        EXPECT_EQ(ScrollTopValue(code, pos, top, 127, 100), expected) << code << " " << top;
    // A pane taller than the range keeps the maximum at its top.
    EXPECT_EQ(ScrollTopValue(1, 0, 127, 127, 300), 127);
}

// Holds the opened song, its piano roll and the reference rows for one test. OpenSong must run
// first, as the other helpers use the document and frame it sets up. The helpers process Qt's
// events before returning, so a test sees the pane after it has reacted.
class ControllerPaneTest : public PianoRollFixture {
protected:
    // Ends in a blank so that callers can append the script's command and file.
    static std::string Script() { return "/usr/bin/python3 " + hd::test::SourcePath("tests/views/piano/controller_song.py") + " "; }

    // The test song opened in a piano roll of its track "Ctl" with a 200-pixel controller row.
    void OpenSong()
    {
        path = home.Path() + "/ctl.mid";
        // The output tells success from failure: "ok" is printed only when the script ended well,
        // so an empty answer means no song was written.
        if (Run(Script() + "make " + path + " && echo ok").empty())
            GTEST_SKIP() << "python3-mido is missing";
        // Read before the program opens the file, so the reference owes nothing to the program's
        // own reading or writing.
        original = ReadRows(path);
        ASSERT_FALSE(original.empty());
        ASSERT_TRUE(OpenDocument(path));
        CSeq* song = doc->GetSong();
        int number = -1;
        // Looks the track up by name and keeps its key in the track map, because the track number
        // is that key and not the position i.
        for (int i = 0; i < song->GetTracks().GetCount(); ++i)
            if (std::string(song->GetTracks().GetValueAt(i)->GetName()) == "Ctl")
                number = song->GetTracks().GetKeyAt(i);
        ASSERT_GE(number, 0);
        doc->SetCurrentTrack(number);
        // Tests count undo steps from here, so whatever opening the file left in the history has
        // to go.
        doc->GetUndoHistory().Clear();
        ASSERT_TRUE(OpenView(doc, CPianoRollViewFactory::kCommand));
        QApplication::processEvents();
        frame = dynamic_cast<CPianoRollViewFrame*>(GetAppMdiArea()->activeSubWindow());
        ASSERT_TRUE(frame);
        // Maximized before the rows are set, so that there is room for the heights asked for
        // below.
        frame->showMaximized();
        QApplication::processEvents();
        frame->GetSplitter()->SetRowInfo(1, 250, 10);
        frame->GetSplitter()->SetRowInfo(2, 220, 10);
        frame->GetSplitter()->RecalcLayout();
        QApplication::processEvents();
        pane = dynamic_cast<CControllerView*>(frame->GetControllerPane());
        ASSERT_TRUE(pane);
        // The tests use rows far down in the pane, such as 127 for the wheel line, so a squeezed
        // layout stops here and not in a puzzling comparison later.
        ASSERT_GE(pane->height(), 150);
        // Two quarters to 96 pixels or so: the first notes are well apart.
        frame->GetTimeRuler()->SetZoom(48);
        frame->GetTimeRuler()->RestoreZoom(48, 0);
        QApplication::processEvents();
        // Tests turn ticks into columns with XOfTime and expect the song's first notes to be
        // visible, so the view has to start at 0.
        ASSERT_EQ(pane->GetLeftTime(), 0);
    }

    std::vector<Row> ReadRows(const std::string& file)
    {
        std::vector<Row> rows;
        std::istringstream in(Run(Script() + "read " + file + " 2>/dev/null"));
        Row r;
        // Stops at the first line that does not give all five fields. A failed script gives an
        // empty list, which is why OpenSong insists that the original is not empty.
        while (in >> r.tick >> r.kind >> r.channel >> r.a >> r.b)
            rows.push_back(r);
        return rows;
    }

    std::vector<Row> SaveAndRead()
    {
        // A new name for each save, so a failed save cannot be hidden by the file of an earlier
        // one.
        const std::string out = home.Path() + "/saved" + std::to_string(++saves) + ".mid";
        EXPECT_TRUE(OnSaveDocument(*doc, out));
        return ReadRows(out);
    }

    void Choose(int id, int index)
    {
        QComboBox* box = frame->GetCombo(id);
        ASSERT_TRUE(box);
        ASSERT_TRUE(box->isEnabled());
        box->setCurrentIndex(index);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
        // test has to send it itself.
        emit box->activated(index);
        QApplication::processEvents();
    }

    void TypeNumber(const QString& text)
    {
        QComboBox* box = frame->GetCombo(CControllerView::ID_CONTROLLER_NUMBER);
        ASSERT_TRUE(box && box->lineEdit());
        box->lineEdit()->setFocus();
        // Selects the old number so that the typed one replaces it; otherwise a 7 could end up
        // beside the digits already there.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QApplication::processEvents();
    }

    std::string UndoName()
    {
        CUndoHistory& h = doc->GetUndoHistory();
        // The cursor lies just after the last step done, so that step is at cursor - 1. Call this
        // straight after an edit: once every step is undone the cursor is 0 and there is no such
        // step.
        return h.GetCount() ? h.GetAt(h.GetCursor() - 1)->GetName() : std::string();
    }

    std::string path;
    // The rows of the untouched file; expected results start as a copy of it or are filtered from
    // it.
    std::vector<Row> original;
    CPianoRollViewFrame* frame = nullptr;
    CControllerView* pane = nullptr;
    int saves = 0;
};

TEST_F(ControllerPaneTest, AWheelLineFromTopToBottomFallsFrom8191ThroughTheCentre)
{
    OpenSong();
    // A skip or failed ASSERT inside OpenSong leaves that helper alone, not the test. Without this
    // return the test would go on with frame and pane still null.
    if (HasFatalFailure() || IsSkipped())
        return;
    Choose(CControllerView::ID_CONTROLLER_KIND, SControllerKind::kWheel);
    EXPECT_EQ(pane->GetKindNumber(), SControllerKind::kWheel);
    frame->OnCmdMsg(ID_TOOL_DRAW_LINE, nullptr);
    const int bottom = pane->BottomHeight();
    ASSERT_EQ(bottom, 127);
    // Two columns for each row: 254 columns for a fall of 127. The line so never drops more than
    // one row from one column to the next, and no height is left out.
    const int x0 = 20, x1 = 20 + 2 * bottom;
    DragLeft(pane, {QPoint(x0, 0), QPoint(x0 + 50, 40), QPoint(x1, bottom)});
    Grab(frame, "controller-pane-wheel.png");
    EXPECT_EQ(UndoName(), "Draw Controllers");

    std::vector<int> wheel;
    for (const Row& r : SaveAndRead())
        if (r.kind == "pitchwheel")
            wheel.push_back(r.a);
    // One event for every column whose height changes: here every height from 0 to the bottom.
    ASSERT_EQ(wheel.size(), static_cast<size_t>(bottom + 1));
    EXPECT_EQ(wheel.front(), 8191);
    // Sorted when read backwards means the values never rise. Together with the next check, which
    // finds no equal neighbours, the line falls at every event.
    EXPECT_TRUE(std::is_sorted(wheel.rbegin(), wheel.rend()));
    EXPECT_EQ(std::adjacent_find(wheel.begin(), wheel.end()), wheel.end());
    // The 128 events cover about 16383 units, some 129 from one to the next, so at least one must
    // lie within 128 of the centre, which mido counts as 0.
    EXPECT_TRUE(std::any_of(wheel.begin(), wheel.end(), [](int v) { return std::abs(v) <= 128; }));
    EXPECT_LT(wheel.back(), -8000);

    // Undo gives back the file as mido read it first.
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(SaveAndRead(), original);
}

TEST_F(ControllerPaneTest, AVelocityStrokeSetsTheNotesUnderItAndNeverReachesZero)
{
    OpenSong();
    if (HasFatalFailure() || IsSkipped())
        return;
    ASSERT_EQ(pane->GetKindNumber(), SControllerKind::kVelocity);
    // The test uses the pane as it opens, without choosing a kind or tool, so it checks these
    // starting values first.
    ASSERT_EQ(pane->GetToolNumber(), 6);
    // Notes 0..3 at the height of 100, in one fast move that skips columns.
    const int y100 = pane->GetTopValue() - 100;
    // The mouse jumps from note 0 to just past note 3, and no event falls on notes 1 and 2. They
    // must still be set, so the stroke has to fill in the columns between two mouse positions.
    DragLeft(pane, {QPoint(pane->XOfTime(0), y100), QPoint(pane->XOfTime(3 * 480) + 1, y100)});
    EXPECT_EQ(UndoName(), "Draw Velocities");
    // Notes 5 and 6 at the pane's bottom, below the value 1.
    const int low = pane->height() - 1;
    DragLeft(pane, {QPoint(pane->XOfTime(5 * 480), low), QPoint(pane->XOfTime(6 * 480) + 1, low)});
    Grab(frame, "controller-pane-velocity.png");

    std::vector<Row> expected = original;
    // Notes up to tick 1440 get 100, those at 2400 and 2880 get 1, and the rest, such as note 4 at
    // 1920 between the strokes, must have 64.
    for (Row& r : expected)
        if (r.kind == "note")
            r.b = r.tick <= 3 * 480 ? 100 : (r.tick == 5 * 480 || r.tick == 6 * 480) ? 1 : 64;
    EXPECT_EQ(SaveAndRead(), expected);
    // Two strokes made two steps, so it takes two undos to get back to the original.
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(SaveAndRead(), original);
}

TEST_F(ControllerPaneTest, EraseRemovesOnlyThatControllerInRangeAsOneStep)
{
    OpenSong();
    if (HasFatalFailure() || IsSkipped())
        return;
    // In velocity mode the eraser does nothing.
    frame->OnCmdMsg(ID_TOOL_ERASE, nullptr);
    // A velocity cannot be removed without its note, so this drag across the first notes must
    // leave no undo step.
    DragLeft(pane, {QPoint(10, 50), QPoint(300, 50)});
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);

    Choose(CControllerView::ID_CONTROLLER_KIND, SControllerKind::kControl);
    TypeNumber("300");
    EXPECT_EQ(pane->GetNumber(), 0);  // no controller: the number stays
    TypeNumber("7");
    EXPECT_EQ(pane->GetNumber(), 7);
    EXPECT_EQ(pane->GetChannel(), 0);
    Grab(frame, "controller-pane-cc7.png");

    const int left = pane->XOfTime(2 * 480), right = pane->XOfTime(6 * 480);
    // The height changes along the way, but only the time range counts: the expected list below
    // ignores the values of the events.
    DragLeft(pane, {QPoint(left, 30), QPoint(left + 40, 80), QPoint(right, 60)});
    EXPECT_EQ(UndoName(), "Erase Controllers");
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
    // A column covers several ticks, so the range is taken back from the two end columns and not
    // assumed to be exactly 960 to 2880.
    const int32_t t1 = pane->TimeAtX(left), t2 = pane->TimeAtX(right);
    std::vector<Row> expected;
    // Both ends belong to the range. Other controllers, and CC 7 on other channels, have to stay
    // even when they lie inside it.
    for (const Row& r : original)
        if (!(r.kind == "cc" && r.channel == 0 && r.a == 7 && r.tick >= t1 && r.tick <= t2))
            expected.push_back(r);
    // Makes sure the range really held CC 7 events; otherwise an eraser that did nothing would
    // pass the next check.
    ASSERT_LT(expected.size(), original.size());
    EXPECT_EQ(SaveAndRead(), expected);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(SaveAndRead(), original);
}

TEST_F(ControllerPaneTest, TheSelectToolHitsTheDrawnBarOfEveryKind)
{
    OpenSong();
    if (HasFatalFailure() || IsSkipped())
        return;
    CTrack* track = pane->GetTrack();
    ASSERT_TRUE(track);
    CStream* clip = track->GetStreams().GetAt(0);
    // An event of each kind at its own time, with values that once had no hit area (RPN, NRPN)
    // or one rows off (the wheel below its centre).
    const std::tuple<int, int, int, int32_t> cases[] = {
        {SControllerKind::kWheel, 0, 2000, 3 * 480 + 100},
        {SControllerKind::kWheel, 0, 15000, 3 * 480 + 200},
        {SControllerKind::kRpn, 0, 5000, 3 * 480 + 300},
        {SControllerKind::kNrpn, 5, 12000, 3 * 480 + 400},
        {SControllerKind::kControl, 10, 40, 3 * 480 + 150},
        {SControllerKind::kChanAft, 0, 90, 3 * 480 + 250},
    };
    for (const auto& [kind, number, value, time] : cases) {
        const SControllerKind k{kind, number, 0};
        // Put straight into the clip, without an undo step. FindTime gives the place that keeps
        // the clip in time order, which the lookup by time further down depends on.
        ASSERT_TRUE(clip->InsertEvents(clip->FindTime(time), k.MakeEvent(time, value), 1));
    }
    frame->OnCmdMsg(ID_TOOL_SELECT, nullptr);
    CTrkEvtSelection* selection = doc->GetSelection();
    const QColor events = ToQColor(GetScreenColor(kScreenEvents));
    for (const auto& [kind, number, value, time] : cases) {
        Choose(CControllerView::ID_CONTROLLER_KIND, kind);
        // Only the numbered kinds have a number to type. The comparison relies on control, RPN and
        // NRPN having higher values than the other kinds.
        if (kind >= SControllerKind::kControl)
            TypeNumber(QString::number(number));
        const int x = pane->XOfTime(time);
        // The drawn bar's end away from its base, found in the pane's picture.
        const QImage shot = pane->grab().toImage();
        int top = -1, bottom = -1;
        // Goes down the event's column and keeps the first and last pixel in the event colour,
        // which are the two ends of the bar.
        for (int y = 0; y < shot.height(); ++y)
            if (shot.pixelColor(x, y) == events) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        ASSERT_GE(top, 0) << kind;
        // A wheel bar starts at the centre, 8192: the value 2000 hangs below it and ends at its
        // lowest pixel, while 15000 rises and ends at its highest. The other kinds grow up from
        // the bottom, so their end is the top.
        const bool down = kind == SControllerKind::kWheel && value < 8192;
        // Cleared so that an event selected in an earlier round cannot stand in for this one.
        selection->SelectNone();
        SendMouse(pane, QEvent::MouseButtonPress, QPoint(x, down ? bottom : top), Qt::LeftButton, Qt::LeftButton);
        SendMouse(pane, QEvent::MouseButtonRelease, QPoint(x, down ? bottom : top), Qt::LeftButton, Qt::NoButton);
        // The index is looked up again because the later insertions may have moved the event. Each
        // inserted event has a time of its own, so the time is enough to find it.
        const int index = clip->FindTime(time);
        EXPECT_TRUE(selection->IsEventSelected(clip, index)) << kind << " value " << value;
    }
}

TEST_F(ControllerPaneTest, TheViewStateCarriesWhatThePaneShows)
{
    OpenSong();
    if (HasFatalFailure() || IsSkipped())
        return;
    Choose(CControllerView::ID_CONTROLLER_KIND, SControllerKind::kNrpn);
    TypeNumber("300");
    Choose(CControllerView::ID_CHANNEL, 4);
    EXPECT_EQ(pane->GetNumber(), 300);
    const SPianoRollState state = frame->MakeState();
    EXPECT_EQ(state.controllerKind, SControllerKind::kNrpn);
    EXPECT_EQ(state.controllerNumber, 300);
    EXPECT_EQ(state.controllerChannel, 4);
    EXPECT_EQ(state.controllerScale, 128);
    // Moves the pane away from the stored state, and velocity also turns the channel box off.
    // ApplyState then has to bring back kind, number and channel, not just leave them alone.
    Choose(CControllerView::ID_CONTROLLER_KIND, SControllerKind::kVelocity);
    EXPECT_FALSE(frame->GetCombo(CControllerView::ID_CHANNEL)->isEnabled());
    frame->ApplyState(state, false);
    EXPECT_EQ(pane->GetKindNumber(), SControllerKind::kNrpn);
    EXPECT_EQ(pane->GetNumber(), 300);
    EXPECT_EQ(pane->GetChannel(), 4);
    EXPECT_EQ(frame->GetCombo(CControllerView::ID_CHANNEL)->currentIndex(), 4);
    auto* label = dynamic_cast<CControllerLabelView*>(frame->GetControllerLabelPane());
    ASSERT_TRUE(label);
    // An NRPN value has 14 bits, so the highest label is 2^14 - 1 = 16383. The label pane must
    // have followed the restored kind too.
    EXPECT_EQ(label->GetTopValue(), 16383);
}

TEST_F(ControllerPaneTest, EditingAutomationFoldsTheNotesAndGivesAwayTheRowBeyond128Pixels)
{
    OpenSong();
    if (HasFatalFailure() || IsSkipped())
        return;
    CTrack* track = pane->GetTrack();
    int number = -1;
    // EditAutomation takes the track's key in the song, so it is found here by comparing track
    // pointers.
    for (int i = 0; i < doc->GetSong()->GetTracks().GetCount(); ++i)
        if (doc->GetSong()->GetTracks().GetValueAt(i) == track)
            number = doc->GetSong()->GetTracks().GetKeyAt(i);
    // OpenSong maximized the frame. It has to be a normal window of known size before its height
    // can shrink to fit the row.
    frame->showNormal();
    frame->resize(900, 700);
    QApplication::processEvents();
    const int before = frame->height();

    ASSERT_TRUE(frame->EditAutomation(number, 7, 3));
    QApplication::processEvents();
    EXPECT_TRUE(frame->IsAutomationMode());
    EXPECT_EQ(frame->GetNotePane()->GetTrack(), track);
    EXPECT_EQ(frame->GetNotePane()->height(), 0) << "the note row folds away";
    EXPECT_EQ(pane->GetKindNumber(), SControllerKind::kControl);
    EXPECT_EQ(pane->GetNumber(), 7);
    EXPECT_EQ(pane->GetChannel(), 3);
    // The row took the notes' height and the frame gave back what lies beyond 128 pixels.
    EXPECT_EQ(pane->height(), CPianoRollViewFrame::kAutomationRowHeight);
    EXPECT_LT(frame->height(), before);
    Grab(frame, "automation.png");

    // A pane of 128 pixels or less keeps the frame as it is.
    const int shortened = frame->height();
    // The pane already has its 128 pixels from the first call, so this one changes controller and
    // channel but must not shrink the frame a second time.
    ASSERT_TRUE(frame->EditAutomation(number, 10, 0));
    QApplication::processEvents();
    EXPECT_EQ(frame->height(), shortened);

    // A track the song lacks: false, and nothing changes.
    EXPECT_FALSE(frame->EditAutomation(200, 7, 0));
    EXPECT_EQ(frame->GetNotePane()->GetTrack(), track);
    EXPECT_EQ(pane->GetNumber(), 10);

    // The console's opener makes a new piano roll in automation mode on the track.
    ASSERT_TRUE(OpenAutomationEditor(doc, number, 1, 0));
    QApplication::processEvents();
    auto* other = dynamic_cast<CPianoRollViewFrame*>(GetAppMdiArea()->activeSubWindow());
    ASSERT_TRUE(other);
    // The opener must not take over the piano roll that is already open on the same track.
    ASSERT_NE(other, frame);
    EXPECT_TRUE(other->IsAutomationMode());
    auto* otherPane = dynamic_cast<CControllerView*>(other->GetControllerPane());
    ASSERT_TRUE(otherPane);
    EXPECT_EQ(otherPane->GetNumber(), 1);
    // An upper limit and not an exact height, since a pane that is already lower than 128 pixels
    // is left as it is.
    EXPECT_LE(otherPane->height(), CPianoRollViewFrame::kAutomationRowHeight);
}

// A select band dragged past the controller pane's right edge and held there scrolls the row on
// by itself, a quarter note per repeat, without the mouse moving; letting go stops it.
TEST_F(ControllerPaneTest, ABandHeldPastTheRightEdgeGoesOnScrolling)
{
    OpenSong();
    if (HasFatalFailure() || IsSkipped())
        return;
    Choose(CControllerView::ID_CONTROLLER_KIND, SControllerKind::kControl);
    frame->OnCmdMsg(ID_TOOL_SELECT, nullptr);
    const int tpq = doc->GetSong()->GetTimebase();
    // The mouse events go to the window and not straight to the pane, so Qt itself delivers those
    // outside the pane to the widget that took the press, as with a real mouse.
    QWindow* window = pane->window()->windowHandle();
    const int y = pane->height() / 2;
    // Four pixels past the right edge is enough to start the scrolling.
    const QPoint outside(pane->width() + 4, y + 5);
    QTest::mousePress(window, Qt::LeftButton, {}, InWindow(pane, QPoint(pane->XOfTime(tpq), y)));
    QTest::mouseMove(window, InWindow(pane, QPoint(pane->XOfTime(2 * tpq), y + 5)));
    QTest::mouseMove(window, InWindow(pane, outside));
    const int32_t first = pane->GetLeftTime();
    // The move past the edge scrolls at once by one quarter, from 0 to tpq, before any repeat has
    // fired.
    EXPECT_EQ(first, tpq);
    Wait(5 * CMouseAutoRepeat::kMsec + 50);
    const int32_t held = pane->GetLeftTime();
    // The wait has room for five repeats but only three are asked for, so a timer that fires late
    // on a busy machine does not fail the test.
    EXPECT_GE(held, first + 3 * tpq);
    EXPECT_EQ(frame->GetTimeRuler()->GetLeftTime(), held) << "the ruler scrolls with the pane";
    EXPECT_EQ(frame->GetNotePane()->GetLeftTime(), held) << "and so do the notes";
    Grab(frame, "controller-pane-band-held-right.png");
    QTest::mouseRelease(window, Qt::LeftButton, {}, InWindow(pane, outside));
    // Read after the release and compared again after three more repeat periods: a timer still
    // running would have moved the view by then.
    const int32_t released = pane->GetLeftTime();
    Wait(3 * CMouseAutoRepeat::kMsec);
    EXPECT_EQ(pane->GetLeftTime(), released);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0) << "a band changes nothing";
}
