// The staff frame's palette and display commands with real keys and clicks: the note value, dot
// and triplet arithmetic, what "Resolution" enables, zoom by the buttons (Shift: to the ends),
// Fill and Trim in every staff view, Snap to Grid by N and by a Shift-click, the symbol modes.
#include "StaffViewFixture.h"

#include "resources/CommandIds.h"
#include "song/Stream.h"
#include "views/staff/StaffPalette.h"
#include "ui/PickTracksDlg.h"
#include "ui/TrackSlotList.h"
#include "views/timeline/SnapDlg.h"

#include <QAction>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

namespace {

class StaffPaletteTest : public StaffViewFixture {
protected:
    void SetUp() override
    {
        StaffViewFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(OpenDocument(std::string()));
        frame = OpenStaff();
        ASSERT_TRUE(frame);
        view = frame->GetStaffView();
        view->setFocus();
    }

    // A typed character, as the keyboard sends it.
    void Type(char c)
    {
        const QString text = QString(QLatin1Char(c));
        const int key = c == '.' ? Qt::Key_Period : c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : Qt::Key_0 + (c - '0');
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(view, &release);
    }
    // A click on the frame's button, with Shift held as the window system reports it.
    void Click(int id, bool shift = false)
    {
        QAction* action = frame->GetButton(id);
        ASSERT_TRUE(action);
        QWidget* button = nullptr;
        for (QToolBar* bar : {frame->GetToolBar(0), frame->GetToolBar(1)})
            if (QWidget* w = bar->widgetForAction(action))
                button = w;
        ASSERT_TRUE(button);
        QWindow* window = view->window()->windowHandle();
        if (shift)
            QTest::keyPress(window, Qt::Key_Shift, Qt::ShiftModifier);
        QTest::mouseClick(button, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier);
        if (shift)
            QTest::keyRelease(window, Qt::Key_Shift, Qt::NoModifier);
    }
    bool Enabled(int id) const { return frame->GetButton(id)->isEnabled(); }
    bool Pressed(int id) const { return frame->GetButton(id)->isChecked(); }

