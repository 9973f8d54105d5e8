// The staff frame's tool-bar controls: the resolution box shared by the views of a song, the
// duration field's commit keys, the palette bar wrapping below the first bar when narrow, and
// Snap Properties; the commands that follow the frame however it was activated.
#include "StaffViewFixture.h"

#include "app/WindowMenu.h"
#include "views/base/CmdUI.h"

#include "resources/CommandIds.h"
#include "views/staff/ResolutionComboBox.h"
#include "views/timeline/SnapDlg.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

TEST_F(StaffViewFixture, AResolutionChosenShowsInEveryViewOfTheSongAndTheSameOnePostsNothing)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    CStaffViewFrame* a = OpenStaff();
    CStaffViewFrame* b = OpenStaff();
    ASSERT_TRUE(a && b && a != b);
    CStaffDoc* settings = a->GetStaffView()->GetStaffDoc();
    ASSERT_EQ(settings, b->GetStaffView()->GetStaffDoc());
    const int first = settings->resolution;
    const int chosen = first == 1 ? 0 : 1;
    b->GetStaffView()->insertLength32 = 2;
    a->GetResolutionBox()->setCurrentIndex(chosen);
    emit a->GetResolutionBox()->activated(chosen);
    QApplication::processEvents();
    EXPECT_EQ(settings->resolution, chosen);
    EXPECT_EQ(b->GetResolutionBox()->currentIndex(), chosen);
    // A note value shorter than twice the new grid falls back to the grid's own.
    EXPECT_EQ(b->GetStaffView()->insertLength32, 8 >> chosen);

    // The same choice again: no message, so a short insert length stays.
    b->GetStaffView()->insertLength32 = 1;
    emit a->GetResolutionBox()->activated(chosen);
    QApplication::processEvents();
    EXPECT_EQ(b->GetStaffView()->insertLength32, 1);
    settings->SetResolution(first);
}

TEST_F(StaffViewFixture, TheDurationFieldTakesATypedValueOnlyWhenLeftByItsKeys)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    CStaffViewFrame* frame = OpenStaff();
    ASSERT_TRUE(frame);
    CStaffView* view = frame->GetStaffView();
    QLineEdit* field = frame->GetDurationField();
    ASSERT_TRUE(field);
    const int T = doc->GetSong()->GetTimebase();
    frame->activateWindow();
    QApplication::processEvents();

    struct Case {
        Qt::Key key;
        const char* typed;
        int expected;
    };
    const Case cases[] = {
        {Qt::Key_Return, "2:000", 2 * T},
        {Qt::Key_Tab, "3:000", 3 * T},
        {Qt::Key_Up, "0:060", 60 * T / 120},
        {Qt::Key_Down, "1:000", T},
        {Qt::Key_Escape, "4:000", T}, // Esc drops it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(field->hasFocus());
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        QTest::keyClick(field, c.key);
        QApplication::processEvents();
        EXPECT_FALSE(field->hasFocus());
        EXPECT_EQ(view->insertDuration, c.expected);
    }
    // A click elsewhere drops the text and shows the duration again.
    const QString shown = field->text();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("5:000"));
    view->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(view->insertDuration, T);
    EXPECT_EQ(field->text(), shown);
}

TEST_F(StaffViewFixture, ANarrowFramePutsThePaletteBarOnASecondRow)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    CStaffViewFrame* frame = OpenStaff();
    ASSERT_TRUE(frame);
    frame->showNormal();
    frame->resize(1100, 500);
    QApplication::processEvents();
    EXPECT_FALSE(frame->IsPaletteWrapped());
    EXPECT_EQ(frame->GetToolBar(1)->y(), frame->GetToolBar(0)->y());
    frame->resize(260, 400);
    QApplication::processEvents();
    EXPECT_TRUE(frame->IsPaletteWrapped());
    EXPECT_GT(frame->GetToolBar(1)->y(), frame->GetToolBar(0)->y());
    Grab(frame, "narrow_frame.png");
    frame->resize(1100, 500);
    QApplication::processEvents();
    EXPECT_FALSE(frame->IsPaletteWrapped());
    EXPECT_EQ(frame->GetToolBar(1)->y(), frame->GetToolBar(0)->y());
}

