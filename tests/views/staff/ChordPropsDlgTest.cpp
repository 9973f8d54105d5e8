// The chord dialog with the program's chord library in a private program-data folder: the grid
// edited by clicks (finger, open, muted, the fret renumbered beside the strings), the first Save
// making the library file, a stored chord picked again by its name, an import merged, Delete of a
// chord and of a group, and OK from the staff view's context menu and the event list's chord cell
// writing the chord as one undo step.
#include "StaffViewFixture.h"

#include "editing/UndoHistory.h"
#include "notation/ChordGrid.h"
#include "notation/ChordLibrary.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "props/PropTime.h"
#include "song/Stream.h"
#include "views/eventlist/EventView.h"
#include "views/eventlist/EventViewFactory.h"
#include "views/eventlist/EventViewFrame.h"
#include "views/staff/ChordGridControl.h"
#include "views/staff/ChordPropsDlg.h"
#include "views/staff/StaffTemplates.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Every test starts with no chord library in memory and a newly opened document. Two ways of
// driving the dialog are used: some tests hold a CChordPropsDlg themselves and call its handlers
// or click its widgets, others let the program open it and answer it from a timer. Expected
// results are read back from the song or the library file, not just from the dialog.
class ChordPropsDlgTest : public StaffViewFixture {
protected:
    void SetUp() override
    {
        StaffViewFixture::SetUp();
        // Drops the library held in memory but leaves a file on disk alone, as the save test
        // relies on: after the same call there, the stored chord is read back from the file.
        DiscardProgramChordLibrary();
        ASSERT_TRUE(OpenDocument(std::string()));
    }
    void TearDown() override
    {
        DiscardProgramChordLibrary();
        // The runner and the chooser are reached through static functions and so outlive the test.
        // The tests put in lambdas that capture locals by reference, and leaving one in place
        // would let a later test call into variables that are gone.
        CChordGridControl::FretDialogRunner() = m_defaultFretDialog;
        CChordPropsDlg::ImportFileChooser() = m_defaultImportChooser;
        StaffViewFixture::TearDown();
    }
    void RegisterFactories() override
    {
        // Adds the event list to the base class's views; the OK test's OpenView with
        // CEventViewFactory::kCommand depends on it.
        StaffViewFixture::RegisterFactories();
        RegisterEventViewFactory();
    }
    // The dialog on the document's song, shown and active (focus moves only in the active window).
    std::unique_ptr<CChordPropsDlg> ShowDialog(const CEvent& chord)
    {
        // The dialog is shown without a loop of its own, so control returns to the caller, who
        // owns it and drives it step by step. Widgets fetched from it, such as the name box, last
        // only as long as this pointer.
        auto dlg = std::make_unique<CChordPropsDlg>(chord, nullptr, app->GetMainFrame(), doc->GetSong());
        dlg->show();
        dlg->EnsureInitialized();
        dlg->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        // The window system may report the dialog active while Qt still counts the main window so.
        QApplication::setActiveWindow(dlg.get());
        return dlg;
    }
    // The first chord of track 0 now (an edit swaps the clip).
    bool SongChord(CEvent& out)
    {
        CStream* clip = doc->GetSong()->GetTrack(0)->GetStreams().GetAt(0);
        // Goes by index and stops at the first chord. Events read on the way also land in out, so
        // its content means something only when true is returned.
        for (int i = 0; i < clip->GetEventCount(); ++i)
            if (clip->GetEvent(out, i) && out.GetType() == CEvent::Chord)
                return true;
        return false;
    }
    // The cursor counts the steps done and not undone: two edits give 2, and one Undo after them
    // gives 1.
    int UndoSteps() { return doc->GetUndoHistory().GetCursor(); }
    std::string TimeText(int32_t t)
    {
        // Formats through CPropTime with the document's song, so the tests can type a time and
        // compare one without spelling out measures and beats themselves.
        std::string text;
        CPropTime(t, 0, 0x7FFFFFFF).Format(text, doc->GetSong());
        return text;
    }
    // Runs `open`; the chord dialog it opens is handed to `answer`, which must close it.
    static void AnswerChordDialog(const std::function<void()>& open, const std::function<void(CChordPropsDlg&)>& answer)
    {
        // The call to open must block until the dialog closes; the timer then ticks inside the
        // dialog's own event loop. If open returned at once, the timer would be stopped before its
        // first tick and the last check would fail. The lambda captures locals by reference, which
        // holds because the timer lives no longer than they do.
        bool seen = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dlg = dynamic_cast<CChordPropsDlg*>(w); dlg && dlg->isVisible() && !seen) {
                    // Set before the answer runs, because the answer's clicks and keys may let
                    // events through, and another tick would then start a second answer on the
                    // same dialog.
                    seen = true;
                    answer(*dlg);
                    // An ASSERT that fails inside the answer returns from the answer only and
                    // leaves the dialog up. Cancelling it here lets open return, so the test
                    // reports a failure instead of hanging.
                    if (dlg->isVisible()) {
                        ADD_FAILURE() << "the chord dialog stayed open";
                        dlg->OnCommand(IDCANCEL, BN_CLICKED, nullptr);
                    }
                }
        });
        timer.start();
        open();
        timer.stop();
        EXPECT_TRUE(seen) << "no chord dialog";
    }
    // A null point makes QTest click the middle of the widget. QPoint(0, 0) is null too, so the
    // top left corner can't be asked for this way.
    static void Click(QWidget* w, QPoint at = QPoint()) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at); }
    // Replaces a line edit's text as typing would.
    static void Retype(QLineEdit* edit, const QString& text)
    {
        // Sends real key events, so handlers that listen for the user's edits run; setText would
        // not emit textEdited. Selecting everything first lets one Delete clear the field whatever
        // its length.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    // Both defaults are copied while the fixture is being built, before a test body can replace
    // them, and TearDown puts these copies back.
    std::function<bool(int&, int, QWidget*)> m_defaultFretDialog = CChordGridControl::FretDialogRunner();
    std::function<QString(QWidget*, const QString&)> m_defaultImportChooser = CChordPropsDlg::ImportFileChooser();
    static CEvent NamedChord(const char* name)
    {
        // The chord has a name and a time but no strings, so the dialog opens on it without a grid
        // until one is made or a stored chord is picked.
        CEvent e;
        e.InitText(CEvent::Chord, name);
        e.SetTime(960);
        return e;
    }
    // A click at the centre of string s (0 the lowest) in fret row r (0 above the top line).
    static void ClickGrid(CChordGridControl* grid, int s, int r)
    {
        // Six strings have five gaps, so the lowest lies two and a half spacings left of the
        // centre. The top line is four fret rows above the lowest line. With a fret spacing of 10,
        // row 1 is pressed at top + 5 and row 0 at top - 5, each in the middle of its row.
        const int left = grid->CentreX() - grid->StringSpacing() * 5 / 2;
        const int top = grid->LowestLineY() - 4 * grid->FretSpacing();
        grid->Press(left + s * grid->StringSpacing(), top + (r - 1) * grid->FretSpacing() + grid->FretSpacing() / 2);
    }
};

} // namespace

