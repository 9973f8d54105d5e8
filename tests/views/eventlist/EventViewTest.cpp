// The event list in the program: rows and cells of a real file, editing with real keys checked
// with python3-mido after saving, insert and delete, the kind filter, the state record, printing.
#include "EventListFixture.h"

#include "app/InsertWaveFileDlg.h"
#include "app/transport/RecordingGatherer.h"
#include "app/transport/TransportState.h"
#include "audio/AudEvent.h"
#include "engine/MidiPorts.h"

#include "editing/Hints.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "editing/EnsureTrack.h"
#include "platform/sys/File.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandIds.h"
#include "song/MeterKeyMap.h"
#include "support/MouseInput.h"
#include "views/base/CmdUI.h"
#include "views/eventlist/EventKindDlg.h"
#include "views/eventlist/EventListManagerDlg.h"
#include "views/timeline/ChordDialogHook.h"
#include "support/ModalAnswer.h"
#include "support/TrackEvents.h"

#include <QCheckBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>

namespace {

using EventViewTest = EventListFixture;

// The rows mido reads for the tracks shown.
std::vector<Row> MidoRowsOf(const std::string& path, std::initializer_list<int> tracks)
{
    // The rows keep the order in which MidoRows gives them, so index i here can be set against row
    // i of a list showing the same tracks.
    std::vector<Row> rows;
    for (const Row& r : MidoRows(path))
        if (std::find(tracks.begin(), tracks.end(), r.track) != tracks.end())
            rows.push_back(r);
    return rows;
}

// Holds the list against mido's independent reading of the file: the row counts must agree first,
// and then one note's cells are compared with its mido row and its event.
TEST_F(EventViewTest, ShowsTheRowsOfAFileInKindColoursAndFollowsNow)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    ASSERT_NE(OpenEventList(kBlupi, {0, 1}), nullptr);
    const std::vector<Row> mido = MidoRowsOf(kBlupi, {0, 1});
    ASSERT_EQ(view->GetRowCount(), static_cast<int>(mido.size()));
    const int note = FindRow(CEvent::Note);
    ASSERT_GE(note, 0);
    CEvent e;
    ASSERT_TRUE(view->GetCursor().GetEventAt(note, &e));
    // Mido's track numbers start at 0 and the cell's at 1, so a note on mido track 1 must show
    // "2". The channel in column 4 is shifted by one in the same way.
    EXPECT_EQ(Cell(note, 1), std::to_string(mido[static_cast<size_t>(note)].track + 1));
    EXPECT_EQ(Cell(note, 5), "Note");
    // The mask keeps the low seven bits of the second data byte, which for a note are its
    // velocity, 0 to 127.
    EXPECT_EQ(Cell(note, 7), std::to_string(e.GetData2() & 0x7F));
    // A note's data is its pitch name, the program's own pitch texts registered at start-up.
    const std::pair<int, const char*> names[] = {{60, "C 5"}, {64, "E 5"}, {67, "G 5"}, {72, "C 6"},
                                                 {77, "F 6"}, {79, "G 6"}, {84, "C 7"}};
    // Counts the notes that were really compared. Without it the loop would pass on a file holding
    // none of the seven keys.
    int named = 0;
    for (int row = 0; row < view->GetRowCount(); ++row) {
        CEvent n;
        if (!view->GetCursor().GetEventAt(row, &n) || n.GetType() != CEvent::Note)
            continue;
        for (const auto& [key, name] : names)
            if (n.GetKey() == key) {
                EXPECT_EQ(Cell(row, 6), name) << "row " << row;
                ++named;
            }
    }
    EXPECT_GT(named, 0) << "no note of the table in the file";
    EXPECT_FALSE(Cell(note, 8).empty()) << "the duration";
    EXPECT_EQ(Cell(note, 4), std::to_string(e.GetChannel() + 1));
    // GetRowCount() counts events, so used as a row number it is one past the last event: with 10
    // events, rows 0 to 9 hold them and row 10 is the end row.
    EXPECT_EQ(Cell(view->GetRowCount(), 5), "?") << "the end row has no event";

    // The title names the song, the list and its tracks.
    EXPECT_NE(frame->windowTitle().indexOf("Event List - Multiple Tracks"), -1) << frame->windowTitle().toStdString();

    // Now moves the current row to the first event at or after it.
    const int32_t now = mido[mido.size() / 2].time;
    doc->GetSong()->SetNow(now);
    // The song gets its new Now before the hint goes out, so a view that reads the song on hintNow
    // finds the same time as in the hint.
    doc->NotifyViews(nullptr, hintNow, now);
    QApplication::processEvents();
    EXPECT_EQ(view->GetCurrentRow(), view->GetCursor().SeekTime(now));
    // Together with the next line this says the row is in view: with top row 30 and 20 rows
    // fitting, rows 30 to 49 pass and row 50 fails.
    EXPECT_GE(view->GetCurrentRow(), view->GetTopRow());
    EXPECT_LT(view->GetCurrentRow(), view->GetTopRow() + view->RowsThatFit());
    Grab(frame, "list.png");

    // Scrolling by whole columns moves the titles with the rows.
    EXPECT_TRUE(view->OnScroll(CEventView::SB_LINEDOWN, CEventView::SB_NONE, 0));
    EXPECT_EQ(view->GetFirstColumn(), 1);
    view->OnScroll(CEventView::SB_BOTTOM, CEventView::SB_NONE, 0);
    EXPECT_EQ(view->GetFirstColumn(), 8) << "the last column stays in view";
    QApplication::processEvents();
    Grab(frame, "list-scrolled.png");
}

