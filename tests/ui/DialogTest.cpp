// Dialogs with bound properties: validation in id order with the range message, Cancel restoring,
// check boxes, radio groups, sliders, double-clicks, and the one-property prompt.
#include "WidgetTestApp.h"

#include "platform/ui/MessageBox.h"
#include "ui/GenDialog.h"
#include "props/PropBool.h"
#include "props/PropInt.h"
#include "props/PropIntFix100.h"
#include "props/PropText.h"
#include "ui/SinglePropDlg.h"

#include "support/MouseInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

namespace {

// Opens dialogs whose controls are bound to properties, works the controls, gives the OK or Cancel
// command and checks what reached the properties. The dialog holds the properties as members and
// binds them by control id in its constructor; show() fills the controls, and OK writes them back
// only when all of them pass. The fixture's hooks must be in place first, since a refused value
// reports through the message box hook, which records the text and answers at once. The later
// tests build plain dialogs of their own for label mnemonics, the one-property prompt and
// placement on the screen.
class TestDialog : public CGenDialog {
public:
    // The members are initialised before this body runs, so their addresses can be bound although
    // they are declared further down. The three radio buttons share one binding, under the id of
    // the first, so choice holds an index into the group: its starting value 1 checks button 1011.
    TestDialog() : CGenDialog(900, nullptr)
    {
        AddEdit(1001, CRect(10, 10, 80, 30));
        AddEdit(1002, CRect(10, 40, 80, 60));
        AddCheckBox(1003, "Flag", CRect(10, 70, 100, 90));
        AddRadio(1010, "A", CRect(10, 100, 60, 120), true);
        AddRadio(1011, "B", CRect(60, 100, 110, 120), false);
        AddRadio(1012, "C", CRect(110, 100, 160, 120), false);
        AddStatic(1015, "after the group", CRect(170, 100, 260, 120));
        AddSlider(1020, CRect(200, 10, 230, 90), true);
        AddCombo(1030, CRect(10, 130, 120, 150), false);
        AddEdit(1040, CRect(130, 130, 200, 150));
        AddButton(IDOK, "OK", CRect(250, 130, 320, 155), true);
        AddButton(IDCANCEL, "Cancel", CRect(250, 160, 320, 185));
        SetClientSize(330, 200);
        BindProperty(1001, &a);
        BindProperty(1002, &b);
        BindProperty(1003, &flag);
        BindProperty(1010, &choice);
        BindProperty(1020, &level);
        BindProperty(1030, &notShown);
        BindProperty(1040, &fix);
    }
    // Gives null when the id is missing or belongs to another kind of control. The tests use the
    // result unchecked, so pass only ids added with AddEdit.
    QLineEdit* Edit(int id) { return dynamic_cast<QLineEdit*>(GetDlgItem(this, id)); }
    QAbstractButton* Button(int id) { return dynamic_cast<QAbstractButton*>(GetDlgItem(this, id)); }
    // Calls the command handler directly instead of clicking, so validation and storing are over
    // when it returns and the next line can check the properties.
    void ClickOk() { OnCommand(IDOK, BN_CLICKED, GetDlgItem(this, IDOK)); }
    void ClickCancel() { OnCommand(IDCANCEL, BN_CLICKED, GetDlgItem(this, IDCANCEL)); }

    // The value comes first, then the lowest and highest value allowed; the range message quotes
    // the last two.
    CPropInt a{5, 0, 10};
    CPropInt b{5, 0, 10};
    CPropBool flag{0};
    CPropInt choice{1, 0, 2};
    CPropInt level{0, 0, 100};
    CPropInt notShown{3, 0, 9};
    // Counts in hundredths: 150 shows as "1.50", and the range 100 to 200 means 1.00 to 2.00.
    CPropIntFix100 fix{150, 100, 200};
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before the first widget is made, so this comes before a
        // test builds a dialog.
        EnsureTestApp();
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned) {
            m_messages.push_back(text);
            return IDOK;
        });
        SetBeepHook([this] { ++m_beeps; });
    }
    void TearDown() override
    {
        // Both hooks capture this fixture, which is destroyed after the test. Left in place, they
        // would write into a dead object the next time something shows a message or beeps.
        SetMessageBoxHook({});
        SetBeepHook({});
    }

    QStringList m_messages;
    int m_beeps = 0;
};