    CStaffViewFrame* frame = nullptr;
    CStaffView* view = nullptr;
};

TEST_F(StaffPaletteTest, TheNoteValueDotAndTripletArithmetic)
{
    ASSERT_EQ(view->GetPaletteCommand(), ID_STAFF_QUARTER_NOTE);
    ASSERT_EQ(view->GetStaffDoc()->resolution, 2);
    struct Case {
        int timebase;
        const char* keys;
        int length32, duration, snap;
        bool dotted;
        int division;
    };
    const Case cases[] = {
        {120, "4.", 12, 180, 4 * 15, true, 32},
        {120, "4..", 8, 120, 8 * 15, false, 32},
        {120, "4p", 8, 80, 8 * 15 * 2 / 3, false, 48},
        {120, "4.p", 8, 80, 8 * 15 * 2 / 3, false, 48}, // the dot goes first
        {120, "4pp", 8, 120, 8 * 15, false, 32},
        {120, "4p.", 12, 180, 4 * 15, true, 32},        // a dotted value is never a triplet
        {96, "8", 4, 48, 4 * 12, false, 32},
        {100, "6", 2, 24, 2 * 12, false, 32},
        {120, "1", 32, 480, 8 * 15, false, 32},         // never coarser than eight thirty-seconds
        {100, "1", 32, 384, 8 * 12, false, 32},
        {120, "8p", 4, 40, 4 * 15 * 2 / 3, false, 48},
        {120, "2.", 24, 360, 8 * 15, true, 32},
        {120, "4.2", 16, 240, 8 * 15, false, 32},       // a note value clears the dot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.timebase) + " " + c.keys);
        view->GetStaffDoc()->SetTimebase(c.timebase);
        for (const char* k = c.keys; *k; ++k)
            Type(*k);
        EXPECT_EQ(view->insertLength32, c.length32);
        EXPECT_EQ(view->insertDuration, c.duration);
        EXPECT_EQ(view->GetSnapGrid().GetGrid(), c.snap);
        EXPECT_EQ(view->insertDotted, c.dotted);
        EXPECT_EQ(view->insertDivision, c.division);
        EXPECT_EQ(Pressed(ID_STAFF_DOTTED), c.dotted);
        EXPECT_EQ(Pressed(ID_STAFF_TRIPLET), c.division == 48);
        EXPECT_FALSE(view->insertTied);
        EXPECT_EQ(view->insertPhase, 0);
    }
    view->GetStaffDoc()->SetTimebase(120);
    // The duration field shows the insert duration; a symbol keeps it, and the note value.
    Type('4');
    Type('.');
    EXPECT_EQ(frame->GetDurationField()->text(), QStringLiteral("1:060"));
    Click(ID_STAFF_LYRIC);
    EXPECT_EQ(view->GetPaletteCommand(), ID_STAFF_LYRIC);
    EXPECT_EQ(view->GetInsertEventKind(), CEvent::Lyric);
    EXPECT_TRUE(Pressed(ID_STAFF_LYRIC));
    EXPECT_FALSE(Pressed(ID_STAFF_QUARTER_NOTE));
    EXPECT_EQ(view->insertLength32, 12);
    EXPECT_EQ(view->insertDuration, 180);
    Grab(frame, "palette_lyric_mode.png");
}

// With Resolution at the quarter only Whole, Half and Quarter can be chosen, Dotted not for the
// quarter, Triplet neither for the quarter nor the whole; a disabled key does nothing.
TEST_F(StaffPaletteTest, TheResolutionEnablesTheNoteValuesDotAndTriplet)
{
    frame->OnResolutionSelected(0);
    QApplication::processEvents();
    ASSERT_EQ(view->GetStaffDoc()->resolution, 0);
    const int values[] = {ID_STAFF_WHOLE_NOTE,     ID_STAFF_HALF_NOTE,      ID_STAFF_QUARTER_NOTE,
                          ID_STAFF_EIGHTH_NOTE,    ID_STAFF_SIXTEENTH_NOTE, ID_STAFF_THIRTY_SECOND_NOTE};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Enabled(values[i]), i <= 2) << i;
    struct Case {
        char key;
        bool dot, triplet;
    };
    for (const Case& c : {Case{'4', false, false}, Case{'1', true, false}, Case{'2', true, true}}) {
        SCOPED_TRACE(c.key);
        Type(c.key);
        EXPECT_EQ(Enabled(ID_STAFF_DOTTED), c.dot);
        EXPECT_EQ(Enabled(ID_STAFF_TRIPLET), c.triplet);
    }
    Type('8');
    EXPECT_EQ(view->GetPaletteCommand(), ID_STAFF_HALF_NOTE);
    Type('.');
    Type('4');
    Type('.'); // disabled for the quarter at this resolution
    EXPECT_FALSE(view->insertDotted);
    frame->OnResolutionSelected(3);
    QApplication::processEvents();
    for (const int id : values)
        EXPECT_TRUE(Enabled(id));
    Type('3');
    EXPECT_EQ(view->GetPaletteCommand(), ID_STAFF_THIRTY_SECOND_NOTE);
    EXPECT_EQ(view->insertLength32, 1);
    EXPECT_FALSE(Enabled(ID_STAFF_DOTTED));
}

// Zoom In from 127 reaches 128 and goes grey; Shift+Zoom Out jumps to 7; a stored point size of
// 5 shows as 26 in a new view.
TEST_F(StaffPaletteTest, ZoomButtonsStepAndShiftGoesToTheEnds)
{
    view->SetDisplayPointSize(127);
    Click(ID_STAFF_ZOOM_IN);
    EXPECT_EQ(view->GetDisplayPointSize(), 128);
    EXPECT_FALSE(Enabled(ID_STAFF_ZOOM_IN));
    EXPECT_TRUE(Enabled(ID_STAFF_ZOOM_OUT));
    Click(ID_STAFF_ZOOM_OUT);
    EXPECT_EQ(view->GetDisplayPointSize(), 127);
    Click(ID_STAFF_ZOOM_OUT, true);
    EXPECT_EQ(view->GetDisplayPointSize(), 7);
    EXPECT_FALSE(Enabled(ID_STAFF_ZOOM_OUT));
    Click(ID_STAFF_ZOOM_IN, true);
    EXPECT_EQ(view->GetDisplayPointSize(), 128);
    EXPECT_EQ(view->GetStaffDoc()->displayPointSize, 128);

    view->GetStaffDoc()->displayPointSize = 5;
    CStaffViewFrame* second = OpenStaff();
    ASSERT_TRUE(second && second != frame);
    EXPECT_EQ(second->GetStaffView()->GetDisplayPointSize(), 26);
}