// Makes two accepted edits and one refused edit on the same velocity cell, then compares the saved
// file with the original row by row, so a side effect on another event would show.
TEST_F(EventViewTest, TypedVelocityWithTabAndKeypadPlusAreOneModifyEventEachAndOnlyThatChanges)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    ASSERT_NE(OpenEventList(kBlupi, {0, 1}), nullptr);
    const std::vector<Row> before = MidoRowsOf(kBlupi, {0, 1});
    const int row = FindRow(CEvent::Note, 5);
    ASSERT_GE(row, 0);
    view->SetCurrentCell(row, 7);
    QString firstText;
    // Queued before the key is pressed, because the key opens the editor. A zero timer fires as
    // soon as an event loop runs, and by then there is an editor to find.
    QTimer::singleShot(0, [&] {
        auto* edit = view->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr) << "the in-place editor is open";
        firstText = edit->text();
        QTest::keyClick(edit, Qt::Key_Tab);
    });
    QTest::keyClick(view, Qt::Key_5);
    QApplication::processEvents();
    // The key that opens the editor also becomes its text. The old velocity is replaced and not
    // appended to.
    EXPECT_EQ(firstText, "5");
    EXPECT_EQ(view->GetCurrentColumn(), 8) << "Tab committed and moved on, opening nothing";
    // The editor is looked up as a child of the view, so finding no QLineEdit means that it has
    // closed and that Tab opened none in the next column.
    EXPECT_EQ(view->findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(UndoSteps(), 1);
    std::string name;
    // The menu text is searched and not compared whole, so wording around the step's name does not
    // matter.
    doc->GetUndoHistory().GetUndoMenuText(name);
    EXPECT_NE(name.find("Modify Event"), std::string::npos) << name;

    // Keypad plus on the velocity: one more step, one more unit.
    view->SetCurrentCell(row, 7);
    // The modifier marks the plus as the keypad's, which steps a value. The velocity goes from the
    // typed 5 to 6.
    QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(UndoSteps(), 2);
    EXPECT_EQ(Cell(row, 7), "6");
    // Keypad plus on a text-less column beeps and records nothing.
    view->SetCurrentCell(row, 4);
    view->SetCurrentCell(row, 0);
    QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(UndoSteps(), 2);

    // Velocity 0 is no velocity: typed, the edit is refused and the value stays.
    view->SetCurrentCell(row, 7);
    // Two answers are nested here. Return tries to commit the 0, and a second timer then looks
    // again for an editor still open after the refusal and closes it with Escape. Without the
    // Escape an open editor could hold up the rest of the test.
    QTimer::singleShot(0, [&] {
        if (auto* edit = view->findChild<QLineEdit*>()) {
            QTest::keyClick(edit, Qt::Key_Return);
            QTimer::singleShot(0, [&] {
                if (auto* again = view->findChild<QLineEdit*>())
                    QTest::keyClick(again, Qt::Key_Escape);
            });
        }
    });
    QTest::keyClick(view, Qt::Key_0);
    QApplication::processEvents();
    EXPECT_EQ(Cell(row, 7), "6");

    const std::string saved = SaveAndRead("velocity.mid");
    const std::vector<Row> after = MidoRowsOf(saved, {0, 1});
    // The sizes must match before the loop, because it uses one index for both vectors.
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i)
        if (!(after[i] == before[i])) {
            ++changed;
            EXPECT_EQ(static_cast<int>(i), row);
            // The spaces around v6 matter: without the trailing one, a velocity of 64 would also
            // match.
            EXPECT_NE(after[i].text.find(" v6 "), std::string::npos) << after[i];
        }
    EXPECT_EQ(changed, 1);
}

