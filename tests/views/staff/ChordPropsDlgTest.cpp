// The chord dialog with the program's chord library in a private program-data folder: the grid
// edited by clicks (finger, open, muted, the fret renumbered beside the strings), the first Save
// making the library file, a stored chord picked again by its name, and an import merged.
#include "StaffViewFixture.h"

#include "notation/ChordGrid.h"
#include "notation/ChordLibrary.h"
#include "song/Stream.h"
#include "views/staff/ChordGridControl.h"
#include "views/staff/ChordPropsDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class ChordPropsDlgTest : public StaffViewFixture {
protected:
    void SetUp() override
    {
        StaffViewFixture::SetUp();
        DiscardProgramChordLibrary();
        // The time field reads measures through the active song.
        ASSERT_TRUE(OpenDocument(std::string()));
    }
    void TearDown() override
    {
        DiscardProgramChordLibrary();
        CChordGridControl::FretDialogRunner() = nullptr;
        CChordPropsDlg::ImportFileChooser() = nullptr;
        StaffViewFixture::TearDown();
    }
    static CEvent NamedChord(const char* name)
    {
        CEvent e;
        e.InitText(CEvent::Chord, name);
        e.SetTime(960);
        return e;
    }
    // A click at the centre of string s (0 the lowest) in fret row r (0 above the top line).
    static void ClickGrid(CChordGridControl* grid, int s, int r)
    {
        const int left = grid->CentreX() - grid->StringSpacing() * 5 / 2;
        const int top = grid->LowestLineY() - 4 * grid->FretSpacing();
        grid->Press(left + s * grid->StringSpacing(), top + (r - 1) * grid->FretSpacing() + grid->FretSpacing() / 2);
    }
};

} // namespace

TEST_F(ChordPropsDlgTest, ClicksPlaceFingersOpenAndMuteStringsAndRenumberTheFrets)
{
    CChordPropsDlg dlg(NamedChord("F"), nullptr, app->GetMainFrame());
    dlg.show();
    dlg.EnsureInitialized();
    CChordGridControl* grid = dlg.GetGrid();
    CEvent& chord = dlg.Chord();
    EXPECT_FALSE(dlg.GetButton(CChordPropsDlg::kPlayId)->isEnabled()) << "no grid yet";
    dlg.OnNewGrid();
    ASSERT_EQ(chord.GetChordStringCount(), 6);
    EXPECT_TRUE(dlg.GetButton(CChordPropsDlg::kPlayId)->isEnabled());

    // Hit arithmetic: the nearest string, rows from the one above the top line.
    int s = 0, r = 0;
    ClickGrid(grid, 0, 1);
    grid->HitGrid(grid->CentreX() - grid->StringSpacing() * 5 / 2, grid->LowestLineY() - 4 * grid->FretSpacing() + 2, 6, s, r);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(r, 1);

    // A barre: finger 1 on strings 0 and 5 at fret 1; the finger choice moves on after each.
    EXPECT_EQ(chord.GetChordFret(0), 1);
    EXPECT_EQ(chord.GetChordFinger(0), 1);
    EXPECT_EQ(grid->finger, 2);
    grid->finger = 1;
    ClickGrid(grid, 5, 1);
    ClickGrid(grid, 4, 2);  // finger 2
    ClickGrid(grid, 3, 3);  // finger 3
    grid->finger = 3;
    ClickGrid(grid, 2, 0);  // above the top line: open, whatever the finger
    EXPECT_EQ(chord.GetChordFret(2), 0);
    EXPECT_EQ(chord.GetChordFinger(2), 0);
    grid->finger = -1;
    ClickGrid(grid, 1, 2);  // X: muted
    EXPECT_EQ(chord.GetChordFinger(1), -1);
    EXPECT_EQ(ChordBaseFret(chord), 0);
    grid->update();
    Grab(&dlg, "chord-dialog-barre.png");

    // Beside the strings, row 1 renumbered from 1 to 5: the shape moves up four frets.
    int asked = 0;
    CChordGridControl::FretDialogRunner() = [&](int& value, int max, QWidget*) {
        asked = value;
        EXPECT_EQ(max, 12);
        value = 5;
        return true;
    };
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
    ASSERT_FALSE(QFile::exists(QString::fromStdString(path)));
    {
        CChordPropsDlg dlg(NamedChord("Am7"), nullptr, app->GetMainFrame());
        dlg.show();
        dlg.EnsureInitialized();
        EXPECT_EQ(dlg.GetGroupBox()->count(), 0) << "no library yet";
        dlg.GetGroupBox()->setEditText(QStringLiteral("Guitar"));
        dlg.OnEditChangeGroup();
        dlg.OnNewGrid();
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
    CEvent chord = NamedChord("Am7");
    bool ran = false;
    QString group;
    int names = -1, fret = -1;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = dynamic_cast<CChordPropsDlg*>(w); dlg && dlg->isVisible() && !ran) {
                ran = true;
                group = dlg->GetGroupBox()->currentText();
                names = dlg->GetNameBox()->count();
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
    EXPECT_EQ(chord.GetChordStringCount(), 0) << "Cancel leaves the chord";
}

TEST_F(ChordPropsDlgTest, ImportMergesAnotherLibraryIntoTheGroups)
{
    const std::string other = home.Path() + "/jazz.liw";
    {
        auto source = CChordLibrary::Load(other);
        CEvent e = NamedChord("Cmaj7");
        e.SetChordStringCount(6);
        e.SetChordFret(1, 3);
        e.SetChordFinger(1, 3);
        CChordLibrary::StoreChord(CChordLibrary::GroupClip(source->AddGroup("Jazz")), e);
        ASSERT_TRUE(source->Save());
    }
    CChordPropsDlg::ImportFileChooser() = [&](QWidget*, const QString&) { return QString::fromStdString(other); };
    CChordPropsDlg dlg(NamedChord("C"), nullptr, app->GetMainFrame());
    dlg.show();
    dlg.EnsureInitialized();
    dlg.OnImport();
    ASSERT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.GetGroupBox()->findText(QStringLiteral("Jazz")), -1);
    auto merged = CChordLibrary::Load(ProgramChordLibraryPath());
    ASSERT_NE(merged->FindGroup("Jazz"), nullptr);
    EXPECT_EQ(CChordLibrary::GroupClip(merged->FindGroup("Jazz"))->GetEventCount(), 1);
    dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
}
