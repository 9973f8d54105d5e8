// The property edit field's keys and focus handling, and the spin's repeat timing and drag zone.
#include "WidgetTestApp.h"

#include "platform/ui/MessageBox.h"
#include "ui/DlgItem.h"
#include "ui/GenDialog.h"
#include "ui/PropEditCtrl.h"
#include "props/PropInt.h"
#include "props/PropIntFix100.h"
#include "props/PropMBT.h"
#include "props/PropPitch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

namespace {

// Drives a property's edit field and its spin with key, focus and mouse events and checks the text
// after each step. The dialog here holds one edit bound to the property it is given; steps and
// typing change only the text, so the property keeps its value throughout because no test presses
// OK. Time, the last note played and the choice of a marker come from functions that a test
// installs. These are shared by the whole process, and the fixture removes them after each test.
class FieldDialog : public CGenDialog {
public:
    // Keeps only the address of the property, so the test has to declare the property before the
    // dialog and let it live longer.
    explicit FieldDialog(CProperty* prop) : CGenDialog(901, nullptr)
    {
        AddEdit(1001, CRect(10, 10, 110, 32));
        SetClientSize(200, 60);
        BindProperty(1001, prop);
    }
    QLineEdit* Edit() { return dynamic_cast<QLineEdit*>(GetDlgItem(this, 1001)); }
    // The cast is unchecked and relies on id 1001 being bound to an edit, which the constructor
    // sees to.
    CPropEditCtrl* Ctrl() { return static_cast<CDlgItemEdit*>(GetItemMap().GetBinder(1001))->GetEditCtrl(); }
    // Null when the property got no spin, as spins are found by the id they share.
    CSpinCtrl* Spin() { return dynamic_cast<CSpinCtrl*>(GetDlgItem(this, 0xFFFF)); }
};

class EditCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApp();
        SetBeepHook([this] { ++m_beeps; });
        SetMessageBoxHook([](const QString&, const QString&, unsigned) { return IDOK; });
    }
    void TearDown() override
    {
        SetBeepHook({});
        SetMessageBoxHook({});
        // The installed functions refer to local variables of the test that has just ended, so
        // none of them may stay behind for the next one.
        CSpinCtrl::SetClock({});
        CPropEditCtrl::SetLastNoteSource({});
        CPropEditCtrl::SetMarkerPicker({});
    }
    static void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint pt)
    {
        // Qt reports the buttons as they are after the event: the button counts as down for a
        // press or a move, and as up for its own release.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        // A move is caused by no button, so its own button is empty and only the held ones are
        // given.
        QMouseEvent e(type, pt, w->mapToGlobal(pt), type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }

    int m_beeps = 0;
};

TEST_F(EditCtrlTest, StepKeysWorkOnACopyOfTheText)
{
    CPropInt p(5, 0, 10);
    FieldDialog d(&p);
    d.show();
    QLineEdit* e = d.Edit();
    e->setText("abc");
    QTest::keyClick(e, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(e->text(), "1");  // abc reads as 0, then steps
    EXPECT_EQ(p.m_value, 5);
    e->setText("3");
    // A large step up would go past the maximum, so it stops at 10. The whole text is selected
    // after a step, ready to be typed over.
    QTest::keyClick(e, ']');
    EXPECT_EQ(e->text(), "10");
    EXPECT_EQ(e->selectedText(), "10");
    QTest::keyClick(e, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(e->text(), "9");
    QTest::keyClick(e, '[');
    EXPECT_EQ(e->text(), "0");
    EXPECT_EQ(p.m_value, 5);
}

// A toolbar that follows the steps of its field.
class StepFollower : public QWidget, public IVScrollTarget {
public:
    // Only the codes are kept, in the order they arrive.
    void OnVScroll(int code, int, QWidget*) override { codes.push_back(code); }
    std::vector<int> codes;
};

TEST_F(EditCtrlTest, OwnersThatAskAreToldOfEverySteps)
{
    StepFollower bar;
    CPropInt tempo(120, 20, 300);
    CPropEditCtrl field(&tempo, false);
    field.Create(&bar, CRect(0, 0, 60, 20), 5);
    field.GetEdit()->setText("120");
    // With m_bNotifyParent still off the text steps to 121 but the owner hears nothing.
    field.StepValue('+');
    EXPECT_TRUE(bar.codes.empty());
    field.m_bNotifyParent = true;
    for (int key : {'+', '-', ']', '['})
        field.StepValue(key);
    EXPECT_EQ(bar.codes, (std::vector<int>{SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN}));
    // The four steps cancel out: one up and one down, then a large one up and a large one down,
    // which leaves the 121 from before.
    EXPECT_EQ(field.GetEdit()->text(), "121");
    EXPECT_EQ(tempo.m_value, 120);
}

TEST_F(EditCtrlTest, TypedCharactersAreFilteredByTheProperty)
{
    CPropInt p(5, 0, 10);
    FieldDialog d(&p);
    d.show();
    QLineEdit* e = d.Edit();
    e->clear();
    QTest::keyClicks(e, "1x2");
    // The "x" is dropped. 12 is above the maximum of 10 but stays, as typing is filtered by
    // character and not by range.
    EXPECT_EQ(e->text(), "12");
    // On the main keyboard plus and minus are typed as characters; only the keypad's keys step the
    // value.
    QTest::keyClick(e, Qt::Key_Plus, Qt::ShiftModifier);  // the main keyboard's plus
    QTest::keyClick(e, Qt::Key_Minus);
    EXPECT_EQ(e->text(), "12+-");
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), "12+");

    // A pitch field takes note letters but no '.'.
    CPropPitch pitch(60, 0);
    FieldDialog pd(&pitch);
    pd.show();
    pd.Edit()->clear();
    QTest::keyClicks(pd.Edit(), "c#4.");
    EXPECT_EQ(pd.Edit()->text(), "c#4");
}