// Retypes a note's time so that it sorts elsewhere, then finds it again through the current row
// and Now. The same cell is then given a time out of range, which must leave the event and the
// undo history alone.
TEST_F(EventViewTest, ATimeEditThatSortsElsewhereMovesTheRowAndNow)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    ASSERT_NE(OpenEventList(kBlupi, {0}), nullptr);
    const int row = FindRow(CEvent::Note, 3);
    ASSERT_GE(row, 0);
    CEvent e;
    view->GetCursor().GetEventAt(row, &e);
    // The key is remembered so that the event found at the new row can be recognised as the one
    // edited, not a neighbour at the same time.
    const int key = e.GetKey();
    view->SetCurrentCell(row, 3);
    QTimer::singleShot(0, [&] {
        auto* edit = view->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // Enter opens the editor on the present time, so the whole text is replaced. The form is
        // measure:beat:tick, with measures and beats counted from 1.
        edit->setText("40:1:000");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();
    // The expected tick comes from the song's own meter map, so the test depends on neither the
    // file's meter nor its timebase.
    const int32_t time = doc->GetSong()->GetMeterKeyMap()->MBTToTicks(40, 1, 0);
    EXPECT_EQ(doc->GetSong()->GetNow(), time);
    // Must hold before the lookup that follows: if the row had not changed, the checks below would
    // say nothing about following a moved event.
    ASSERT_NE(view->GetCurrentRow(), row);
    CEvent moved;
    ASSERT_TRUE(view->GetCursor().GetEventAt(view->GetCurrentRow(), &moved));
    EXPECT_EQ(moved.GetTime(), time);
    EXPECT_EQ(moved.GetKey(), key);
    EXPECT_EQ(UndoSteps(), 1);

    // Beyond the clip's 24-bit reach the time is refused, not clamped.
    const int current = view->GetCurrentRow();
    QTimer::singleShot(0, [&] {
        if (auto* edit = view->findChild<QLineEdit*>()) {
            // Twenty-four bits reach 16,777,215 ticks. For example, in 4/4 at 96 ticks a quarter a
            // measure is 384 ticks, and 99,998 measures make 38,399,232, far beyond that.
            edit->setText("99999:1:000");
            QTest::keyClick(edit, Qt::Key_Return);
        }
    });
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(UndoSteps(), 1);
    CEvent same;
    view->GetCursor().GetEventAt(current, &same);
    // The row still holds the time of the first edit. A clamped time would have changed it and
    // added an undo step.
    EXPECT_EQ(same.GetTime(), time);
}

// Starts from a list with a track but no events, so the first Insert has nothing to copy and must
// supply defaults. The second has an event to copy.
TEST_F(EventViewTest, InsertOnTheEndRowAndInAnEmptyListDeleteKeepsTheRowNumber)
{
    ASSERT_NE(OpenEventList(std::string(), {}), nullptr);
    CSeq* song = doc->GetSong();
    CTrack* track = EnsureTrackWithStream(song, 3);
    ASSERT_NE(track, nullptr);
    // The list was opened without tracks, so it is given this one by hand. Insert then has a track
    // to write to although there are no rows.
    view->SetTracks({track});
    ASSERT_EQ(view->GetRowCount(), 0);
    // Times are given in multiples of the song's timebase, the ticks of a quarter note, so the
    // expected values hold whatever the new song's timebase is.
    song->SetNow(song->GetTimebase() * 2);
    QTest::keyClick(view, Qt::Key_Insert);
    ASSERT_EQ(view->GetRowCount(), 1);
    CEvent made;
    ASSERT_TRUE(view->GetCursor().GetEventAt(0, &made));
    EXPECT_EQ(made.GetType(), CEvent::Note);
    // With nothing to copy, the new event is a note with key 60, velocity 100 and a length of one
    // quarter, placed at Now.
    EXPECT_EQ(made.GetKey(), 60);
    EXPECT_EQ(made.GetData2() & 0x7F, 100);
    EXPECT_EQ(made.GetDuration(), song->GetTimebase());
    EXPECT_EQ(made.GetTime(), song->GetTimebase() * 2);

    // On the end row: a copy of the last event at Now.
    song->SetNow(song->GetTimebase() * 5);
    // With one event in row 0, row 1 is the end row.
    view->SetCurrentCell(1, 2);
    QTest::keyClick(view, Qt::Key_Insert);
    ASSERT_EQ(view->GetRowCount(), 2);
    CEvent copy;
    ASSERT_TRUE(view->GetCursor().GetEventAt(1, &copy));
    // Now has moved on from 2 to 5 quarters, so the copy sorts after its source and lands in row
    // 1. The key of 60 shows that it came from that event.
    EXPECT_EQ(copy.GetTime(), song->GetTimebase() * 5);
    EXPECT_EQ(copy.GetKey(), 60);

    // Delete on row 0 keeps row 0, now showing the next event.
    view->SetCurrentCell(0, 2);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(view->GetRowCount(), 1);
    EXPECT_EQ(view->GetCurrentRow(), 0);
    CEvent next;
    ASSERT_TRUE(view->GetCursor().GetEventAt(0, &next));
    EXPECT_EQ(next.GetTime(), song->GetTimebase() * 5);
    // Two inserts and one delete, each a step of its own.
    EXPECT_EQ(UndoSteps(), 3);
    Grab(frame, "insert-delete.png");
}

// Drives the same filter from the N key, the toolbar button and the event manager, and after each
// compares the row count with the number of notes mido finds.
TEST_F(EventViewTest, KindFilterFromTheKeyTheToolBarAndTheEventManager)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    ASSERT_NE(OpenEventList(kBlupi, {0, 1}), nullptr);
    const int all = view->GetRowCount();
    const std::vector<Row> mido = MidoRowsOf(kBlupi, {0, 1});
    // rfind with position 0 can match at the start alone, so this counts the rows whose text
    // begins with "note".
    const auto notes = std::count_if(mido.begin(), mido.end(), [](const Row& r) { return r.text.rfind("note", 0) == 0; });
    QTest::keyClick(view, Qt::Key_N);
    EXPECT_EQ(view->GetRowCount(), all - static_cast<int>(notes));
    EXPECT_TRUE(frame->GetToolAction(ID_KIND_NOTE)->isChecked()) << "the button stays pressed while notes are hidden";
    CCmdUI probe(ID_KIND_NOTE);
    // Given a probe, the view reports the state of the command and does not run it. The filter
    // must still be on afterwards for the next trigger to bring the notes back.
    view->OnCmdMsg(ID_KIND_NOTE, &probe);
    EXPECT_EQ(probe.GetCheck(), 0) << "the menu item is checked while notes are shown";
    frame->GetToolAction(ID_KIND_NOTE)->trigger();
    EXPECT_EQ(view->GetRowCount(), all);
    EXPECT_FALSE(frame->GetToolAction(ID_KIND_NOTE)->isChecked());

    // All/None of MIDI with Note checked hides all eight MIDI kinds; again shows them.
    AnswerNextModal<CEventListManagerDlg>([&](CEventListManagerDlg* dialog) {
        EXPECT_TRUE(dialog->GetBox(0)->isChecked());
        dialog->grab().save(OutputPath("event-manager.png"));
        auto* allNone = qobject_cast<QPushButton*>(GetDlgItem(dialog, CEventListManagerDlg::kAllMidiId));
        ASSERT_NE(allNone, nullptr);
        allNone->click();
        // The list is checked while the dialog is still open, so each click has to take effect at
        // once and not on OK.
        EXPECT_EQ(view->GetRowCount(), 0) << "the file holds only MIDI kinds";
        for (int i = 0; i < 8; ++i)
            EXPECT_FALSE(dialog->GetBox(i)->isChecked());
        // The result depends on the boxes: the first click found Note checked and cleared the
        // group, this one finds it cleared and checks the group again.
        allNone->click();
        EXPECT_EQ(view->GetRowCount(), all);
        dialog->GetBox(0)->click();
        EXPECT_EQ(view->GetRowCount(), all - static_cast<int>(notes));
        qobject_cast<QPushButton*>(GetDlgItem(dialog, IDOK))->click();
    });
    QTest::keyClick(view, Qt::Key_V);
    QApplication::processEvents();
    // OK keeps what the last click left, with just the notes hidden.
    EXPECT_EQ(view->GetRowCount(), all - static_cast<int>(notes));
}