TEST_F(ChordPropsDlgTest, ClicksPlaceFingersOpenAndMuteStringsAndRenumberTheFrets)
{
    CChordPropsDlg dlg(NamedChord("F"), nullptr, app->GetMainFrame(), doc->GetSong());
    dlg.show();
    dlg.EnsureInitialized();
    CChordGridControl* grid = dlg.GetGrid();
    CEvent& chord = dlg.Chord();
    EXPECT_FALSE(dlg.GetButton(CChordPropsDlg::kPlayId)->isEnabled()) << "no grid yet";
    // A new grid brings six strings, and with them the Play button becomes usable.
    dlg.OnNewGrid();
    ASSERT_EQ(chord.GetChordStringCount(), 6);
    EXPECT_TRUE(dlg.GetButton(CChordPropsDlg::kPlayId)->isEnabled());

    // Hit arithmetic: the nearest string, rows from the one above the top line.
    int s = 0, r = 0;
    ClickGrid(grid, 0, 1);
    // The point lies exactly on string 0 and two pixels below the top line, which is inside row 1.
    // The 6 is the number of strings, and the answer comes back through s and r.
    grid->HitGrid(grid->CentreX() - grid->StringSpacing() * 5 / 2, grid->LowestLineY() - 4 * grid->FretSpacing() + 2, 6, s, r);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(r, 1);

    // A barre: finger 1 on strings 0 and 5 at fret 1; the finger choice moves on after each.
    EXPECT_EQ(chord.GetChordFret(0), 1);
    EXPECT_EQ(chord.GetChordFinger(0), 1);
    EXPECT_EQ(grid->finger, 2);
    // The first click moved the choice on to finger 2, so it is set back for the other end of the
    // barre. From there the clicks use 1, 2 and 3 in turn without further help.
    grid->finger = 1;
    ClickGrid(grid, 5, 1);
    ClickGrid(grid, 4, 2);  // finger 2
    ClickGrid(grid, 3, 3);  // finger 3
    grid->finger = 3;
    ClickGrid(grid, 2, 0);  // above the top line: open, whatever the finger
    EXPECT_EQ(chord.GetChordFret(2), 0);
    EXPECT_EQ(chord.GetChordFinger(2), 0);
    // A finger of -1 in the choice means mute: the click marks the string itself with finger -1,
    // whichever row it falls in here.
    grid->finger = -1;
    ClickGrid(grid, 1, 2);  // X: muted
    EXPECT_EQ(chord.GetChordFinger(1), -1);
    // The base is one less than the fret in row 1. The shape uses frets 1 to 3, so row 1 is fret 1
    // and the base is 0.
    EXPECT_EQ(ChordBaseFret(chord), 0);
    grid->update();
    Grab(&dlg, "chord-dialog-barre.png");

    // Beside the strings, row 1 renumbered from 1 to 5: the shape moves up four frets.
    int asked = 0;
    // Takes the place of the fret number dialog: value comes in as the number now shown in the row
    // and goes out as the new one, and returning true accepts it.
    CChordGridControl::FretDialogRunner() = [&](int& value, int max, QWidget*) {
        asked = value;
        EXPECT_EQ(max, 12);
        value = 5;
        return true;
    };
    // Four spacings right of the centre is beyond the highest string, which lies at two and a
    // half, so the press counts as beside the strings. Three pixels below the top line is row 1.
    // Changing 1 to 5 adds 4 to the fretted strings: 1 becomes 5, 2 becomes 6 and 3 becomes 7.
    grid->Press(grid->CentreX() + grid->StringSpacing() * 4, grid->LowestLineY() - 4 * grid->FretSpacing() + 3);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(chord.GetChordFret(0), 5);
    EXPECT_EQ(chord.GetChordFret(4), 6);
    EXPECT_EQ(ChordBaseFret(chord), 4) << "frets 5 to 7 start from 4";
    grid->update();
    Grab(&dlg, "chord-dialog-fret5.png");

    // Back down below fret 1: exactly 0 is open, below 0 muted.
    CChordGridControl::FretDialogRunner() = [&](int& value, int, QWidget*) {
        value = 1;
        return true;
    };
    // Two strings are set by hand so the move back by four reaches both edge cases: fret 4 becomes
    // 0 and stays open, fret 3 would become -1 and is muted with its fret stored as 0. Their
    // fingers start at 0, so the -1 found on string 2 can only come from the move.
    chord.SetChordFret(3, 4);
    chord.SetChordFinger(3, 0);
    chord.SetChordFret(2, 3);
    chord.SetChordFinger(2, 0);
    grid->Press(grid->CentreX() + grid->StringSpacing() * 4, grid->LowestLineY() - 4 * grid->FretSpacing() + 3);
    EXPECT_EQ(chord.GetChordFret(0), 1);
    EXPECT_EQ(chord.GetChordFret(3), 0);
    EXPECT_EQ(chord.GetChordFinger(3), 0);
    EXPECT_EQ(chord.GetChordFret(2), 0);
    EXPECT_EQ(chord.GetChordFinger(2), -1);
    dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
}