TEST_F(DialogTest, OpeningFillsEveryBoundControl)
{
    TestDialog d;
    // Set after binding but before show(), so the checked box proves that the controls are filled
    // when the dialog opens and not when they are bound.
    d.flag.m_value = 1;
    d.show();
    EXPECT_EQ(d.Edit(1001)->text(), "5");
    EXPECT_EQ(d.Edit(1040)->text(), "1.50");
    EXPECT_TRUE(d.Button(1003)->isChecked());
    EXPECT_TRUE(d.Button(1011)->isChecked());
    EXPECT_FALSE(d.Button(1010)->isChecked());
    // Stepping kinds get a spin beside the edit.
    EXPECT_NE(GetDlgItem(&d, 0xFFFF), nullptr);
}

TEST_F(DialogTest, ValidatesInIdOrderBeforeStoringAnything)
{
    TestDialog d;
    d.show();
    d.Edit(1001)->setText("11");
    d.Edit(1002)->setText("12");
    // A valid change with a higher id than the two bad ones. The flag still being 0 after OK shows
    // that good values are held back too.
    d.Button(1003)->setChecked(true);
    d.ClickOk();
    // One message, for the lowest id; nothing stored; the dialog stays open on that field.
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], "Please enter a value from 0 through 10");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.focusWidget(), d.Edit(1001));
    EXPECT_EQ(d.a.m_value, 5);
    EXPECT_EQ(d.flag.m_value, 0);

    d.Edit(1001)->setText("7");
    d.ClickOk();
    ASSERT_EQ(m_messages.size(), 2);
    EXPECT_EQ(d.focusWidget(), d.Edit(1002));
    // The 7 in the first field is now valid, yet a keeps its 5 because the second field still
    // holds 12. Storing waits until every field has passed.
    EXPECT_EQ(d.a.m_value, 5);

    d.Edit(1002)->setText("8");
    d.ClickOk();
    EXPECT_EQ(m_messages.size(), 2);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), IDOK);
    EXPECT_EQ(d.a.m_value, 7);
    EXPECT_EQ(d.b.m_value, 8);
    EXPECT_EQ(d.flag.m_value, 1);
}

TEST_F(DialogTest, KindsWithoutRangeRefuseSilently)
{
    TestDialog d;
    d.show();
    // 2.5 reads as 250 hundredths, above the limit of 200. This kind gives no message, so the
    // refusal shows only in the dialog staying open with the focus on the field.
    d.Edit(1040)->setText("2.5");
    d.ClickOk();
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.focusWidget(), d.Edit(1040));
    EXPECT_EQ(d.fix.m_value, 150);
}

TEST_F(DialogTest, CancelRestoresWhatTheDialogOpenedWith)
{
    TestDialog d;
    d.show();
    // Changed by code while open (as a preset would), and through the controls.
    d.a.m_value = 9;
    // The range is part of what Cancel brings back: the maximum goes to 99 here and has to be 10
    // again afterwards.
    d.a.SetRange(0, 99);
    d.notShown.m_value = 8;
    d.Edit(1002)->setText("1");
    d.ClickCancel();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), IDCANCEL);
    EXPECT_EQ(d.a.m_value, 5);
    EXPECT_EQ(d.a.m_max, 10);
    EXPECT_EQ(d.b.m_value, 5);
    // Bound to a combo box: never exchanged, but saved and restored.
    EXPECT_EQ(d.notShown.m_value, 3);
}

TEST_F(DialogTest, RadioGroupNumbersItsButtons)
{
    TestDialog d;
    d.choice.m_value = 7;  // no button has that number
    d.show();
    for (int id : {1010, 1011, 1012})
        EXPECT_FALSE(d.Button(id)->isChecked()) << id;
    // None checked: -1 goes to the property, which refuses it and keeps its value.
    d.ClickOk();
    EXPECT_EQ(d.choice.m_value, 7);

    TestDialog e;
    e.show();
    // The third button of the group has index 2, counted from 0 at id 1010.
    e.Button(1012)->click();
    e.ClickOk();
    EXPECT_EQ(e.choice.m_value, 2);
}