// Snap Properties lists the grid from the quarter on, without the move mode, and leaves snapping
// on whether the dialog ended with OK or Cancel.
TEST_F(StaffViewFixture, SnapPropertiesListsFromTheQuarterAndLeavesSnappingOn)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    CStaffViewFrame* frame = OpenStaff();
    ASSERT_TRUE(frame);
    CStaffView* view = frame->GetStaffView();
    const int T = doc->GetSong()->GetTimebase();
    struct Seen {
        QString first;
        bool moveEnabled = true;
    };
    // Runs the command; the dialog picks the row (-1: Cancel).
    auto run = [&](int row) {
        Seen seen;
        seen.first = AnswerSnapDialog(row, [&] { EXPECT_TRUE(view->OnCmdMsg(ID_SNAP_PROPERTIES, nullptr)); },
                                      &seen.moveEnabled);
        return seen;
    };
    view->GetSnapGrid().Enable(false);
    Seen seen = run(2); // Eighth
    EXPECT_EQ(seen.first, QStringLiteral("Quarter"));
    EXPECT_FALSE(seen.moveEnabled);
    EXPECT_EQ(view->GetSnapGrid().GetGrid(), T / 2);
    EXPECT_TRUE(view->GetSnapGrid().IsEnabled());
    EXPECT_TRUE(view->IsSnapOn());

    view->GetSnapGrid().Enable(false);
    seen = run(-1);
    EXPECT_EQ(seen.first, QStringLiteral("Quarter"));
    EXPECT_EQ(view->GetSnapGrid().GetGrid(), T / 2);
    EXPECT_TRUE(view->GetSnapGrid().IsEnabled());
}

// The staff view's commands (Print, the palette) reach it as soon as its window is the active one,
// however it became so: from the Window menu, as Ctrl+Tab does, as a window layout does; never
// only after a click into it.
TEST_F(StaffViewFixture, CommandsFollowTheStaffWindowHoweverItWasActivated)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    ASSERT_NE(OpenDocument(kBlupi), nullptr);
    CStaffViewFrame* staff = OpenStaff();
    ASSERT_TRUE(staff);
    staff->showNormal();
    QMdiArea* area = GetAppMdiArea();
    CChildFrame* song = app->GetFrameOf(doc);
    ASSERT_TRUE(song && song != staff);
    auto staffCommandsReach = [this] {
        for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_STAFF_QUARTER_NOTE}) {
            CCmdUI ui(id);
            EXPECT_TRUE(app->RouteCommand(id, &ui) && ui.IsEnabled()) << "command " << id;
        }
    };
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Window menu",
         [&] {
             QMenu menu;
             FillWindowList(&menu, area);
             QAction* item = nullptr;
             for (QAction* a : menu.actions())
                 if (a->text().endsWith(staff->windowTitle().replace('&', QStringLiteral("&&"))))
                     item = a;
             ASSERT_TRUE(item);
             item->trigger();
         }},
        {"next window (Ctrl+Tab)", [&] { area->activateNextSubWindow(); }},
        {"window layout", [&] { staff->ShowFrameState(0); }},
    };
    for (const auto& [name, activate] : ways) {
        SCOPED_TRACE(name);
        // The keyboard in the song's track view first, as after a click there.
        area->setActiveSubWindow(song);
        FindAppView(song)->GetView()->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(area->activeSubWindow(), song);
        activate();
        QApplication::processEvents();
        ASSERT_EQ(area->activeSubWindow(), staff);
        staffCommandsReach();
        // The keyboard is the staff view's too.
        EXPECT_TRUE(staff->GetStaffView()->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == staff->GetStaffView());
    }
}