TEST_F(EditCtrlTest, LeavingTheFieldShowsTheTextInTheKindsOwnForm)
{
    CPropIntFix100 p(100, 0, 1000);
    FieldDialog d(&p);
    d.show();
    QLineEdit* e = d.Edit();
    e->setText("1.5");
    // Sent by hand, so the test needs no active window and no second control to move the focus to.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(e, &out);
    EXPECT_EQ(e->text(), "1.50");
    // 20 reads as 2000 hundredths, above the limit of 1000. The text stays as typed and the field
    // beeps; the single beep also shows that leaving with 1.5 was silent.
    e->setText("20");
    QCoreApplication::sendEvent(e, &out);
    EXPECT_EQ(e->text(), "20");
    EXPECT_EQ(m_beeps, 1);
    EXPECT_EQ(p.m_value, 100);
}

TEST_F(EditCtrlTest, F5FillsOnlyTimeFields)
{
    int asked = 0;
    CPropEditCtrl::SetMarkerPicker([&](CSeq*, QWidget*, int& tick) {
        ++asked;
        tick = 240;
        return true;
    });
    CPropInt n(5, 0, 10);
    FieldDialog d(&n);
    d.show();
    d.Edit()->setText("7");
    QTest::keyClick(d.Edit(), Qt::Key_F5);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(d.Edit()->text(), "7");

    CPropMBT t(0, 0, 100000);
    FieldDialog td(&t);
    td.show();
    EXPECT_TRUE(td.Ctrl()->PickMarkerTime(nullptr));
    // The count covers both fields, so the one request came from the time field.
    EXPECT_EQ(asked, 1);
}

TEST_F(EditCtrlTest, PitchFieldShowsTheLastNotePlayed)
{
    int last = -1;
    CPropEditCtrl::SetLastNoteSource([&](bool reset) {
        // Hands out the note and forgets it when asked to reset, with -1 for no note.
        const int n = last;
        if (reset)
            last = -1;
        return n;
    });
    CPropPitch p(60, 0);
    FieldDialog d(&p);
    d.show();
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(d.Edit(), &in);
    const QString before = d.Edit()->text();
    // The note arrives after the field has the focus and its text has been kept, so the change can
    // only come from the field asking again while it is focused.
    last = 64;
    std::string want;
    // Lets the property write the expected text, so the test doesn't depend on how notes are
    // spelled.
    CPropPitch(64, 0).Format(want, nullptr);
    // Asked five times a second: the note shows within a tick or two.
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.Edit()->text().toStdString() == want; }, 3000));
    // The field took the note with a reset, so the same note won't be shown a second time.
    EXPECT_EQ(last, -1);
    EXPECT_NE(d.Edit()->text(), before);
    EXPECT_EQ(p.m_value, 60);
}