TEST_F(ChordPropsDlgTest, FirstSaveMakesTheLibraryAndAStoredChordIsPickedAgain)
{
    const std::string path = ProgramChordLibraryPath();
    // The test is about making the file, so a library left in the folder would make the later
    // checks meaningless.
    ASSERT_FALSE(QFile::exists(QString::fromStdString(path)));
    {
        CChordPropsDlg dlg(NamedChord("Am7"), nullptr, app->GetMainFrame(), doc->GetSong());
        dlg.show();
        dlg.EnsureInitialized();
        EXPECT_EQ(dlg.GetGroupBox()->count(), 0) << "no library yet";
        // The group name is set from code, and the handler is called directly in place of the
        // user's typing. Save then has a group to create, since the box has no entries yet.
        dlg.GetGroupBox()->setEditText(QStringLiteral("Guitar"));
        dlg.OnEditChangeGroup();
        dlg.OnNewGrid();
        // String 0 open and string 4 at fret 1 make a grid that can be told from the bare chord
        // below; fret 1 on string 4 is the value read back after the reload.
        dlg.Chord().SetChordFret(0, 0);
        dlg.Chord().SetChordFinger(0, 0);
        dlg.Chord().SetChordFret(4, 1);
        dlg.Chord().SetChordFinger(4, 1);
        EXPECT_TRUE(dlg.GetButton(CChordPropsDlg::kSaveId)->isEnabled());
        dlg.OnSave();
        EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
        EXPECT_EQ(dlg.GetGroupBox()->count(), 1);
        ASSERT_EQ(dlg.GetNameBox()->count(), 1);
        Grab(&dlg, "chord-dialog-saved.png");
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    }
    // The library is read again from its file.
    DiscardProgramChordLibrary();
    // The same name again but without a grid, so a fret found later must come from the library.
    CEvent chord = NamedChord("Am7");
    bool ran = false;
    QString group;
    // The starting values of -1 tell a dialog that never came up, or a name that was not picked,
    // from a real count or fret.
    int names = -1, fret = -1;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = dynamic_cast<CChordPropsDlg*>(w); dlg && dlg->isVisible() && !ran) {
                ran = true;
                group = dlg->GetGroupBox()->currentText();
                names = dlg->GetNameBox()->count();
                // The entry is picked only if there is exactly one; otherwise fret stays -1 and
                // the checks after the dialog report it.
                if (names == 1) {
                    dlg->GetNameBox()->setCurrentIndex(0);
                    dlg->OnSelChangeName();
                    fret = dlg->Chord().GetChordFret(4);
                }
                dlg->OnCommand(IDCANCEL, BN_CLICKED, nullptr);
            }
    });
    answer.start();
    EXPECT_FALSE(RunChordPropsDialog(chord, nullptr, app->GetMainFrame())) << "cancelled";
    answer.stop();
    EXPECT_EQ(group, QStringLiteral("Guitar"));
    EXPECT_EQ(names, 1);
    EXPECT_EQ(fret, 1) << "the stored grid";
    // The dialog's own chord did take the stored grid, as fret shows, yet the caller's chord still
    // has no strings. Edits stay in the dialog's copy until OK.
    EXPECT_EQ(chord.GetChordStringCount(), 0) << "Cancel leaves the chord";
}

