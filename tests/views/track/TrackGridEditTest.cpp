// Editing in the track grid as the user does it: typing and stepping in cells (an empty row gets
// its track), the record source's steps, the dialogs Enter opens, dragging a track by its name,
// drag-selecting in the number column, and the row keys.
#include "TrackViewFixture.h"

#include "app/bars/FlatBar.h"
#include "engine/Engine.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "views/track/TrackColumn.h"
#include "views/track/TrackPropsDlg.h"
#include "views/track/TrackSourcesPropPage.h"
#include "views/track/TrackView.h"
#include "support/ModalAnswer.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>

namespace {

void SendMouse(QWidget* w, QEvent::Type type, QPoint pt, Qt::MouseButton button, Qt::MouseButtons held)
{
    // button is the one that changed and held is what is down after the event. A move therefore
    // passes NoButton with the held buttons, and a release no longer lists the released one. The
    // event goes straight to the widget and is handled before the call returns, so tests can check
    // results at once.
    QMouseEvent e(type, QPointF(pt), QPointF(w->mapToGlobal(pt)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Press, moves and release of the left button along the points.
void DragLeft(QWidget* w, std::initializer_list<QPoint> points)
{
    // Needs at least one point. With a single one, press and release fall on the same spot with no
    // move between; otherwise the release lands on the last point moved to.
    const QPoint* p = points.begin();
    SendMouse(w, QEvent::MouseButtonPress, *p, Qt::LeftButton, Qt::LeftButton);
    for (++p; p != points.end(); ++p)
        SendMouse(w, QEvent::MouseMove, *p, Qt::NoButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, *(points.end() - 1), Qt::LeftButton, Qt::NoButton);
}

// Runs check on the next modal dialog once it shows, then closes it with Cancel.
void OnNextModal(std::function<void(QWidget*)> check)
{
    // Call this before the action that opens the dialog, because a modal dialog holds up its
    // opener until it closes. The callback is copied, since it runs after this function has
    // returned; locals it refers to must still be alive then.
    AnswerWhenShown(
        [check](QWidget* modal) {
            // Runs while the dialog is still open, so the callback can look at its focus and
            // controls.
            check(modal);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        },
        10);
}

// Opens a frame and gives its grid the focus, so that keys sent to the grid act as a user's would.
// Tests put the cursor on a cell with SetCell or aim the mouse with CellCentre, and compare the
// rows as a whole through Layout.
class TrackGridEditTest : public TrackViewFixture {
protected:
    void SetUp() override
    {
        TrackViewFixture::SetUp();
        frame = OpenFrame(std::string());
        ASSERT_NE(frame, nullptr);
        grid = frame->GetTrackView();
        song = doc->GetSong();
        grid->setFocus();
        QApplication::processEvents();
    }
    void SetCell(int track, int kind)
    {
        doc->SetCurrentTrack(track);
        // CurrentColumn is a position in the layout and not a column kind, so the kind is looked
        // up first.
        grid->CurrentColumn = grid->FindColumn(kind);
    }
    // The point depends on how far the grid is scrolled at the time of the call; after scrolling
    // it must be asked for again.
    QPoint CellCentre(int kind, int track) const { return grid->GetCellRect(kind, track).ToQRect().center(); }
    void MakeTracks(std::initializer_list<int> numbers)
    {
        // Each track is named after the row it starts in, so the name still tells where it came
        // from once rows have moved.
        for (int n : numbers)
            CTrack::Create(song, n)->SetName(std::to_string(n).c_str());
    }
    std::map<int, std::string> Layout() const
    {
        // Maps row to track name and leaves empty rows out, so one comparison catches moved, lost
        // and extra tracks alike.
        std::map<int, std::string> out;
        const auto& tracks = song->GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i)
            out[tracks.GetKeyAt(i)] = tracks.GetValueAt(i)->GetName();
        return out;
    }

    CTrackViewFrame* frame = nullptr;
    CTrackView* grid = nullptr;
    CSeq* song = nullptr;
};

} // namespace

TEST_F(TrackGridEditTest, TypingInACellOfAnEmptyRowMakesExactlyOneTrackAndTabMovesOn)
{
    const int before = song->GetTracks().GetCount();
    ASSERT_EQ(song->GetTrack(12), nullptr);
    SetCell(12, ColVolume);
    QString firstText;
    // Queued before the key is sent, because the key press that opens the editor doesn't return
    // until the edit is over. The timer fires inside that edit and is the only place from which
    // the test can type into it.
    QTimer::singleShot(0, [&] {
        auto* edit = grid->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr) << "the in-place editor is open";
        firstText = edit->text();
        QTest::keyClicks(edit, "7");
        QTest::keyClick(edit, Qt::Key_Tab);
    });
    QTest::keyClick(grid, Qt::Key_5);
    QApplication::processEvents();
    EXPECT_EQ(firstText, "5") << "the typed character starts the editor";
    EXPECT_EQ(song->GetTracks().GetCount(), before + 1) << "exactly one track made";
    ASSERT_NE(song->GetTrack(12), nullptr);
    // The 5 that opened the editor stays in it and the 7 is added to it, giving 57 and not 7.
    EXPECT_EQ(song->GetTrack(12)->GetVolume(), 57);
    EXPECT_FALSE(song->GetTrack(12)->IsMuted());
    // Compared through the layout's own next column, so the check holds whichever kind follows the
    // volume.
    EXPECT_EQ(grid->Columns[grid->CurrentColumn].Kind, grid->Columns[grid->FindColumn(ColVolume) + 1].Kind)
        << "Tab moved the cursor one column right";

    // A step on an empty row only makes the track; the next one steps.
    SetCell(13, ColVolume);
    QTest::keyClick(grid, Qt::Key_Plus, Qt::KeypadModifier);
    ASSERT_NE(song->GetTrack(13), nullptr);
    // -1 is a volume that isn't set. The first plus made the track and left it so; the second one
    // goes from -1 to 0.
    EXPECT_EQ(song->GetTrack(13)->GetVolume(), -1);
    EXPECT_EQ(song->GetTracks().GetCount(), before + 2);
    QTest::keyClick(grid, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(song->GetTrack(13)->GetVolume(), 0);
    EXPECT_EQ(song->GetTracks().GetCount(), before + 2);
}

TEST_F(TrackGridEditTest, SourceStepsThroughOmniAndChannelsDownAndInputsUpAndKeepsTheRecordFlag)
{
    OfferAudioInputs(3);
    MakeTracks({3});
    CTrack* track = song->GetTrack(3);
    SetCell(3, ColSource);
    struct Step {
        Qt::Key key;
        int value;         // the source value after the step
        int input;         // audio input after it
        uint32_t channels; // MIDI channel mask after it
    };
    // The source is one signed number: 0 is none, -1 is omni, and v from -2 down to -17 is channel
    // v + 18. So -2 is channel 16 (bit 15) and -3 is channel 15 (bit 14). Positive values are
    // audio input v - 1.
    const Step down[] = {
        {Qt::Key_Minus, -1, -1, CTrack::AllMidiChannels},
        {Qt::Key_Minus, -2, -1, 1u << 15},  // channel 16
        {Qt::Key_Minus, -3, -1, 1u << 14},
    };
    for (const Step& s : down) {
        QTest::keyClick(grid, s.key, Qt::KeypadModifier);
        EXPECT_EQ(CTrackView::SourceValueOf(track), s.value);
        EXPECT_EQ(track->GetAudioInput(), s.input);
        EXPECT_EQ(track->GetMidiInputChannels(), s.channels);
    }
    // Twenty more steps from -3 would reach -23 if nothing stopped them; the value stays at -17,
    // channel 1.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(grid, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(track->GetMidiInputChannels(), 1u) << "channel 1 is the last step down";
    EXPECT_EQ(CTrackView::SourceValueOf(track), -17);

    grid->SetSource(3, 0);
    // With three inputs the highest value is 3, which is input 2. The fourth plus repeats that row
    // to show that stepping stops there and doesn't wrap round.
    const Step up[] = {
        {Qt::Key_Plus, 1, 0, 0}, {Qt::Key_Plus, 2, 1, 0}, {Qt::Key_Plus, 3, 2, 0}, {Qt::Key_Plus, 3, 2, 0},
    };
    for (const Step& s : up) {
        QTest::keyClick(grid, s.key, Qt::KeypadModifier);
        EXPECT_EQ(CTrackView::SourceValueOf(track), s.value);
        EXPECT_EQ(track->GetAudioInput(), s.input);
        EXPECT_EQ(track->GetMidiInputChannels(), s.channels);
    }

    // Armed with omni, stepped through "none" (which disarms) and on to an input: armed again.
    grid->SetSource(3, -1);
    track->SetRecordArmed(true);
    SetCell(4, ColSource);  // another cell first, so that the source cell's edit starts afresh
    QTest::keyClick(grid, Qt::Key_Plus, Qt::KeypadModifier);
    SetCell(3, ColSource);
    QTest::keyClick(grid, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(CTrackView::SourceValueOf(track), 0);
    EXPECT_FALSE(track->IsRecordArmed());
    // The armed state from before the step through none is remembered while the same cell is being
    // stepped. That is why the cursor was moved away and back above: the memory had to begin with
    // the track already armed.
    QTest::keyClick(grid, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(track->GetAudioInput(), 0);
    EXPECT_TRUE(track->IsRecordArmed());
}

TEST_F(TrackGridEditTest, EnterOpensTrackPropertiesOnTheColumnsFieldOrTrackSourcesForSeveralChannels)
{
    MakeTracks({2});
    SetCell(2, ColPort);
    int focusId = -1;
    bool props = false;
    OnNextModal([&](QWidget* modal) {
        props = dynamic_cast<CTrackPropsDlg*>(modal) != nullptr;
        // The focused control's id shows which field the dialog opened on, and it is read before
        // Cancel closes the dialog.
        if (QWidget* focus = modal->focusWidget())
            focusId = GetDlgCtrlID(focus);
    });
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(props);
    EXPECT_EQ(focusId, CTrackPropsDlg::kPortId);

    // The source list in Track Properties can't show two channels as one choice, so Enter on this
    // cell has to lead to Track Sources.
    song->GetTrack(2)->SetMidiInputChannels(0b11, 0xFFFFFFFFu);  // channels 1 and 2
    SetCell(2, ColSource);
    bool sources = false;
    OnNextModal([&](QWidget* modal) { sources = dynamic_cast<CTrackSourcesPropPage*>(modal) != nullptr; });
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(sources);
    EXPECT_EQ(song->GetTrack(2)->GetMidiInputChannels(), 0b11u) << "Cancel changed nothing";
}

TEST_F(TrackGridEditTest, NameDragMovesTheTrackToTheDropRowAsOneUndoStep)
{
    MakeTracks({1, 2, 3, 4, 5, 6});
    const auto before = Layout();
    // Less than three pixels: a click, nothing moves.
    const QPoint five = CellCentre(ColName, 5);
    DragLeft(grid, {five, five + QPoint(1, 1)});
    EXPECT_EQ(Layout(), before);
    // Back onto its own row: nothing moves either.
    DragLeft(grid, {five, five + QPoint(0, 5), five});
    EXPECT_EQ(Layout(), before);
    // Neither attempt may leave an undo step behind; an empty one would make the user's next Undo
    // appear to do nothing.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);

    // The first short move gets the drag past its threshold; the second carries it to row 2.
    DragLeft(grid, {five, five - QPoint(0, 5), CellCentre(ColName, 2)});
    // The track is inserted at the drop row and doesn't swap with the one there: 5 lands in row 2,
    // the tracks from rows 2 to 4 each go down one into the gap, and 1 and 6 stay.
    EXPECT_EQ(Layout(), (std::map<int, std::string>{{1, "1"}, {2, "5"}, {3, "2"}, {4, "3"}, {5, "4"}, {6, "6"}}));
    EXPECT_EQ(doc->GetCurrentTrack(), 2) << "the cursor follows to the drop row";
    // One Undo has to restore all four moved tracks together.
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Layout(), before);

    // The last row takes a dropped track too.
    MakeTracks({250});
    // Brings the end of the grid into view first, since the cell centres taken below depend on the
    // scroll position.
    grid->OnScroll(0xFF | (SB_THUMBTRACK << 8), 255, true);
    const QPoint from = CellCentre(ColName, 250), to = CellCentre(ColName, 255);
    ASSERT_LT(to.y(), grid->height()) << "row 255 is on screen";
    DragLeft(grid, {from, from + QPoint(0, 5), to});
    EXPECT_EQ(song->GetTrack(250), nullptr);
    ASSERT_NE(song->GetTrack(255), nullptr);
    EXPECT_STREQ(song->GetTrack(255)->GetName(), "250");
}

TEST_F(TrackGridEditTest, DragSelectingDownAndBackUpKeepsEveryTrackPassed)
{
    MakeTracks({2, 3, 4, 5, 6, 7, 8});
    // The pointer jumps from row 3 to row 7 in one move, so the rows between have to be filled in
    // although no event touched them. Going back to row 5 must not take 6 and 7 out again.
    DragLeft(grid, {CellCentre(ColNumber, 3), CellCentre(ColNumber, 7), CellCentre(ColNumber, 5)});
    CTrkEvtSelection* selection = doc->GetSelection();
    // Rows 2 and 8 lie just outside the range and show that the selection doesn't spill over at
    // either end.
    for (int t = 2; t <= 8; ++t)
        EXPECT_EQ(selection->IsTrackSelected(t, false), t >= 3 && t <= 7) << t;
    EXPECT_EQ(doc->GetCurrentTrack(), 5);
}

TEST_F(TrackGridEditTest, RowKeysInsertDeleteAndPageDownStayInsideTheGrid)
{
    MakeTracks({6, 7, 8});
    SetCell(7, ColName);
    QTest::keyClick(grid, Qt::Key_Insert);
    // Insert at row 7 opens an empty row there: tracks 7 and 8 go down to rows 8 and 9, and row 6
    // above the cursor stays.
    EXPECT_EQ(Layout(), (std::map<int, std::string>{{6, "6"}, {8, "7"}, {9, "8"}}));
    SetCell(6, ColName);
    QTest::keyClick(grid, Qt::Key_Delete);  // nothing selected: the current track and its row
    // Track 6 goes and its row closes up, so the tracks in rows 8 and 9 come back up to 7 and 8.
    EXPECT_EQ(Layout(), (std::map<int, std::string>{{7, "7"}, {8, "8"}}));

    // With a track selected Delete deletes the selection instead, leaving the rows.
    doc->GetSelection()->SelectTrack(8, true);
    SetCell(7, ColName);
    QTest::keyClick(grid, Qt::Key_Delete);
    // The cursor was on row 7 while track 8 was selected. Track 7 still being in its row shows
    // that the selection came before the cursor and that no rows closed up.
    EXPECT_NE(song->GetTrack(7), nullptr);

    // From row 7 there are 248 rows to go, so forty presses reach the end when a page is at least
    // seven rows. The check in the loop catches a press that overshoots even if a later one would
    // correct it.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(grid, Qt::Key_PageDown);
        ASSERT_LE(doc->GetCurrentTrack(), 255);
    }
    EXPECT_EQ(doc->GetCurrentTrack(), 255);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(doc->GetCurrentTrack(), 255);
}

TEST_F(TrackGridEditTest, ShiftClicksOnSourceCellsHandOutInputsInTurnAndAFreshShiftStartsOver)
{
    OfferAudioInputs(3);
    MakeTracks({1, 2, 3, 4, 6});
    // Track 6 is never clicked; its input is there to show that the first click of a round clears
    // all tracks and not only the clicked one.
    song->GetTrack(6)->SetAudioInput(2);
    auto shiftClick = [&](int track) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(CellCentre(ColSource, track)),
                          QPointF(grid->mapToGlobal(CellCentre(ColSource, track))), Qt::LeftButton, Qt::LeftButton,
                          Qt::ShiftModifier);
        QApplication::sendEvent(grid, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(CellCentre(ColSource, track)),
                            QPointF(grid->mapToGlobal(CellCentre(ColSource, track))), Qt::LeftButton, Qt::NoButton,
                            Qt::ShiftModifier);
        QApplication::sendEvent(grid, &release);
    };
    // The Shift key itself is pressed too, because a round of clicks begins with the key going
    // down. The modifier on the mouse events alone couldn't tell a new round from a continued one.
    QTest::keyPress(grid, Qt::Key_Shift);
    for (int t : {1, 2, 3, 4})
        shiftClick(t);
    EXPECT_EQ(song->GetTrack(1)->GetAudioInput(), 0);
    EXPECT_EQ(song->GetTrack(2)->GetAudioInput(), 1);
    EXPECT_EQ(song->GetTrack(3)->GetAudioInput(), 2);
    EXPECT_EQ(song->GetTrack(4)->GetAudioInput(), 0) << "wraps after the last input";
    EXPECT_EQ(song->GetTrack(6)->GetAudioInput(), -1) << "the first click cleared every track's input";
    QTest::keyRelease(grid, Qt::Key_Shift);
    QTest::keyPress(grid, Qt::Key_Shift);
    // Track 3 still holds input 2 from the first round, so this click clears it along with the
    // others and hands out nothing. The turn isn't used up: the next click on the track gives it
    // input 0.
    shiftClick(3);
    EXPECT_EQ(song->GetTrack(1)->GetAudioInput(), -1) << "a fresh Shift clears again";
    EXPECT_EQ(song->GetTrack(3)->GetAudioInput(), -1) << "a track that had an input when clicked keeps none";
    shiftClick(3);
    EXPECT_EQ(song->GetTrack(3)->GetAudioInput(), 0);
    QTest::keyRelease(grid, Qt::Key_Shift);
}