// Saves a list of three tracks, then loads the record back with wrong sizes, with the right size,
// and with one track number the song does not have.
TEST_F(EventViewTest, StateRecordOfThreeTracksIsSixtyBytesAndOtherSizesAreRefused)
{
    ASSERT_NE(OpenEventList(std::string(), {}), nullptr);
    CSeq* song = doc->GetSong();
    std::vector<CTrack*> tracks;
    for (int n : {1, 4, 9})
        tracks.push_back(EnsureTrackWithStream(song, n));
    view->SetTracks(tracks);
    CMemFile saved;
    ASSERT_TRUE(frame->SaveState(saved));
    // The size fits a head of 48 bytes and four bytes for each track: 48 + 3 * 4 = 60.
    ASSERT_EQ(saved.GetLength(), 60);
    // The sizes lie one track entry below and above the right one, just short of the 48-byte head,
    // and at zero.
    for (uint32_t size : {56u, 64u, 47u, 0u}) {
        // A new file is made from the saved bytes in each round, so reading starts at the
        // beginning and the stated size is the one thing that is wrong.
        CMemFile file(saved.Data());
        // The list is cut to one track before each load. Had it kept its three, a wrongly accepted
        // record would look the same as a refused one.
        view->SetTracks({tracks[0]});
        EXPECT_FALSE(frame->LoadState(file, CEventViewFactory::kGuid, size, false)) << size;
        EXPECT_EQ(view->GetTrackDict().GetCount(), 1) << "a refused record changes nothing";
    }
    {
        CMemFile file(saved.Data());
        EXPECT_TRUE(frame->LoadState(file, CEventViewFactory::kGuid, 60, false));
        EXPECT_EQ(view->GetTrackDict().GetCount(), 3);
        EXPECT_EQ(view->GetCurrentColumn(), 1);
    }
    // A track the song no longer has is skipped; the others come back.
    std::vector<uint8_t> bytes = saved.Data();
    // This byte belongs to the second of the three track numbers. It turns 4 into 200, which the
    // song lacks, and leaves 1 and 9 as they were.
    bytes[52] = 200;
    CMemFile missing(bytes);
    view->SetTracks({tracks[0]});
    EXPECT_TRUE(frame->LoadState(missing, CEventViewFactory::kGuid, 60, false));
    ASSERT_EQ(view->GetTrackDict().GetCount(), 2);
    EXPECT_TRUE(view->GetTrackDict().Contains(1));
    EXPECT_TRUE(view->GetTrackDict().Contains(9));
}