// The symbol modes: each button chooses its kind; Pedal goes grey while pedal marks are hidden,
// but a Pedal already chosen stays.
TEST_F(StaffPaletteTest, SymbolModesAndThePedalWhilePedalMarksAreHidden)
{
    const struct {
        int id, kind;
    } modes[] = {{ID_STAFF_LYRIC, CEvent::Lyric},       {ID_STAFF_CHORD, CEvent::Chord},
                 {ID_STAFF_EXPRESSION, CEvent::Expression}, {ID_STAFF_HAIRPIN, CEvent::Hairpin},
                 {ID_STAFF_PEDAL, CEvent::Control}};
    for (const auto& m : modes) {
        Click(m.id);
        EXPECT_EQ(view->GetInsertEventKind(), m.kind);
        for (const auto& other : modes)
            EXPECT_EQ(Pressed(other.id), other.id == m.id);
    }
    ASSERT_EQ(view->GetPaletteCommand(), ID_STAFF_PEDAL);
    view->GetStaffDoc()->showPedalEvents = 0;
    view->OnMessage(CStaffView::MsgPedalDisplay, 0, 0);
    EXPECT_FALSE(Enabled(ID_STAFF_PEDAL));
    EXPECT_EQ(view->GetPaletteCommand(), ID_STAFF_PEDAL);
    Click(ID_STAFF_CHORD);
    CCmdUI ui(ID_STAFF_PEDAL);
    ASSERT_TRUE(view->OnCmdMsg(ID_STAFF_PEDAL, &ui));
    EXPECT_FALSE(ui.IsEnabled());
    EXPECT_FALSE(view->RunIfEnabled(ID_STAFF_PEDAL));
    EXPECT_EQ(view->GetPaletteCommand(), ID_STAFF_CHORD);
    view->GetStaffDoc()->showPedalEvents = 1;
}

// Fill and Trim are independent and both may be on; F or M in one view relayouts every staff
// view of the song, whose settings they are.
TEST_F(StaffPaletteTest, FillAndTrimReachEveryStaffView)
{
    CTrack* track = doc->EnsureTrackWithStream(0);
    ASSERT_TRUE(track);
    const int T = doc->GetSong()->GetTimebase();
    CEvent e;
    e.Init(CEvent::Note, 0);
    e.SetKey(67);
    e.SetVelocity(90);
    e.SetDuration(T / 2 - 5); // a quarter with Fill on, an eighth and a rest without
    ASSERT_TRUE(track->GetStreams().GetAt(0)->AppendEvent(e));
    doc->NotifyViews(nullptr, hintTrackReplaced, 0);
    doc->SetCurrentTrack(0);
    CStaffViewFrame* second = OpenStaff();
    ASSERT_TRUE(second && second != frame);
    CStaffView* other = second->GetStaffView();
    auto firstLength = [](CStaffView* v) {
        const VoiceNode* voice = v->GetLayout()->GetSlot(1).voices[0];
        return voice && voice->groups ? voice->groups->length : -1;
    };
    ASSERT_TRUE(view->GetStaffDoc()->fill && view->GetStaffDoc()->trim);
    view->ApplyPickedTracks({{0, track}});
    QApplication::processEvents();
    ASSERT_EQ(firstLength(other), 8);
    Type('f');
    QApplication::processEvents();
    EXPECT_FALSE(view->GetStaffDoc()->fill);
    EXPECT_TRUE(view->GetStaffDoc()->trim);
    EXPECT_EQ(firstLength(other), 4);
    EXPECT_EQ(firstLength(view), 4);
    EXPECT_FALSE(Pressed(ID_STAFF_FILL_DURATIONS));
    EXPECT_TRUE(Pressed(ID_STAFF_TRIM_DURATIONS));
    Type('m');
    Type('f');
    QApplication::processEvents();
    EXPECT_TRUE(view->GetStaffDoc()->fill);
    EXPECT_FALSE(view->GetStaffDoc()->trim);
    EXPECT_EQ(firstLength(other), 8);
    Type('m');
    EXPECT_TRUE(view->GetStaffDoc()->fill && view->GetStaffDoc()->trim);
}