TEST_F(ChordPropsDlgTest, ImportMergesAnotherLibraryIntoTheGroups)
{
    const std::string other = home.Path() + "/jazz.liw";
    {
        // There is no file at this path yet: Load gives an empty library to fill, and Save then
        // writes it there.
        auto source = CChordLibrary::Load(other);
        CEvent e = NamedChord("Cmaj7");
        e.SetChordStringCount(6);
        e.SetChordFret(1, 3);
        e.SetChordFinger(1, 3);
        CChordLibrary::StoreChord(CChordLibrary::GroupClip(source->AddGroup("Jazz")), e);
        ASSERT_TRUE(source->Save());
    }
    // Answers the file chooser with the library just written, so no file dialog opens.
    CChordPropsDlg::ImportFileChooser() = [&](QWidget*, const QString&) { return QString::fromStdString(other); };
    CChordPropsDlg dlg(NamedChord("C"), nullptr, app->GetMainFrame(), doc->GetSong());
    dlg.show();
    dlg.EnsureInitialized();
    dlg.OnImport();
    ASSERT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.GetGroupBox()->findText(QStringLiteral("Jazz")), -1);
    // Loads the program's library from disk while the dialog is still open, which shows that the
    // import is saved at once and does not wait for OK.
    auto merged = CChordLibrary::Load(ProgramChordLibraryPath());
    ASSERT_NE(merged->FindGroup("Jazz"), nullptr);
    EXPECT_EQ(CChordLibrary::GroupClip(merged->FindGroup("Jazz"))->GetEventCount(), 1);
    dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
}