TEST_F(DialogTest, VerticalSliderHasItsMaximumAtTheTop)
{
    TestDialog d;
    d.show();
    auto* s = dynamic_cast<QSlider*>(GetDlgItem(&d, 1020));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->minimum(), 0);
    EXPECT_EQ(s->maximum(), 100);
    EXPECT_EQ(s->pageStep(), 10);
    // Value 0 sits at the bottom, which is the trackbar's far end.
    EXPECT_EQ(s->value(), 100);
    // The slider's position runs against the value: position = 100 - value. Value 0 opened at
    // position 100, and position 0 is stored as 100.
    s->setValue(0);  // dragged to the top
    d.ClickOk();
    EXPECT_EQ(d.level.m_value, 100);
}

TEST_F(DialogTest, ShownAgainTheDialogAttachesAfresh)
{
    TestDialog d;
    d.show();
    // Kept to compare with the second show: if attaching took room for the spin from the edit each
    // time, the edit would get narrower at every opening.
    const int width = d.Edit(1001)->width();
    d.Edit(1001)->setText("9");
    d.ClickOk();
    // The first OK stored 9. Changing the property while the dialog is closed shows that the next
    // show() reads it again and does not keep the old text.
    d.a.m_value = 2;
    d.show();
    EXPECT_EQ(d.Edit(1001)->width(), width);
    EXPECT_EQ(d.Edit(1001)->text(), "2");
    // All spins share the id 0xFFFF, so they are counted over all children. Spins left over from
    // the first show would make the count 6.
    int spins = 0;
    for (QWidget* w : d.findChildren<QWidget*>())
        spins += GetDlgCtrlID(w) == 0xFFFF;
    EXPECT_EQ(spins, 3);  // one per stepping edit: 1001, 1002, 1040
    d.Edit(1001)->setText("3");
    d.ClickCancel();
    // Cancel goes back to the value at the latest opening, which is 2, and not to the 5 or the 9
    // from before.
    EXPECT_EQ(d.a.m_value, 2);
}

TEST_F(DialogTest, SecondBindingOfAnIdIsIgnored)
{
    TestDialog d;
    CPropInt other(1, 0, 1);
    // The first binding wins. The field then shows the 5 of a and not the 1 of the refused
    // property.
    EXPECT_FALSE(d.BindProperty(1001, &other));
    d.show();
    EXPECT_EQ(d.Edit(1001)->text(), "5");
}

TEST_F(DialogTest, DoubleClickOnARadioButtonActsAsOk)
{
    TestDialog d;
    d.show();
    d.Edit(1001)->setText("11");
    DoubleClick(d.Button(1012), d.Button(1012)->rect().center());
    // Lets events that are still queued arrive, so that an OK that was posted and not sent has run
    // before the checks.
    QCoreApplication::processEvents();
    // OK validates first.
    EXPECT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(d.isVisible());
    d.Edit(1001)->setText("4");
    DoubleClick(d.Button(1010), d.Button(1010)->rect().center());
    QCoreApplication::processEvents();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), IDOK);
    // The index of the double-clicked button: it was checked before OK read the group.
    EXPECT_EQ(d.choice.m_value, 0);
    EXPECT_EQ(d.a.m_value, 4);
}

// A static's "&" marks its mnemonic: the label shows its text without the "&", and Alt with the
// letter moves the focus to the next control that takes it (statics between are passed over).
TEST_F(DialogTest, LabelMnemonicsMoveTheFocusToTheNextControl)
{
    CDialog d(901, nullptr);
    QLabel* name = d.AddStatic(-1, "&Name:", CRect(10, 10, 80, 30));
    QLineEdit* nameEdit = d.AddEdit(2001, CRect(90, 10, 200, 30));
    QLabel* level = d.AddStatic(-1, "&Level", CRect(10, 40, 80, 60));
    d.AddStatic(-1, "dB", CRect(210, 40, 240, 60));
    QComboBox* combo = d.AddCombo(2002, CRect(90, 40, 200, 60), false);
    QLabel* plain = d.AddStatic(-1, "Plain", CRect(10, 70, 80, 90));
    QLineEdit* other = d.AddEdit(2003, CRect(90, 70, 200, 90));
    QLabel* tail = d.AddStatic(-1, "&Tail", CRect(10, 100, 80, 120));  // nothing follows it
    d.SetClientSize(250, 130);
    d.show();
    d.activateWindow();
    // Focus changes take effect only in an active window; without this the focus checks below
    // would tell nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));

    // A null buddy stands for a label without a mnemonic. Its key is never pressed, because the
    // loop goes on to the next case before the keyboard part.
    const struct {
        QLabel* label;
        QWidget* buddy;
        const char* shown;
        Qt::Key key;
    } cases[] = {{name, nameEdit, "Name:", Qt::Key_N}, {level, combo, "Level", Qt::Key_L}, {plain, nullptr, "Plain", Qt::Key_unknown}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.label->buddy(), c.buddy) << c.shown;
        // The width the label asks for is that of its text without the "&".
        QLabel bare(QString::fromLatin1(c.shown));
        bare.setFont(c.label->font());
        EXPECT_EQ(c.label->sizeHint().width(), bare.sizeHint().width()) << c.shown;
        if (!c.buddy)
            continue;
        // Puts the focus somewhere else first, so that finding it on the buddy is the work of the
        // key and not left from opening the dialog or from the case before.
        other->setFocus();
        QTest::keyClick(&d, c.key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), c.buddy) << c.shown;
    }
    EXPECT_EQ(tail->buddy(), nullptr);
    d.grab().save(TestOutputPath("label-mnemonics.png"));
}