TEST_F(TrackGridEditTest, ValueDragStepsOncePerMoveAndByTenWithTheRightButton)
{
    MakeTracks({2});
    song->GetTrack(2)->SetVolume(50);
    const QPoint cell = CellCentre(ColVolume, 2);
    SendMouse(grid, QEvent::MouseButtonPress, cell, Qt::LeftButton, Qt::LeftButton);
    SendMouse(grid, QEvent::MouseMove, cell, Qt::NoButton, Qt::LeftButton);             // records the start
    SendMouse(grid, QEvent::MouseMove, cell - QPoint(0, 4), Qt::NoButton, Qt::LeftButton);  // up: +1
    // The right button joins while the left one stays down, and the same 4 pixels upwards now
    // count as ten.
    SendMouse(grid, QEvent::MouseMove, cell - QPoint(0, 8), Qt::NoButton, Qt::LeftButton | Qt::RightButton);  // +10
    SendMouse(grid, QEvent::MouseMove, cell, Qt::NoButton, Qt::LeftButton);             // down: -1
    SendMouse(grid, QEvent::MouseButtonRelease, cell, Qt::LeftButton, Qt::NoButton);
    // 50 + 1 + 10 - 1 = 60. The last move covers 8 pixels and still takes off only one: direction
    // and buttons decide the step, not the distance.
    EXPECT_EQ(song->GetTrack(2)->GetVolume(), 60);
}