// OK through the user's clicks: the staff view's context menu on a chord and the event list's
// chord cell each write the edited chord back as one undo step, time field included.
TEST_F(ChordPropsDlgTest, OkFromTheStaffAndTheEventListWritesTheChordAsOneUndoStep)
{
    CSeq* song = doc->GetSong();
    const int T = song->GetTimebase();
    // The new document may lack a track or a clip, so each is made only when missing, before the
    // staff view is opened on the song.
    CTrack* track = song->GetTrack(0) ? song->GetTrack(0) : CTrack::Create(song, 0);
    ASSERT_TRUE(track);
    if (track->GetStreams().GetCount() == 0)
        CStream::Create(track, 0, true);
    CStream* clip = track->GetStreams().GetAt(0);
    CEvent note;
    note.Init(CEvent::Note, 0);
    note.SetKey(60);
    note.SetVelocity(90);
    note.SetDuration(4 * T);
    // Events put straight into the clip leave the undo history alone, so the first OK below brings
    // the count to exactly 1.
    clip->InsertEvents(clip->GetEventCount(), note, 1);
    CEvent chord;
    chord.InitText(CEvent::Chord, "C");
    chord.SetTime(T);
    clip->InsertEvents(clip->GetEventCount(), chord, 1);
    doc->SetCurrentTrack(0);

    CStaffViewFrame* frame = OpenStaff();
    ASSERT_TRUE(frame);
    CStaffView* view = frame->GetStaffView();
    // Looks for the chord by asking the painter's hit test at every second pixel, row by row. The
    // negative x serves both as not found yet and as the condition that keeps both loops running.
    QPoint at(-1, -1);
    for (int y = 0; y < view->height() && at.x() < 0; y += 2)
        for (int x = 0; x < view->width() && at.x() < 0; x += 2) {
            StaffHit hit;
            if (view->GetPainter()->HitTest(view->LeftMeasure(), x, y, hit, true, false, 0) == HitChord)
                at = QPoint(x, y);
        }
    ASSERT_GE(at.x(), 0) << "the chord is not drawn";

    std::string shownTime;
    AnswerChordDialog(
        [&] {
            // The event is sent directly, so sendEvent returns only after the dialog has been
            // answered and closed.
            QContextMenuEvent e(QContextMenuEvent::Mouse, at, view->mapToGlobal(at));
            QApplication::sendEvent(view, &e);
        },
        [&](CChordPropsDlg& dlg) {
            auto* time = dynamic_cast<QLineEdit*>(GetDlgItem(&dlg, CChordPropsDlg::kTimeId));
            ASSERT_TRUE(time);
            // Read before the field is retyped, to check that the dialog showed the chord's
            // original time T.
            shownTime = time->text().toStdString();
            Retype(time, QString::fromStdString(TimeText(2 * T)));
            // Has to come before the click on the grid, because this chord has no strings to put a
            // finger on.
            Click(dlg.GetButton(CChordPropsDlg::kNewGridId));
            // The click lands on string 4, one and a half spacings right of the centre, in the
            // middle of row 1. It is the place ClickGrid(grid, 4, 1) would press, but reached here
            // through a real mouse event.
            CChordGridControl* grid = dlg.GetGrid();
            // Finger 1 on the fifth string's first fret.
            Click(grid, QPoint(grid->CentreX() - grid->StringSpacing() * 5 / 2 + 4 * grid->StringSpacing(),
                               grid->LowestLineY() - 4 * grid->FretSpacing() + grid->FretSpacing() / 2));
            Retype(dlg.GetNameBox()->lineEdit(), QStringLiteral("Cmaj7"));
            Grab(&dlg, "chord-dialog-ok.png");
            Click(dlg.GetButton(IDOK));
        });
    EXPECT_EQ(shownTime, TimeText(T)) << "the chord's time in the song's measures";
    ASSERT_TRUE(SongChord(chord));
    EXPECT_STREQ(chord.GetText(), "Cmaj7");
    EXPECT_EQ(chord.GetTime(), 2 * T);
    ASSERT_EQ(chord.GetChordStringCount(), 6);
    EXPECT_EQ(chord.GetChordFret(4), 1);
    EXPECT_EQ(chord.GetChordFinger(4), 1);
    // Time, name and grid were all changed, and together they make a single step.
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_STREQ(StaffChordTemplate().GetText(), "Cmaj7") << "the edited chord is the template";

    // The event list's chord cell: Enter opens the dialog on the chord.
    ASSERT_TRUE(OpenView(doc, CEventViewFactory::kCommand));
    QApplication::processEvents();
    auto* list = dynamic_cast<CEventViewFrame*>(GetAppMdiArea()->activeSubWindow());
    ASSERT_TRUE(list);
    CEventView* events = list->GetEventView();
    events->SetTracks({doc->GetSong()->GetTrack(0)});
    events->setFocus();
    // The list also has a row for the note, so the chord's row is looked up by event type instead
    // of being assumed.
    int row = -1;
    for (int r = 0; r < events->GetRowCount() && row < 0; ++r)
        if (CEvent e; events->GetCursor().GetEventAt(r, &e) && e.GetType() == CEvent::Chord)
            row = r;
    ASSERT_GE(row, 0);
    events->SetCurrentCell(row, 6);
    // Return on the chord cell blocks until the dialog closes, as AnswerChordDialog needs.
    AnswerChordDialog([&] { QTest::keyClick(events, Qt::Key_Return); },
                      [&](CChordPropsDlg& dlg) {
                          EXPECT_EQ(dlg.Chord().GetChordFret(4), 1) << "the dialog edits the listed chord";
                          Retype(dlg.GetNameBox()->lineEdit(), QStringLiteral("Dm"));
                          Click(dlg.GetButton(IDOK));
                      });
    ASSERT_TRUE(SongChord(chord));
    EXPECT_STREQ(chord.GetText(), "Dm");
    // Only the name was retyped; the grid made from the staff view has to survive this second
    // edit.
    EXPECT_EQ(chord.GetChordFret(4), 1);
    EXPECT_EQ(UndoSteps(), 2);
    // One Undo for each OK: the first takes back the event list's edit, the second the staff
    // view's. The chord is then C at T without a grid, as it was inserted.
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    ASSERT_TRUE(SongChord(chord));
    EXPECT_STREQ(chord.GetText(), "C");
    EXPECT_EQ(chord.GetTime(), T);
    EXPECT_EQ(chord.GetChordStringCount(), 0);
}