// Turns a pitch wheel into a chord through the kind dialog, then uses that chord to follow the
// guard that decides whether Enter opens the chord dialog or commits the cell.
TEST_F(EventViewTest, KindOfEventPreselectsTheKindAndConvertsAWheelIntoAChord)
{
    ASSERT_NE(OpenEventList(std::string(), {}), nullptr);
    CSeq* song = doc->GetSong();
    CTrack* track = EnsureTrackWithStream(song, 0);
    CEvent wheel;
    // Status 0xE0 is a pitch wheel on the first channel. Its data bytes come low part first, so 0
    // and 64 make 64 * 128 = 8192, the centre position.
    wheel.InitWithData(0xE0, 0, 64);
    wheel.SetTime(10);
    // The event goes straight into the stream and records no undo step, which is why the
    // conversion below is the first one counted.
    track->GetStreams().GetAt(0)->AppendEvent(wheel);
    view->SetTracks({track});
    view->SetCurrentCell(0, 5);
    bool preselected = false;
    AnswerNextModal<CEventKindDlg>([&](CEventKindDlg* dialog) {
        // Control 1193 is the pitch wheel's radio button, and 1210 below is the chord's. The state
        // is read before the other button is set, because that clears this one.
        auto* wheelRadio = qobject_cast<QRadioButton*>(GetDlgItem(dialog, 1193));
        preselected = wheelRadio && wheelRadio->isChecked();
        dialog->grab().save(OutputPath("kind-of-event.png"));
        qobject_cast<QRadioButton*>(GetDlgItem(dialog, 1210))->setChecked(true);
        qobject_cast<QPushButton*>(GetDlgItem(dialog, IDOK))->click();
    });
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(preselected) << "\"Pitch &Wheel\" is preselected";
    CEvent chord;
    ASSERT_TRUE(view->GetCursor().GetEventAt(0, &chord));
    EXPECT_EQ(chord.GetType(), CEvent::Chord);
    EXPECT_EQ(Cell(0, 5), "Chord");
    EXPECT_EQ(UndoSteps(), 1);

    // The chord cell opens the chord dialog; a keyboard edit ending clears its guard, so the next
    // Enter opens the dialog again instead of committing the chord unchanged.
    int opened = 0;
    // The hook stands in for the dialog: it counts the openings, and by returning false it leaves
    // the chord unchanged, so the undo count stays at 1.
    SetChordDialogHook([&](QWidget*, CEvent&, CTrack*) {
        ++opened;
        return false;
    });
    view->SetCurrentCell(0, 6);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(opened, 1);
    // The guard is read from the class and not from this view, so it outlasts a change of the
    // current cell.
    EXPECT_TRUE(CEventView::IsChordDialogGuardSet());
    view->SetCurrentCell(0, 8);
    view->SetCurrentCell(0, 4);  // the channel column of a chord beeps
    view->SetCurrentCell(0, 2);
    QTimer::singleShot(0, [&] {
        // Escape ends the edit without a change. That is enough to clear the guard, as no commit
        // is needed.
        if (auto* edit = view->findChild<QLineEdit*>())
            QTest::keyClick(edit, Qt::Key_Escape);
    });
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(CEventView::IsChordDialogGuardSet());
    view->SetCurrentCell(0, 6);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(UndoSteps(), 1);
    // The hook holds a reference to the local counter, so it has to be removed before the test
    // returns.
    SetChordDialogHook(nullptr);
}

} // namespace

namespace {

// Gives a point one character inside the cell and half way down its row, in the view's
// coordinates. With top row 3 and rows 16 pixels high, row 5 gives y = 2 * 16 + 8 = 40. Scrolled
// columns are not allowed for, so the list must stand at its first column, and a row's point is
// good only until the list scrolls.
QPoint CellPoint(const CEventView* view, int row, int column)
{
    const int x = (CEventView::ColumnX(column) + 1) * CEventView::CharWidth();
    return QPoint(x, (row - view->GetTopRow()) * CEventView::RowHeight() + CEventView::RowHeight() / 2);
}

} // namespace

// Drags over a velocity cell with synthetic mouse messages and follows three things: the value,
// the place the pointer is put back to, and the undo steps.
TEST_F(EventViewTest, DraggingOverAValueCellStepsOncePerMouseMessageAndTenWithTheRightButton)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    ASSERT_NE(OpenEventList(kBlupi, {0}), nullptr);
    const int row = FindRow(CEvent::Note, 3);
    ASSERT_GE(row, 0);
    // Another column is made current first, so that the press itself has to bring column 7 into
    // play.
    view->SetCurrentCell(row, 1);
    const int start = std::stoi(Cell(row, 7));
    // The drag reaches start + 11 at most. Starting between 20 and 100 keeps that within 0 to 127,
    // so a limit cannot hide a wrong step.
    ASSERT_GE(start, 20);
    ASSERT_LE(start, 100);
    const QPoint at = CellPoint(view, row, 7);
    SendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(view->GetCurrentColumn(), 7) << "the press makes the cell current";
    // The first move only records y; then each message is one step, however far it went: up,
    // up by many pixels, down, and up with the right button also held (ten).
    const std::tuple<int, Qt::MouseButtons, int> moves[] = {
        {0, Qt::LeftButton, 0}, {-1, Qt::LeftButton, 1}, {-40, Qt::LeftButton, 2},
        {-20, Qt::LeftButton, 1}, {-41, Qt::LeftButton | Qt::RightButton, 11},
    };
    int lastStep = start;
    // The direction is judged against the place the pointer was put back to. After -40 it stands
    // at -39, so -20 lies below it and takes one off. It is then put at -21, so -41 lies above and
    // adds ten with the right button held: 2, then 1, then 11.
    for (const auto& [dy, held, expected] : moves) {
        SendMouse(view, QEvent::MouseMove, at + QPoint(0, dy), Qt::NoButton, held);
        EXPECT_EQ(Cell(row, 7), std::to_string(start + expected)) << "move by " << dy;
        // The first move changes no value and so does not move the pointer, which leaves nothing
        // to check.
        if (start + expected == lastStep)
            continue;
        const bool up = start + expected > lastStep;
        lastStep = start + expected;
        // A step puts the pointer back on the cell's right edge, a pixel back from where it went.
        const QPoint pointer = view->mapFromGlobal(QCursor::pos());
        EXPECT_EQ(pointer.y(), at.y() + dy + (up ? 1 : -1)) << "move by " << dy;
        EXPECT_GT(pointer.x(), at.x());
        EXPECT_LT(pointer.x(), CellPoint(view, row, 8).x());
        EXPECT_EQ(view->GetCurrentColumn(), 7);
    }
    SendMouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    // The press takes the mouse for the view, and the release has to give it back.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // Four steps, each its own "Modify Event"; a move after the release changes nothing.
    EXPECT_EQ(UndoSteps(), 4);
    SendMouse(view, QEvent::MouseMove, at + QPoint(0, -30), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Cell(row, 7), std::to_string(start + 11));
    // The four undos run back through +1, +2, +1 and the start, showing that every drag step can
    // be undone by itself.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Cell(row, 7), std::to_string(start));
}