TEST_F(TrackGridEditTest, NumberColumnDoubleClickSelectsAllThenNoneAndTheMenuOffersTheGridsCommands)
{
    MakeTracks({1, 5});
    const QPoint number = CellCentre(ColNumber, 1);
    // Sent as a ready double click without the presses that normally come first, so no single
    // click changes the selection beforehand.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(number), QPointF(grid->mapToGlobal(number)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &dbl);
    // Track 5 is not the row that was clicked, so its state shows that the double click works on
    // all tracks.
    EXPECT_TRUE(doc->GetSelection()->IsTrackSelected(5, false));
    QApplication::sendEvent(grid, &dbl);
    EXPECT_FALSE(doc->GetSelection()->IsTrackSelected(5, false));

    // The caller owns the built menu, hence the unique_ptr. It is only looked at here and never
    // shown.
    std::unique_ptr<QMenu> menu(grid->BuildContextMenu());
    QStringList texts;
    int separators = 0;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            ++separators;
        else
            texts << a->text();
    }
    // Order and mnemonics are compared too, so a moved entry or a shifted ampersand fails the test
    // just as a missing command does.
    EXPECT_EQ(texts, QStringList({"&Piano Roll", "&Event List", "&Staff", "&Audio", "&Lyrics", "Panel&craft",
                                  "&Console", "&Insert Track", "&Delete Track", "&Mute", "Ar&chive", "S&olo", "A&rm",
                                  "&Track Properties..."}));
    EXPECT_EQ(separators, 5);
    for (QAction* a : menu->actions()) {
        if (a->data().toInt() == CTrackView::kCommandInsertTrack || a->data().toInt() == CTrackView::kCommandDeleteTrack) {
            EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
        }
    }
}