// Delete acts on the chord picked by name, or on the whole group while the group box has the
// focus; each asks first, Cancel keeps the file as it was, and the next entry is picked after.
TEST_F(ChordPropsDlgTest, DeleteRemovesThePickedChordOrTheFocusedGroupAfterAsking)
{
    {
        auto library = CChordLibrary::Load(ProgramChordLibraryPath());
        // Both groups get the same three names, so a deletion that went by name alone would show
        // up in Jazz as well.
        for (const char* group : {"Guitar", "Jazz"}) {
            CStream* clip = CChordLibrary::GroupClip(library->AddGroup(group));
            ASSERT_TRUE(clip);
            for (const char* name : {"A", "Am", "Am7"}) {
                CEvent e = NamedChord(name);
                e.SetChordStringCount(6);
                e.SetChordFret(2, 2);
                e.SetChordFinger(2, 2);
                CChordLibrary::StoreChord(clip, e);
            }
        }
        ASSERT_TRUE(library->Save());
    }
    const QString path = QString::fromStdString(ProgramChordLibraryPath());
    // Compares the file byte by byte, so any change Cancel made to its content would show.
    auto fileBytes = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Loads the library from the file on each call, so it tells what was written and not what the
    // dialog lists. A group that does not exist gives an empty list.
    auto storedNames = [&](const char* group) {
        std::vector<std::string> names;
        auto library = CChordLibrary::Load(path.toStdString());
        if (CTrack* t = library->FindGroup(group))
            for (int i = 0; i < CChordLibrary::GroupClip(t)->GetEventCount(); ++i)
                names.emplace_back(CChordLibrary::GroupClip(t)->GetEventPtr(i, nullptr)->GetText());
        return names;
    };
    using Names = std::vector<std::string>;

    // The dialog must be active here, because what Delete removes depends on which box has the
    // focus.
    auto dlg = ShowDialog(NamedChord("Am"));
    QComboBox* names = dlg->GetNameBox();
    ASSERT_EQ(names->count(), 3) << "the Guitar group is current";
    Click(names->lineEdit());
    // No entry is picked at first although the chord is called Am, so the first Down goes to index
    // 0 and the second to index 1.
    QTest::keyClick(names, Qt::Key_Down);  // A
    QTest::keyClick(names, Qt::Key_Down);  // Am
    ASSERT_EQ(names->currentText(), QStringLiteral("Am"));
    ASSERT_TRUE(dlg->GetButton(CChordPropsDlg::kDeleteId)->isEnabled());

    const QByteArray before = fileBytes();
    std::vector<std::string> asked;
    int answer = IDCANCEL;
    // Answers the message box in place of the user and keeps the question's text. The answer is
    // captured by reference, so changing the variable later changes the reply without setting the
    // hook again.
    SetMessageBoxHook([&](const QString& text, const QString&, unsigned) {
        asked.push_back(text.toStdString());
        return answer;
    });
    Click(dlg->GetButton(CChordPropsDlg::kDeleteId));
    ASSERT_EQ(asked, (Names{"Delete this chord \"Am\" from chord list \"Guitar\"?"}));
    EXPECT_EQ(fileBytes(), before) << "Cancel deletes nothing";
    EXPECT_EQ(names->count(), 3);

    answer = IDOK;
    // Puts the focus in the name box, since with the group box focused Delete would go for the
    // whole group.
    Click(names->lineEdit());
    Click(dlg->GetButton(CChordPropsDlg::kDeleteId));
    EXPECT_EQ(storedNames("Guitar"), (Names{"A", "Am7"}));
    EXPECT_EQ(storedNames("Jazz"), (Names{"A", "Am", "Am7"}));
    ASSERT_EQ(names->count(), 2);
    // Am was at index 1. Once it is gone, Am7 moves up from index 2 to 1 and is the one picked.
    EXPECT_EQ(names->currentText(), QStringLiteral("Am7")) << "the entry that took the deleted one's place";

    // With the group box focused Delete takes the group; the next group becomes current.
    asked.clear();
    Click(dlg->GetGroupBox()->lineEdit());
    Click(dlg->GetButton(CChordPropsDlg::kDeleteId));
    ASSERT_EQ(asked, (Names{"Delete chord list \"Guitar\"?"}));
    auto library = CChordLibrary::Load(path.toStdString());
    EXPECT_EQ(library->FindGroup("Guitar"), nullptr);
    EXPECT_NE(library->FindGroup("Jazz"), nullptr);
    EXPECT_EQ(dlg->GetGroupBox()->count(), 1);
    EXPECT_EQ(dlg->GetGroupBox()->currentText(), QStringLiteral("Jazz"));
    // The name box now lists the three chords of Jazz, which the earlier deletion in Guitar did
    // not touch.
    EXPECT_EQ(names->count(), 3);
    dlg->OnCommand(IDCANCEL, BN_CLICKED, nullptr);
}
