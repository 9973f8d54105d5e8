// The "Snap to Grid" dialog: what it preselects for the grid, which entries it lists, what OK
// makes of a picked or typed value, and which numbers it refuses.
#include "ViewsTestApp.h"

#include "views/timeline/SnapDlg.h"
#include "views/timeline/SnapGrid.h"
#include "support/ModalAnswer.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

namespace {

struct SnapDlgTest : ::testing::Test {
    // Qt needs its application object before any widget is made, and the tests here build dialogs
    // directly.
    void SetUp() override { EnsureViewsTestApp(); }
};

QStringList Rows(const CSnapDlg& dlg)
{
    QStringList rows;
    for (int i = 0; i < dlg.GetList()->count(); ++i)
        rows << dlg.GetList()->item(i)->text();
    return rows;
}

TEST_F(SnapDlgTest, PreselectsTheEntryOfTheGrid)
{
    // At 120 ticks a quarter, Eighth is 60 and Half Triplet is 240 x 2 / 3 = 160. Sixteenth is row
    // 8 of the plain list and row 9 with Events in front; with the list starting at entry 4,
    // Eighth moves from row 6 to row 2. A grid without a listed entry selects no row and shows its
    // number.
    const struct {
        int grid;
        bool none, events;
        int first, last;
        int row;          // -1: none selected
        QString text;     // the edit field
    } cases[] = {
        {120, false, false, -1, -1, 4, "Quarter"},
        {480000, false, false, -1, -1, 0, "Measure"},
        {160, false, false, -1, -1, 3, "Half Triplet"},
        {77, false, false, -1, -1, -1, "77"},
        {0, true, false, -1, -1, 0, "<none>"},
        {-1, false, true, -1, -1, 0, "Events"},
        {30, false, true, -1, -1, 9, "Sixteenth"},
        // The staff view lists from Quarter on.
        {60, false, false, 4, -1, 2, "Eighth"},
        {480, false, false, 4, -1, -1, "480"},
    };
    for (const auto& c : cases) {
        int mode = 1;
        CSnapDlg dlg(c.grid, c.none, c.events, 120, c.first, c.last, &mode, nullptr);
        // Fills the controls without showing the dialog, so that they can be read straight away.
        dlg.EnsureInitialized();
        EXPECT_EQ(dlg.GetList()->currentRow(), c.row) << c.grid;
        EXPECT_EQ(dlg.GetEdit()->text(), c.text) << c.grid;
    }
    CSnapDlg staff(60, false, false, 120, 4, -1, nullptr, nullptr);
    staff.EnsureInitialized();
    // A last entry of -1 sets no upper end, so the list runs on to the 32nd Triplet.
    EXPECT_EQ(Rows(staff), QStringList({"Quarter", "Quarter Triplet", "Eighth", "Eighth Triplet", "Sixteenth",
                                        "Sixteenth Triplet", "32nd", "32nd Triplet"}));
    CSnapDlg full(120, false, false, 120, -1, -1, nullptr, nullptr);
    full.EnsureInitialized();
    full.show();
    ASSERT_TRUE(full.grab().save(ViewsOutputPath("snap-dialog.png")));
    // This dialog was given a null mode pointer, so there is nowhere to store a choice of move
    // mode.
    auto* moveTo = staff.findChild<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(moveTo, nullptr);
    EXPECT_FALSE(moveTo->isEnabled()) << "no move mode: the radio buttons are off";
}

TEST_F(SnapDlgTest, OkTakesTheTypedTextOrNumberAndRefusesOutOfRange)
{
    const struct {
        bool none;
        QString text;
        bool accepted;
        int grid;
    } cases[] = {
        {false, "eighth", true, 60},          // standard texts ignore case
        {false, "MEASURE", true, 480000},
        {false, "96", true, 96},
        {false, "1", true, 1},
        {false, "32767", true, 32767},
        {false, "32768", false, 0},
        {false, "0", false, 0},
        {false, "-4", false, 0},
        {false, "abc", false, 0},
        {true, "0", true, 0},                  // "<none>" offered: 0 is allowed
        {true, "-1", false, 0},
    };
    for (const auto& c : cases) {
        int mode = 1;
        // The starting grid of 120 is not among the accepted results, so a dialog that ignored the
        // text could not pass.
        CSnapDlg dlg(120, c.none, false, 120, -1, -1, &mode, nullptr);
        dlg.EnsureInitialized();
        dlg.GetEdit()->setText(c.text);
        // QLineEdit does not emit textEdited for setText, so the signal a user's typing would send
        // is emitted by hand.
        emit dlg.GetEdit()->textEdited(c.text);
        dlg.OnCommand(IDOK, 0, nullptr);
        EXPECT_EQ(dlg.result() == IDOK, c.accepted) << c.text.toStdString();
        if (c.accepted)
            EXPECT_EQ(dlg.GetGrid(), c.grid) << c.text.toStdString();
        else
            EXPECT_EQ(dlg.GetEdit()->selectedText(), c.text) << "the refused text is selected";
    }
}

TEST_F(SnapDlgTest, ARefusedNumberChangesNothingThatCancelKeeps)
{
    int mode = 1;
    CSnapDlg dlg(120, false, false, 120, -1, -1, &mode, nullptr);
    dlg.EnsureInitialized();
    // Picks the other move mode, which an accepted OK would store as 0, so a mode written too
    // early would show up as a change from 1.
    for (QRadioButton* r : dlg.findChildren<QRadioButton*>())
        if (GetDlgCtrlID(r) == CSnapDlg::kMoveById)
            r->setChecked(true);
    dlg.GetEdit()->setText("0");
    dlg.OnCommand(IDOK, 0, nullptr);
    EXPECT_NE(dlg.result(), IDOK);
    EXPECT_EQ(mode, 1) << "the move mode waits for an accepted OK";
    dlg.OnCommand(IDCANCEL, 0, nullptr);
    EXPECT_EQ(mode, 1);
    // The refused 0 must not have replaced the grid the dialog was opened with.
    EXPECT_EQ(dlg.GetGrid(), 120);
}

TEST_F(SnapDlgTest, PickingTheFirstEntryGivesNoneOrEvents)
{
    int mode = 1;
    CSnapDlg none(120, true, false, 120, -1, -1, &mode, nullptr);
    none.EnsureInitialized();
    // With the flag set, row 0 is the extra entry; without it, that row would be Measure.
    none.GetList()->setCurrentRow(0);
    none.OnCommand(IDOK, 0, nullptr);
    EXPECT_EQ(none.GetGrid(), 0);

    CSnapDlg events(120, false, true, 120, -1, -1, &mode, nullptr);
    events.EnsureInitialized();
    events.GetList()->setCurrentRow(0);
    // Selecting a row copies its text to the edit field, and OK then turns that into -1, the value
    // for Events.
    EXPECT_EQ(events.GetEdit()->text(), "Events");
    events.OnCommand(IDOK, 0, nullptr);
    EXPECT_EQ(events.GetGrid(), -1);
}

TEST_F(SnapDlgTest, RunDialogStoresOnOkOnlyAndSetsTheMoveMode)
{
    CSnapGrid grid;
    grid.SetGrid(120);
    int mode = 1;
    // The answer is registered before RunDialog, which blocks until the dialog is closed.
    AnswerNextModal<CSnapDlg>([](CSnapDlg* dlg) {
        dlg->GetList()->setCurrentRow(6);  // Eighth
        for (QRadioButton* r : dlg->findChildren<QRadioButton*>())
            if (GetDlgCtrlID(r) == CSnapDlg::kMoveById)
                r->setChecked(true);
        dlg->OnCommand(IDOK, 0, nullptr);
    });
    EXPECT_TRUE(grid.RunDialog(-1, -1, &mode));
    EXPECT_EQ(grid.GetGrid(), 60);
    // Move By is stored as 0, so the starting value of 1 shows that OK wrote it.
    EXPECT_EQ(mode, 0);

    AnswerNextModal<CSnapDlg>([](CSnapDlg* dlg) {
        dlg->GetEdit()->setText("33");
        dlg->OnCommand(IDCANCEL, 0, nullptr);
    });
    EXPECT_FALSE(grid.RunDialog(-1, -1, &mode));
    // Still 60 from the first run: the 33 typed before Cancel is dropped, and RunDialog returns
    // false.
    EXPECT_EQ(grid.GetGrid(), 60);
}

} // namespace