TEST_F(TrackGridEditTest, NameDragShowsTheRowRectangleWhereItWouldDrop)
{
    MakeTracks({1, 2, 3, 4, 5});
    const QPoint from = CellCentre(ColName, 4), to = CellCentre(ColName, 1);
    SendMouse(grid, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(grid, QEvent::MouseMove, from - QPoint(0, 5), Qt::NoButton, Qt::LeftButton);
    SendMouse(grid, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    // State 2 is a name drag past its threshold and 0 is no drag. The button is still down here,
    // so the picture below catches the drag in progress.
    EXPECT_EQ(grid->GetDragState(), 2);
    Grab(frame, "track-grid-name-drag.png");
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(grid, &esc);  // cancels: nothing moves
    // The release comes over row 1 after Esc. It must not be taken for a drop, so the cancel has
    // to clear the drag state before the button goes up.
    SendMouse(grid, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(grid->GetDragState(), 0);
    EXPECT_STREQ(song->GetTrack(4)->GetName(), "4");
}

TEST_F(TrackGridEditTest, DragSelectingBelowThePaneKeepsScrollingWhileThePointerRests)
{
    // Enough rows to leave room for scrolling below the pane.
    for (int t = 0; t < 80; ++t)
        CTrack::Create(song, t);
    const QPoint start = CellCentre(ColNumber, 2);
    SendMouse(grid, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    const QPoint below(start.x(), grid->height() + 10);
    // The only move sent. Any scrolling after it has to come from the grid itself, as the pointer
    // doesn't stir again.
    SendMouse(grid, QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
    const int firstAfterMove = grid->FirstRow;
    // The repeat has its own timer; a loaded machine may be late with it, but never goes without it.
    QDeadlineTimer patience(5000);
    // Waits until the first row has gone at least two beyond where the move left it, letting the
    // timer run in between. The loop ends as soon as that happens; five seconds is only the limit.
    while (grid->FirstRow <= firstAfterMove + 1 && !patience.hasExpired())
        QTest::qWait(20);
    EXPECT_GT(grid->FirstRow, firstAfterMove + 1) << "the move repeated on its own";
    SendMouse(grid, QEvent::MouseButtonRelease, below, Qt::LeftButton, Qt::NoButton);
    // The last row that fits, counted from the top one: with FirstRow 10 and room for 20 rows it
    // is 29. All rows from the start to there must be selected, so the repeat has to extend the
    // selection as it scrolls.
    const int last = grid->FirstRow + grid->height() / grid->RowHeight() - 1;
    for (int t = 2; t <= last; ++t)
        ASSERT_TRUE(doc->GetSelection()->IsTrackSelected(t, false)) << t;
    const int first = grid->FirstRow;
    // Waiting with the event loop running gives a timer left on by the release the chance to show
    // itself.
    QTest::qWait(250);
    EXPECT_EQ(grid->FirstRow, first) << "the release stopped the repeat";
}

TEST_F(TrackGridEditTest, LettersOfTheViewsKeysRunTheirCommandsAndNeverStartACellEdit)
{
    // "w" in an empty row's Name cell rewinds; it makes no track named "w" (nor any track).
    ASSERT_EQ(song->GetTrack(20), nullptr);
    const int before = song->GetTracks().GetCount();
    SetCell(20, ColName);
    // Rewind acts on the song the engine plays, so this song has to be set there before the key
    // can move its position.
    ASSERT_TRUE(app->GetEngine()->SetPlaySong(song));  // as the hardware-state update makes it
    // Any position other than 0 will do; it makes the rewind visible.
    song->SetNow(1920);
    // The key only finds its command when the main window is active and the grid has the focus;
    // the check below makes sure of that before the key is sent.
    QApplication::setActiveWindow(app->GetMainFrame());
    grid->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_W);
    QApplication::processEvents();
    EXPECT_EQ(song->GetTrack(20), nullptr);
    EXPECT_EQ(song->GetTracks().GetCount(), before);
    EXPECT_EQ(song->GetNow(), 0) << "W ran Rewind";

    // Another letter, here Shift+R (not the bare key), starts the edit with itself as the first
    // character; the edit makes the row's track as any edit of an empty row does.
    QString opened;
    QTimer::singleShot(0, [&] {
        if (auto* edit = grid->findChild<QLineEdit*>()) {
            opened = edit->text();
            // Esc drops the typed R but not the track, which was made when the edit began; hence
            // the track with an empty name below.
            QTest::keyClick(edit, Qt::Key_Escape);
        }
    });
    QTest::keyClick(grid, 'R', Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(opened, "R");
    ASSERT_NE(song->GetTrack(20), nullptr);
    EXPECT_STREQ(song->GetTrack(20)->GetName(), "") << "Esc kept no name";

    // While a text field of the view has the keys, the letters are text: F2 edits the whole
    // name (selected), and what is typed replaces it.
    MakeTracks({3});
    SetCell(3, ColName);
    QTimer::singleShot(0, [&] {
        auto* edit = grid->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // These are letters and a space that run commands when the grid has the keys. Here they
        // must all reach the name, the space at its end included.
        QTest::keyClicks(edit, "rw ");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // Away from 0, so a W that leaked out of the editor as Rewind would show in the position.
    song->SetNow(960);
    QTest::keyClick(grid, Qt::Key_F2);
    QApplication::processEvents();
    EXPECT_EQ(std::string(song->GetTrack(3)->GetName()), "rw ");
    EXPECT_EQ(song->GetNow(), 960);
}

// Reset's percent box and a bar's field hand the keyboard to the main window when they close;
// it goes on to the grid that had it, so W, R and Space still work there.
TEST_F(TrackGridEditTest, TheKeysComeBackToTheGridAfterResetAndABarsField)
{
    ASSERT_TRUE(app->GetEngine()->SetPlaySong(song));
    QApplication::setActiveWindow(app->GetMainFrame());
    grid->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), grid);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RESET));  // Reset
    QApplication::processEvents();
    QApplication::setActiveWindow(app->GetMainFrame());  // the window system's part once the box went
    EXPECT_EQ(QApplication::focusWidget(), grid) << "after Reset";
    // The main window passes the focus on within this call, so the grid has it again without
    // events being processed.
    app->GetMainFrame()->setFocus(Qt::OtherFocusReason);  // as a bar's field does when its edit ends
    EXPECT_EQ(QApplication::focusWidget(), grid) << "after a field";
    song->SetNow(1920);
    // Sent to whichever widget has the focus and not to the grid by name, so the key takes the
    // path a user's key would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W);
    QApplication::processEvents();
    EXPECT_EQ(song->GetNow(), 0) << "W rewound";
}

TEST_F(TrackGridEditTest, ClickingStopWhileANameIsEditedCommitsTheNameThenStops)
{
    MakeTracks({2});
    SetCell(2, ColName);
    ASSERT_TRUE(app->GetEngine()->SetPlaySong(song));
    // Without a server the song plays on the core's own clock.
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    ASSERT_TRUE(app->IsTransportRunning());
    // The button is found by the command id kept in the action's data, so neither the bar it sits
    // in nor its caption matters. It stays null if no bar offers Stop as a tool button.
    QToolButton* stop = nullptr;
    for (CFlatBar* bar : app->GetMainFrame()->GetBars())
        for (QAction* action : bar->actions())
            if (action->data().toInt() == ID_TRANSPORT_STOP)
                stop = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    ASSERT_NE(stop, nullptr);
    // Brings the buttons up to date with the running transport now instead of at the next idle
    // moment. Stop would otherwise still be disabled and ignore the click.
    app->GetMainFrame()->OnIdleUpdate();
    ASSERT_TRUE(stop->isEnabled());
    QTimer::singleShot(0, [&] {
        auto* edit = grid->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText("Bass");
        // Clicks while the editor is open and its key press still hasn't returned, so the click
        // has to end the edit as well as run its command.
        QTest::mouseClick(stop, Qt::LeftButton);
    });
    QTest::keyClick(grid, Qt::Key_F2);
    // Read right after the key press returns and before further events are processed: the name has
    // to be in the track by then.
    EXPECT_EQ(std::string(song->GetTrack(2)->GetName()), "Bass") << "the click committed the edit as Enter does";
    // Stop may still be waiting in the event queue once the edit has ended, so the queue is run
    // before the transport is checked.
    QApplication::processEvents();
    EXPECT_FALSE(app->IsTransportRunning()) << "and then Stop stopped";
    EXPECT_EQ(grid->findChild<QLineEdit*>(), nullptr);
}