// N switches snapping (the field empties); a Shift-click on the button runs the snap dialog from
// the quarter on and switches snapping on; Cancel changes nothing.
TEST_F(StaffPaletteTest, SnapToGridByKeyAndByAShiftClick)
{
    const int T = doc->GetSong()->GetTimebase();
    ASSERT_TRUE(view->IsSnapOn());
    ASSERT_FALSE(frame->GetSnapField()->text().isEmpty());
    Type('n');
    EXPECT_FALSE(view->IsSnapOn());
    EXPECT_FALSE(view->GetSnapGrid().IsEnabled());
    EXPECT_TRUE(frame->GetSnapField()->text().isEmpty());
    EXPECT_FALSE(Pressed(ID_SNAP_TO_GRID));
    Click(ID_SNAP_TO_GRID);
    EXPECT_TRUE(view->IsSnapOn());
    Type('n');

    auto shiftClick = [&](int row) { return AnswerSnapDialog(row, [&] { Click(ID_SNAP_TO_GRID, true); }); };
    EXPECT_EQ(shiftClick(-1), QStringLiteral("Quarter"));
    EXPECT_FALSE(view->IsSnapOn());
    EXPECT_EQ(shiftClick(2), QStringLiteral("Quarter")); // Eighth
    EXPECT_TRUE(view->IsSnapOn());
    EXPECT_EQ(view->GetSnapGrid().GetGrid(), T / 2);
    EXPECT_TRUE(Pressed(ID_SNAP_TO_GRID));
    EXPECT_FALSE(frame->GetSnapField()->text().isEmpty());
}

// T runs Pick Tracks on the staves shown: on OK the picked tracks become the staves, a missing
// one made with a clip; Cancel changes nothing.
TEST_F(StaffPaletteTest, PickTracksMakesThePickedTracksTheStaves)
{
    ASSERT_TRUE(doc->EnsureTrackWithStream(0));
    view->ApplyPickedTracks({{0, doc->GetSong()->GetTrack(0)}});
    ASSERT_FALSE(doc->GetSong()->GetTrack(5));
    auto pick = [&](std::vector<int> rows, bool ok) {
        std::vector<int> shown;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dlg = dynamic_cast<CPickTracksDlg*>(w);
                if (!dlg || !dlg->isVisible() || dlg->property("hdTestSeen").toBool())
                    continue;
                dlg->setProperty("hdTestSeen", true);
                for (int i = 0; i < dlg->GetList()->count(); ++i)
                    if (dlg->GetList()->item(i)->isSelected())
                        shown.push_back(i);
                dlg->GetList()->clearSelection();
                for (const int row : rows)
                    dlg->GetList()->item(row)->setSelected(true);
                dlg->OnCommand(ok ? IDOK : IDCANCEL, BN_CLICKED, nullptr);
            }
        });
        timer.start();
        Type('t');
        timer.stop();
        return shown;
    };
    EXPECT_EQ(pick({0, 5}, false), std::vector<int>{0});
    EXPECT_EQ(view->GetPickedTracks().size(), 1u);
    EXPECT_FALSE(doc->GetSong()->GetTrack(5));
    EXPECT_EQ(pick({0, 5}, true), std::vector<int>{0});
    ASSERT_EQ(view->GetPickedTracks().size(), 2u);
    CTrack* made = doc->GetSong()->GetTrack(5);
    ASSERT_TRUE(made);
    EXPECT_GE(made->GetStreams().GetCount(), 1);
    EXPECT_EQ(view->GetPickedTracks().at(5), made);
    EXPECT_EQ(view->GetLayout()->GetTrackEntryCount(), 2);
    EXPECT_EQ(pick({}, false), (std::vector<int>{0, 5}));
}

} // namespace