// Drags in the marker column in both modes, then past the lower edge, first by a single message
// and then with the button held while the list scrolls on a timer.
TEST_F(EventViewTest, MarkerColumnDragSelectsOrDeselectsTheRowsItCrossesAndScrollsAtTheEdge)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    ASSERT_NE(OpenEventList(kBlupi, {0}), nullptr);
    CTrkEvtSelection* selection = doc->GetSelection();
    // A row is looked up as clip and index, the form the selection knows. A row without an event
    // makes GetAt fail and counts as not selected.
    auto selected = [&](int row) {
        CStream* clip = nullptr;
        int index = 0;
        return view->GetCursor().GetAt(row, &clip, &index) && selection->IsEventSelected(clip, index);
    };
    auto selectedRows = [&] {
        std::vector<int> rows;
        for (int r = 0; r < view->GetRowCount(); ++r)
            if (selected(r))
                rows.push_back(r);
        return rows;
    };
    selection->SelectNone();
    const QPoint mark(CEventView::CharWidth(), 0);
    // The point is worked out anew on each call, so it follows the top row as the list scrolls.
    auto rowY = [&](int row) { return CellPoint(view, row, 0).y(); };

    // Press on row 2, drag down to row 6 and back up to 4: rows 2..6 stay selected.
    SendMouse(view, QEvent::MouseButtonPress, mark + QPoint(0, rowY(2)), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(selectedRows(), (std::vector<int>{2}));
    // One message jumps from row 2 to row 6, so the rows between have to be filled in. Going back
    // to row 4 must not take 5 and 6 out again.
    SendMouse(view, QEvent::MouseMove, mark + QPoint(0, rowY(6)), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, mark + QPoint(0, rowY(4)), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, mark + QPoint(0, rowY(4)), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(selectedRows(), (std::vector<int>{2, 3, 4, 5, 6}));
    Grab(frame, "marker-drag.png");

    // Pressing a selected row deselects it and what the drag crosses, upwards too.
    SendMouse(view, QEvent::MouseButtonPress, mark + QPoint(0, rowY(5)), Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, mark + QPoint(0, rowY(3)), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, mark + QPoint(0, rowY(3)), Qt::LeftButton, Qt::NoButton);
    // The press on row 5 sets the mode to deselecting, and the move to row 3 takes out 5, 4 and 3.
    // Of the earlier 2 to 6, both ends are left.
    EXPECT_EQ(selectedRows(), (std::vector<int>{2, 6}));
    EXPECT_EQ(UndoSteps(), 0) << "selecting is no edit";

    // Below the pane the list scrolls a row and selects down to the new last row in view.
    selection->SelectNone();
    const int rows = view->RowsThatFit();
    // There must be rows beyond the pane, or the list could not scroll and the checks below would
    // fail for the wrong reason.
    ASSERT_GT(view->GetRowCount(), rows + 2);
    const int lastInView = view->GetTopRow() + rows - 1;
    SendMouse(view, QEvent::MouseButtonPress, mark + QPoint(0, rowY(lastInView)), Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, mark + QPoint(0, view->height() + 5), Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, mark + QPoint(0, view->height() + 5), Qt::LeftButton, Qt::NoButton);
    // A single move below the pane scrolls by a single row, however far the pointer is past the
    // edge.
    EXPECT_EQ(view->GetTopRow(), 1);
    EXPECT_EQ(selectedRows(), (std::vector<int>{lastInView, lastInView + 1}));

    // Held below the pane, the list goes on scrolling by itself every 100 ms, selecting as it goes,
    // until the button is let go.
    selection->SelectNone();
    const int firstTop = view->GetTopRow();
    const int lastShown = firstTop + rows - 1;
    QWindow* window = view->window()->windowHandle();
    // These mouse events go to the native window and not to the view, so points are carried over
    // by way of global coordinates.
    auto inWindow = [&](QPoint pt) { return window->mapFromGlobal(view->mapToGlobal(pt)); };
    const QPoint below = mark + QPoint(0, view->height() + 5);
    QTest::mousePress(window, Qt::LeftButton, {}, inWindow(mark + QPoint(0, rowY(lastShown))));
    QTest::mouseMove(window, inWindow(below));
    QElapsedTimer clock;
    clock.start();
    // Events must be processed while waiting, or the scroll timer could not fire. In 450 ms about
    // four ticks of 100 ms fit, and asking for three rows leaves room for a slow machine.
    while (clock.elapsed() < 450)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(below));
    const int top = view->GetTopRow();
    EXPECT_GE(top, firstTop + 3);
    const std::vector<int> marked = selectedRows();
    ASSERT_FALSE(marked.empty());
    EXPECT_EQ(marked.front(), lastShown);
    EXPECT_EQ(marked.back(), top + rows - 1);
    // The marked rows run from lastShown to top + rows - 1 without a gap. With rows = 20,
    // lastShown = 20 and top = 5 they are 20 to 24, which is 5 + 20 - 20 = 5 rows.
    EXPECT_EQ(marked.size(), static_cast<size_t>(top + rows - lastShown));
    clock.restart();
    // Two more ticks would fall within 250 ms, so a timer still running after the release would
    // move the top row.
    while (clock.elapsed() < 250)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(view->GetTopRow(), top);

    // Past the last event there is nothing to mark.
    view->SetCurrentCell(view->GetRowCount(), 1);
    selection->SelectNone();
    SendMouse(view, QEvent::MouseButtonPress, mark + QPoint(0, rowY(view->GetRowCount())), Qt::LeftButton,
              Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, mark + QPoint(0, rowY(view->GetRowCount())), Qt::LeftButton,
              Qt::NoButton);
    EXPECT_TRUE(selectedRows().empty());
}