TEST_F(DialogTest, SinglePropertyPromptSizesItsEdit)
{
    CPropText text("ab", 40);
    CSinglePropDlg wide(&text, "Name", "Value:", 0, nullptr);
    wide.show();
    auto* e1 = dynamic_cast<QLineEdit*>(GetDlgItem(&wide, CSinglePropDlg::kEditId));
    ASSERT_NE(e1, nullptr);
    // A text property has no steps, so no spin is made; the number property below gets one.
    EXPECT_EQ(GetDlgItem(&wide, 0xFFFF), nullptr);
    EXPECT_EQ(e1->text(), "ab");

    CPropInt n(3, 0, 9);
    CSinglePropDlg narrow(&n, "Count", "Value:", 0, nullptr);
    narrow.show();
    auto* e2 = dynamic_cast<QLineEdit*>(GetDlgItem(&narrow, CSinglePropDlg::kEditId));
    ASSERT_NE(e2, nullptr);
    QWidget* spin = GetDlgItem(&narrow, 0xFFFF);
    ASSERT_NE(spin, nullptr);
    EXPECT_GT(e1->width(), 2 * e2->width());
    // The spin begins in the first column after the edit, so the two touch without overlapping.
    EXPECT_EQ(spin->geometry().left(), e2->geometry().left() + e2->width());
    // Buttons sit right of the edit.
    EXPECT_GT(GetDlgItem(&narrow, IDOK)->geometry().left(), spin->geometry().left());
    e2->setText("8");
    narrow.OnCommand(IDOK, BN_CLICKED, nullptr);
    EXPECT_EQ(n.m_value, 8);
}

}  // namespace

// A dialog opens centred on the main window at the size it opens with, whether it belongs to a
// view inside that window or to no window at all; one that code placed stays where it was put.
TEST_F(DialogTest, ADialogOpensCentredOnTheMainWindow)
{
    QMainWindow main;
    auto* view = new QWidget;
    // The main window now owns the view and deletes it. The dialogs are children of the view but
    // live on the stack, so they must be declared after main and be destroyed before it; otherwise
    // they would be deleted twice.
    main.setCentralWidget(view);
    main.setGeometry(40, 30, 700, 500);
    main.show();
    QApplication::processEvents();
    struct Case {
        const char* what;
        QWidget* parent;
    };
    for (const Case& c : {Case{"a view's dialog", view}, Case{"a dialog without a parent", nullptr}}) {
        SCOPED_TRACE(c.what);
        CGenDialog dialog(901, c.parent);
        dialog.AddButton(IDOK, "OK", CRect(250, 130, 320, 155), true);
        dialog.SetClientSize(330, 200);
        dialog.show();
        QApplication::processEvents();
        const QPoint offset = dialog.frameGeometry().center() - main.frameGeometry().center();
        // Allows 4 pixels in all, across and down added together: an offset of (2, -2) passes, (3,
        // 2) does not.
        EXPECT_LE(offset.manhattanLength(), 4) << "dialog at " << dialog.frameGeometry().x() << ","
                                               << dialog.frameGeometry().y();
        dialog.hide();
    }
    CGenDialog placed(902, view);
    placed.SetClientSize(100, 80);
    // Placed before show(), since the centring happens on opening and has to leave a position that
    // was already chosen.
    placed.move(5, 6);
    placed.show();
    QApplication::processEvents();
    EXPECT_EQ(placed.pos(), QPoint(5, 6));
}