TEST_F(EditCtrlTest, HeldSpinStepsAtOnceThenAfter500ThenEvery50)
{
    uint32_t now = 1000;
    // The test moves the time itself, so the repeat can be checked to the millisecond without
    // waiting.
    CSpinCtrl::SetClock([&] { return now; });
    CPropInt p(0, 0, 1000);
    FieldDialog d(&p);
    d.show();
    CSpinCtrl* spin = d.Spin();
    ASSERT_NE(spin, nullptr);
    const QPoint up(spin->width() / 2, 3);
    ASSERT_EQ(spin->ZoneAt(up), CSpinCtrl::zoneUp);
    Mouse(spin, QEvent::MouseButtonPress, Qt::LeftButton, up);
    EXPECT_EQ(d.Edit()->text(), "1");
    // The press at 1000 made the first step. The next is due at 1000 + 500 = 1500 and then one
    // every 50; 1499 and 1549 are one millisecond early and must change nothing.
    const std::pair<uint32_t, const char*> timeline[] = {
        {1499, "1"}, {1500, "2"}, {1549, "2"}, {1550, "3"}, {1600, "4"}, {1650, "5"}};
    for (auto [t, text] : timeline) {
        now = t;
        spin->Pump();
        EXPECT_EQ(d.Edit()->text(), text) << "at " << t;
    }
    // Leaving the pressed zone ends the repeat.
    Mouse(spin, QEvent::MouseMove, Qt::LeftButton, QPoint(spin->width() / 2, spin->height() / 2));
    // Far beyond the next due time, so an unchanged text means that the repeat has really ended.
    now = 5000;
    spin->Pump();
    EXPECT_EQ(d.Edit()->text(), "5");
    EXPECT_FALSE(spin->IsTracking());
    Mouse(spin, QEvent::MouseButtonRelease, Qt::LeftButton, up);

    // The right button makes large steps, down in the down zone.
    const QPoint down(spin->width() / 2, spin->height() - 3);
    Mouse(spin, QEvent::MouseButtonPress, Qt::RightButton, down);
    // A small step would give 4. The large one goes below the minimum and stops at 0.
    EXPECT_EQ(d.Edit()->text(), "0");
    Mouse(spin, QEvent::MouseButtonRelease, Qt::RightButton, down);
    EXPECT_EQ(p.m_value, 0);
}

TEST_F(EditCtrlTest, DraggingTheMiddleZoneStepsOncePerVerticalMove)
{
    CPropInt p(50, 0, 100);
    FieldDialog d(&p);
    d.show();
    CSpinCtrl* spin = d.Spin();
    ASSERT_NE(spin, nullptr);
    const QPoint mid(spin->width() / 2, spin->height() / 2);
    ASSERT_EQ(spin->ZoneAt(mid), CSpinCtrl::zoneDrag);
    Mouse(spin, QEvent::MouseButtonPress, Qt::LeftButton, mid);
    EXPECT_EQ(d.Edit()->text(), "50");
    // Four pixels up make one step, not four: the distance doesn't count.
    Mouse(spin, QEvent::MouseMove, Qt::LeftButton, mid + QPoint(0, -4));
    EXPECT_EQ(d.Edit()->text(), "51");
    // This point is four pixels below the last one but level with the press, and nothing happens.
    // Moves are measured from where the button went down, not from the move before.
    Mouse(spin, QEvent::MouseMove, Qt::LeftButton, mid + QPoint(1, 0));
    EXPECT_EQ(d.Edit()->text(), "51");
    Mouse(spin, QEvent::MouseMove, Qt::LeftButton, mid + QPoint(0, 2));
    Mouse(spin, QEvent::MouseMove, Qt::LeftButton, mid + QPoint(0, 9));
    // Both moves lie below the press point, so each takes one step down: 51, 50, 49.
    EXPECT_EQ(d.Edit()->text(), "49");
    Mouse(spin, QEvent::MouseButtonRelease, Qt::LeftButton, mid);
    EXPECT_FALSE(spin->IsTracking());
}

TEST_F(EditCtrlTest, SpinIgnoresPressesWhileTheEditIsDisabled)
{
    CPropInt p(5, 0, 10);
    FieldDialog d(&p);
    d.show();
    // Only the edit is disabled; the spin itself still gets the press and has to look at its edit
    // before stepping.
    d.Edit()->setEnabled(false);
    Mouse(d.Spin(), QEvent::MouseButtonPress, Qt::LeftButton, QPoint(d.Spin()->width() / 2, 3));
    EXPECT_EQ(d.Edit()->text(), "5");
    EXPECT_FALSE(d.Spin()->IsTracking());
}

}  // namespace