// The document is opened without the fixture's list, because what counts here is which view is
// active when the list is opened.
TEST_F(EventViewTest, ANewListShowsTheTracksOfTheViewItWasOpenedFrom)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    doc = app->OpenDocumentFile(kBlupi);
    ASSERT_NE(doc, nullptr);
    QApplication::processEvents();
    // Set before the list is opened, since the new list takes over the track that is current at
    // that moment.
    doc->SetCurrentTrack(2);
    // Opened from the track view: its current track. The list's own frame is active by the time
    // the list first updates, and has no tracks yet.
    ASSERT_TRUE(OpenView(doc, CEventViewFactory::kCommand));
    QApplication::processEvents();
    auto* first = dynamic_cast<CEventViewFrame*>(GetAppMdiArea()->activeSubWindow());
    ASSERT_NE(first, nullptr);
    std::set<CTrack*> shown;
    ASSERT_TRUE(first->GetTracks(1, shown));
    EXPECT_EQ(shown, (std::set<CTrack*>{doc->GetSong()->GetTrack(2)}));
    EXPECT_GT(first->GetEventView()->GetRowCount(), 0);
    // Opened from that list: the list's tracks.
    ASSERT_TRUE(OpenView(doc, CEventViewFactory::kCommand));
    QApplication::processEvents();
    auto* second = dynamic_cast<CEventViewFrame*>(GetAppMdiArea()->activeSubWindow());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    // Emptied so that the first frame's answer cannot stand in for the second's.
    shown.clear();
    ASSERT_TRUE(second->GetTracks(1, shown));
    EXPECT_EQ(shown, (std::set<CTrack*>{doc->GetSong()->GetTrack(2)}));
}

// Records a take as Stop would, then undoes and redoes it with the program's commands. The list's
// rows must change while its window stays open, active and maximised.
TEST_F(EventViewTest, UndoAndRedoOfATakeChangeTheListNotTheWindows)
{
    // A new song's list, maximised, then a take on track 1 as Stop gathers it: the list on it.
    ASSERT_NE(OpenEventList(std::string(), {}), nullptr);
    CSeq* song = doc->GetSong();
    // Uses track 1 if the song already has it and creates it otherwise.
    CTrack* track = song->GetTrack(1) ? song->GetTrack(1) : CTrack::Create(song, 1);
    ASSERT_NE(track, nullptr);
    CStream* take = CStream::Create(track, 16, true);
    ASSERT_NE(take, nullptr);
    for (int i = 0; i < 3; ++i) {
        CEvent note;
        // The notes start at ticks 0, 120 and 240 with keys 60, 61 and 62, so the third row after
        // Redo must show key 62.
        note.Init(CEvent::Note, 120 * i);
        note.SetKey(60 + i);
        note.SetVelocity(100);
        note.SetDuration(60);
        ASSERT_TRUE(take->AppendEvent(note));
    }
    CRecordingGatherer::Gather(*doc, {{take, 0}}, STransportState{}, false);
    view->SetTracks({track});
    QApplication::processEvents();
    ASSERT_EQ(view->GetRowCount(), 3);
    QMdiArea* area = GetAppMdiArea();
    // The window's state is asserted before Undo, so that the same checks afterwards show what
    // Undo itself did.
    ASSERT_EQ(area->activeSubWindow(), frame);
    ASSERT_TRUE(frame->isMaximized());
    const int windows = static_cast<int>(area->subWindowList().size());

    // The take was the track's only clip: Undo leaves the track empty, and the list on it.
    ASSERT_TRUE(app->RunCommand(ID_EDIT_UNDO));
    QApplication::processEvents();
    EXPECT_EQ(track->GetStreams().GetCount(), 0);
    ASSERT_EQ(static_cast<int>(area->subWindowList().size()), windows);
    ASSERT_EQ(area->activeSubWindow(), frame);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(view->GetRowCount(), 0);
    std::set<CTrack*> shown;
    // The frame must still name the emptied track. A list that had lost its track would also show
    // no rows.
    ASSERT_TRUE(frame->GetTracks(1, shown));
    EXPECT_EQ(shown, std::set<CTrack*>{track});
    Grab(frame, "take-undone.png");

    ASSERT_TRUE(app->RunCommand(ID_EDIT_REDO));
    QApplication::processEvents();
    ASSERT_EQ(area->activeSubWindow(), frame);
    EXPECT_TRUE(frame->isMaximized());
    ASSERT_EQ(view->GetRowCount(), 3);
    CEvent last;
    ASSERT_TRUE(view->GetCursor().GetEventAt(2, &last));
    EXPECT_EQ(last.GetKey(), 62);
}

namespace {

// Collects the name and the length in sample frames of each audio event on the track. Other events
// are passed over, so a track with notes alone gives an empty list.
std::vector<std::pair<std::string, int64_t>> AudioEvents(CTrack* track)
{
    std::vector<std::pair<std::string, int64_t>> out;
    for (const TrackEvent& e : EventsOnTrack(track))
        if (const CAudEvent* a = e.event->GetAudEvent())
            out.emplace_back(a->GetDescription(), a->GetDuration());
    return out;
}

} // namespace

// Changes a note into audio by importing a generated stereo wave, first cancelled and then
// accepted, and reads the result from the song in memory and from a saved project.
TEST_F(EventViewTest, KindAudioImportsAWaveIntoTheEventAndTheSavedProjectHoldsIt)
{
    ASSERT_NE(OpenEventList(std::string(), {}), nullptr);
    CSeq* song = doc->GetSong();
    CTrack* track = EnsureTrackWithStream(song, 2);
    ASSERT_NE(track, nullptr);
    // The track is set to an audio output first, so the track made for the right half can be
    // checked for the same port.
    track->SetPort(doc->Transport().AudioChannelToPort(0));
    CEvent note;
    note.Init(CEvent::Note, song->GetTimebase());
    track->GetStreams().GetAt(0)->AppendEvent(note);
    view->SetTracks({track});
    // The wave is made at the song's own sample rate, so its frames should appear unconverted in
    // the event's length.
    const int rate = song->GetSampleRate();
    const std::string wave = home.Path() + "/Voice.wav";
    // The exact match with "ok" also catches a warning from sox, because its error output is
    // joined to the text.
    ASSERT_EQ(Run("sox -D -n -r " + std::to_string(rate) + " -c 2 -b 16 '" + wave + "' synth 0.5 sine 300 2>&1 && echo ok"),
              "ok\n");
    auto chooseAudio = [](QWidget* w) {
        ASSERT_NE(dynamic_cast<CEventKindDlg*>(w), nullptr);
        qobject_cast<QRadioButton*>(GetDlgItem(w, 1207))->setChecked(true);  // "Audio"
        qobject_cast<QPushButton*>(GetDlgItem(w, IDOK))->click();
    };

    // Cancel in the wave-file dialog changes nothing.
    {
        // The answers are used in order: first the kind dialog, then the wave dialog that choosing
        // Audio opens.
        ModalAnswers<> answers({chooseAudio, [](QWidget* w) {
                                   ASSERT_NE(dynamic_cast<CInsertWaveFileDlg*>(w), nullptr);
                                   static_cast<QDialog*>(w)->reject();
                               }});
        view->SetCurrentCell(0, 5);
        QTest::keyClick(view, Qt::Key_Return);
        QApplication::processEvents();
        // Both dialogs must have appeared. Otherwise "nothing changed" would also be true of an
        // import that never started.
        EXPECT_EQ(answers.Answered(), 2u);
    }
    EXPECT_EQ(Cell(0, 5), "Note");
    EXPECT_EQ(UndoSteps(), 0);
    // The clock counts as part of the change: it must still be internal after Cancel, while the
    // import below switches it to audio.
    EXPECT_EQ(song->GetClock(), CSeq::Internal);

    // A stereo file split in two: the event takes the left half, the next track (made, on the
    // same audio output, named as its event) the right.
    messages.clear();
    {
        ModalAnswers<> answers({chooseAudio, [&](QWidget* w) {
                                   auto* dlg = dynamic_cast<CInsertWaveFileDlg*>(w);
                                   ASSERT_NE(dlg, nullptr);
                                   dlg->setDirectory(QString::fromStdString(home.Path()));
                                   dlg->selectFile(QString::fromStdString(wave));
                                   dlg->grab().save(OutputPath("kind-audio-file.png"));
                                   static_cast<QDialog*>(dlg)->accept();
                               }});
        // The current cell is still row 0, column 5 from the cancelled run, so Enter opens the
        // kind dialog again.
        QTest::keyClick(view, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(answers.Answered(), 2u);
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
    // Half a second of sound is half the sample rate in frames, for example 22,050 at 44,100. Each
    // half of the stereo file has that full length.
    const int64_t frames = rate / 2;
    EXPECT_EQ(AudioEvents(track), (std::vector<std::pair<std::string, int64_t>>{{"Voice1", frames}}));
    CTrack* right = song->GetTrack(3);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(AudioEvents(right), (std::vector<std::pair<std::string, int64_t>>{{"Voice2", frames}}));
    EXPECT_STREQ(right->GetName(), "Voice2");
    EXPECT_EQ(right->GetPort(), track->GetPort());
    EXPECT_EQ(song->GetClock(), CSeq::AudioClock);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Cell(0, 5), "Audio");
    EXPECT_EQ(UndoSteps(), 2) << "the right half's insert and the event's change";
    Grab(frame, "kind-audio.png");

    // The saved project brings both back through the loader.
    const std::string path = SaveAndRead("kind-audio.sqp");
    // A second document loads the file, so what it shows can come only from the saved project and
    // not from the song still in memory.
    CTunemillDoc reopened;
    ASSERT_TRUE(OnOpenDocument(reopened, path));
    CSeq* back = reopened.GetSong();
    EXPECT_EQ(AudioEvents(back->GetTrack(2)), (std::vector<std::pair<std::string, int64_t>>{{"Voice1", frames}}));
    EXPECT_EQ(AudioEvents(back->GetTrack(3)), (std::vector<std::pair<std::string, int64_t>>{{"Voice2", frames}}));
}
