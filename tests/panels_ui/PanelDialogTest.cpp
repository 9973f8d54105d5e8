// The panels' dialog framework with real keys and clicks: the OK check's warnings and the field
// they select, typed characters and steps by kind, the spin's repeat on a manual clock, notes
// played into a pitch field, radio and track lists, From-Thru, Help and the input box.
#include "PanelDialogKit.h"

#include "panels/dialogs/PanelDialog.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/PropEditCtrl.h"
#include "ui/SpinCtrl.h"

#include "support/MouseInput.h"

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>

namespace {

// A dialog whose controls the test lays out: each record's edit, check box, radios or list
// placed one below the other, with OK, Cancel and Help.
class CTestPanelDialog : public CPanelDialog {
public:
    CTestPanelDialog(CSeq* song, std::vector<SPanelDlgItem> items, QWidget* parent = nullptr)
        : CPanelDialog(1, parent, song, std::move(items))
    {
        int y = 8;
        // The records are read back through Items() because the constructor's own vector was moved
        // into the base class and can no longer be relied on.
        for (const SPanelDlgItem& item : Items()) {
            switch (item.kind) {
            case kFieldCheck: AddCheckBox(item.id, QStringLiteral("Check"), CRect(8, y, 200, y + 22)); break;
            case kFieldRadio:
                // A radio record covers the ids lo to hi, one button each, 24 apart. With 9110 to
                // 9112 and y = 8 the buttons stand at 8, 32 and 56, and the next field starts at
                // 80 + 28 = 108.
                for (int id = item.lo; id <= item.hi; ++id, y += 24)
                    AddRadio(id, QStringLiteral("Choice %1").arg(id - item.lo), CRect(8, y, 200, y + 22), id == item.lo);
                break;
            case kFieldTrack:
                // For a track field a nonzero lo asks for an open list and zero for a combo. The
                // extra 80 belongs to the list alone: with the common 28 it clears the list's
                // height of 100 and leaves a gap of 8.
                if (item.lo)
                    AddTrackList(item.id, CRect(8, y, 200, y + 100), false), y += 80;
                else
                    AddCombo(item.id, CRect(8, y, 200, y + 24), false);
                break;
            case kFieldTrackSet: AddTrackList(item.id, CRect(8, y, 200, y + 100), true), y += 80; break;
            // Every kind without a control of its own, such as numbers, text and pitches, is typed
            // into an edit.
            default: AddEdit(item.id, CRect(8, y, 150, y + 22)); break;
            }
            y += 28;
        }
        AddButton(IDOK, QStringLiteral("OK"), CRect(220, 8, 295, 31), true);
        AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(220, 37, 295, 60));
        AddButton(kPanelDlgHelpId, QStringLiteral("Help"), CRect(220, 66, 295, 89));
        // The height is at least 100 because the buttons reach down to 89, while a single edit row
        // would only bring y to 36.
        SetClientSize(305, std::max(y, 100));
    }
};

SPanelDlgItem Field(int id, int kind, int32_t value, int lo, int hi)
{
    SPanelDlgItem item;
    item.id = id;
    item.kind = kind;
    item.value = value;
    item.lo = lo;
    item.hi = hi;
    return item;
}

QLineEdit* Edit(QWidget* dlg, int id)
{
    // Gives null when the id belongs to a control that is not a line edit, for example a check
    // box.
    return qobject_cast<QLineEdit*>(GetDlgItem(dlg, id));
}

class PanelDialogTest : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is built.
    void SetUp() override { CUiApp::Ensure(); }
};

} // namespace

TEST_F(PanelDialogTest, AFailingFieldNamesItsRuleSelectsItsTextAndStoresNothing)
{
    struct Case {
        SPanelDlgItem item;
        const char* typed;
        const char* warning;
    };
    // Limits are stored in the field's own unit but shown as the user types them: for hundredths
    // the stored 20000 appears as 200, and a typed 250 would be 25000. The bank "128:0" would be
    // 128 * 128 = 16384, one above the highest value.
    const Case cases[] = {
        {Field(9006, kFieldInt, 7, 0, 32767), "-5", "Number must be 0..32767.\nPlease try again."},
        {Field(9006, kFieldHundredths, 700, 0, 20000), "250", "Number must be 0..200.\nPlease try again."},
        {Field(9006, kFieldUnsigned, 7, 1, 1000), "0", "Number must be 1..1000.\nPlease try again."},
        {Field(9006, kFieldPitch, 60, 0, 0), "H4", "Not a valid pitch.\nPlease try again."},
        {Field(9006, kFieldBank14, 0, -1, 16383), "128:0", "Invalid value.\nPlease try again."},
    };
    for (const Case& c : cases) {
        // A second, valid field is not stored either.
        CTestPanelDialog dlg(nullptr, {Field(9005, kFieldInt, 1, 0, 10), c.item});
        // The catcher is new for each case, so exactly one warning is expected every time.
        CCaughtBoxes boxes;
        ModalAnswers<CTestPanelDialog> when([&](CTestPanelDialog* d) {
            TypeInto(d, 9005, QStringLiteral("9"));
            TypeInto(d, 9006, QString::fromUtf8(c.typed));
            ClickId(d, IDOK);
            QApplication::processEvents();
            EXPECT_TRUE(d->isVisible()) << c.typed;
            QLineEdit* e = Edit(d, 9006);
            EXPECT_EQ(d->focusWidget(), e) << c.typed;
            // The whole text is selected, so the user's next key replaces the refused value.
            EXPECT_EQ(e->selectedText(), e->text()) << c.typed;
            EXPECT_FALSE(e->text().isEmpty());
            ClickId(d, IDCANCEL);
        });
        // A cancelled dialog answers 0 here, not IDCANCEL.
        EXPECT_EQ(dlg.Run(), 0);
        ASSERT_EQ(boxes.texts.size(), 1u) << c.typed;
        EXPECT_EQ(boxes.texts[0], c.warning);
        // The icon values share bits, so the masked result is compared with the full warning
        // value. A plain nonzero test would also accept other icons.
        EXPECT_EQ(boxes.types[0] & MB_ICONWARNING, unsigned(MB_ICONWARNING));
        // Field 9005 held a valid 9 and comes first, yet it keeps its 1: all fields are checked
        // before any is stored.
        EXPECT_EQ(dlg.Items()[0].value, 1);
        EXPECT_EQ(dlg.Items()[1].value, c.item.value);
    }
}

TEST_F(PanelDialogTest, OkStoresEveryKindOfField)
{
    // The dialog writes to these two through the pointers in the records, so they have to live at
    // least as long as the dialog.
    std::string name = "old";
    std::set<int> tracks = {1};
    SPanelDlgItem text = Field(9001, kFieldText, 0, 0, 8);
    text.text = &name;
    SPanelDlgItem set = Field(9005, kFieldTrackSet, 0, 0, 0);
    set.tracks = &tracks;
    CTestPanelDialog dlg(nullptr, {text, Field(9002, kFieldInt, 5, 0, 100), Field(9003, kFieldCheck, 0, 0, 0),
                                   Field(9004, kFieldRadio, 0, 9110, 9112), set, Field(9006, kFieldTrack, 3, 0, 1)});
    ModalAnswers<CTestPanelDialog> when([&](CTestPanelDialog* d) {
        SaveDialogPicture(d, "framework-fields");
        // The text keeps hi - 1 characters.
        TypeInto(d, 9001, QStringLiteral("Mixer panel"));
        TypeInto(d, 9002, QStringLiteral("42"));
        auto* check = qobject_cast<QCheckBox*>(GetDlgItem(d, 9003));
        check->setFocus();
        // The plus key ticks a check box, as the minus key clears it.
        QTest::keyClick(check, Qt::Key_Plus);
        // On the button's circle: the rest of its row is no part of it.
        QTest::mouseClick(GetDlgItem(d, 9112), Qt::LeftButton, {}, QPoint(8, 11));
        auto* list = qobject_cast<QListWidget*>(GetDlgItem(d, 9005));
        // Ctrl adds the clicked row to the selection. A plain click would drop track 1, which the
        // set started with.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(list->item(3)).center());
        ClickId(d, IDOK);
    });
    EXPECT_EQ(dlg.Run(), IDOK);
    // The limit is 8, so 7 characters of "Mixer panel" are taken.
    EXPECT_EQ(name, "Mixer p");
    EXPECT_EQ(dlg.Items()[1].value, 42);
    EXPECT_EQ(dlg.Items()[2].value, 1);
    // A radio field stores the position of the button, not its id: 9112 - 9110 = 2.
    EXPECT_EQ(dlg.Items()[3].value, 2);
    EXPECT_EQ(tracks, (std::set<int>{1, 3}));
    // The combo was not touched, so its track must come through being shown and stored again
    // unchanged.
    EXPECT_EQ(dlg.Items()[5].value, 3);
}

TEST_F(PanelDialogTest, TypedSignsAndKeypadStepsFollowTheKind)
{
    CTestPanelDialog dlg(nullptr, {Field(9006, kFieldUnsigned, 10, 0, 100), Field(9007, kFieldInt, 10, -50, 50),
                                   Field(9008, kFieldCheck, 1, 0, 0)});
    ModalAnswers<CTestPanelDialog> when([&](CTestPanelDialog* d) {
        QLineEdit* u = Edit(d, 9006);
        u->setFocus();
        // The cursor is put at the end without a selection, so a character that got through would
        // be added to the 10 and seen, not replace it.
        u->end(false);
        // '-' does not reach an unsigned field; the keypad's minus steps it down by one.
        QTest::keyClick(u, Qt::Key_Minus);
        EXPECT_EQ(u->text(), QStringLiteral("10"));
        // The keypad modifier is all that sets this key apart from the minus above: one steps the
        // value, the other is a typed sign.
        QTest::keyClick(u, Qt::Key_Minus, Qt::KeypadModifier);
        EXPECT_EQ(u->text(), QStringLiteral("9"));
        // The bracket keys step by ten, here from 9 to 19.
        QTest::keyClick(u, Qt::Key_BracketRight);
        EXPECT_EQ(u->text(), QStringLiteral("19"));
        u->end(false);
        QTest::keyClicks(u, QStringLiteral("x"));
        EXPECT_EQ(u->text(), QStringLiteral("19x")) << "kind 9 takes other characters";
        QLineEdit* i = Edit(d, 9007);
        i->setFocus();
        // A minus sign has to stand before the digits, so the cursor goes to the start first.
        i->home(false);
        QTest::keyClick(i, Qt::Key_Minus);
        EXPECT_EQ(i->text(), QStringLiteral("-10"));
        QTest::keyClicks(i, QStringLiteral("a"));
        EXPECT_EQ(i->text(), QStringLiteral("-10")) << "a letter does not reach a signed field";
        // The step works on the signed value: -10 less ten is -20, still within the limit of -50.
        QTest::keyClick(i, Qt::Key_BracketLeft);
        EXPECT_EQ(i->text(), QStringLiteral("-20"));
        auto* check = qobject_cast<QCheckBox*>(GetDlgItem(d, 9008));
        check->setFocus();
        QTest::keyClick(check, Qt::Key_Minus);
        EXPECT_FALSE(check->isChecked());
        // The dialog is cancelled because "19x" is no number and would be stopped by the check on
        // OK.
        ClickId(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), 0);
}

TEST_F(PanelDialogTest, SpinRepeatsAtOnceThenAfter500ThenEvery50Milliseconds)
{
    uint32_t now = 1000;
    // The clock is shared by all spins and reads the local variable by reference, so the test has
    // to put it back before it ends.
    CSpinCtrl::SetClock([&] { return now; });
    CTestPanelDialog dlg(nullptr, {Field(9006, kFieldInt, 0, 0, 1000)});
    ModalAnswers<CTestPanelDialog> when([&](CTestPanelDialog* d) {
        QLineEdit* e = Edit(d, 9006);
        CSpinCtrl* spin = nullptr;
        // The spin is looked up by its type. The dialog has a single numeric field, so there is
        // only one to find.
        for (QObject* child : d->children())
            if (auto* s = dynamic_cast<CSpinCtrl*>(child))
                spin = s;
        ASSERT_NE(spin, nullptr);
        // Against the field's right edge, at its height.
        EXPECT_EQ(spin->x(), e->geometry().right() + 1);
        EXPECT_EQ(spin->y(), e->y());
        // Two pixels from the top lies in the upper arrow, away from the strip in the middle.
        const QPoint up(spin->width() / 2, 2);
        SendMouse(spin, QEvent::MouseButtonPress, up, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(e->text(), QStringLiteral("1")) << "the first step at once";
        struct Tick {
            uint32_t advance;
            const char* text;
        };
        // Each limit is tested one millisecond before and exactly on time. Counted from the press,
        // the checks fall at 499, 500, 549, 550 and 600 ms, and the field shows 1, 2, 2, 3 and 4.
        for (const Tick& t : {Tick{499, "1"}, Tick{1, "2"}, Tick{49, "2"}, Tick{1, "3"}, Tick{50, "4"}}) {
            now += t.advance;
            // Pump makes the spin look at the clock now, so the test needs no real waiting.
            spin->Pump();
            EXPECT_EQ(e->text(), QString::fromUtf8(t.text)) << "after " << now - 1000 << " ms";
        }
        // Leaving the arrow stops the repeat.
        SendMouse(spin, QEvent::MouseMove, QPoint(spin->width() / 2, spin->height() + 20), Qt::NoButton, Qt::LeftButton);
        // Half a second would be enough for several more steps if the repeat were still running.
        now += 500;
        spin->Pump();
        EXPECT_EQ(e->text(), QStringLiteral("4"));
        SendMouse(spin, QEvent::MouseButtonRelease, up, Qt::LeftButton, Qt::NoButton);
        // In the middle strip every movement is one step, however far.
        const QPoint mid(spin->width() / 2, spin->height() / 2);
        SendMouse(spin, QEvent::MouseButtonPress, mid, Qt::LeftButton, Qt::LeftButton);
        // One move event of 40 pixels takes the value from 4 to 5 only; the distance is not turned
        // into steps.
        SendMouse(spin, QEvent::MouseMove, mid - QPoint(0, 40), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(e->text(), QStringLiteral("5"));
        SendMouse(spin, QEvent::MouseButtonRelease, mid, Qt::LeftButton, Qt::NoButton);
        ClickId(d, IDOK);
    });
    EXPECT_EQ(dlg.Run(), IDOK);
    EXPECT_EQ(dlg.Items()[0].value, 5);
    // Back to the usual clock, since the one above refers to a variable that is about to go away.
    CSpinCtrl::SetClock({});
}

TEST_F(PanelDialogTest, APitchFieldShowsTheNotePlayedInItsKey)
{
    int played = -1;
    // Stands in for the MIDI input: it gives the last note, or -1 for none. A read with reset uses
    // the note up, so it is reported as new only once.
    CPropEditCtrl::SetLastNoteSource([&](bool reset) {
        const int n = played;
        if (reset)
            played = -1;
        return n;
    });
    // Key 1 sharp spells 63 as D#.
    CTestPanelDialog dlg(nullptr, {Field(9006, kFieldPitch, 60, 1, 0), Field(9007, kFieldInt, 0, 0, 9)});
    ModalAnswers<CTestPanelDialog> when([&](CTestPanelDialog* d) {
        // The pitch field has to have the focus before the note arrives; the second field is there
        // as a place that must not take it.
        Edit(d, 9006)->setFocus();
        QApplication::processEvents();
        played = 63;
        // The note is fetched while the event loop runs, so this wait is in real time.
        QTest::qWait(450);
        // 63 is 5 * 12 + 3, the third semitone above C in octave 5.
        EXPECT_EQ(Edit(d, 9006)->text(), QStringLiteral("D#5"));
        ClickId(d, IDOK);
    });
    EXPECT_EQ(dlg.Run(), IDOK);
    // Only the low byte is compared, since that is where the note number is kept.
    EXPECT_EQ(dlg.Items()[0].value & 0xFF, 63);
    // The source refers to a local variable and is shared by all edits, so it is removed before
    // the test returns.
    CPropEditCtrl::SetLastNoteSource({});
}

TEST_F(PanelDialogTest, DoubleClicksPressOk)
{
    {
        CTestPanelDialog dlg(nullptr, {Field(9004, kFieldRadio, 0, 9110, 9112)});
        ModalAnswers<CTestPanelDialog> when([&](CTestPanelDialog* d) {
            // Neither dialog gets a click on OK, so Run can return IDOK only through the double
            // click.
            DoubleClick(GetDlgItem(d, 9111), QPoint(8, 11));
        });
        EXPECT_EQ(dlg.Run(), IDOK);
        EXPECT_EQ(dlg.Items()[0].value, 1);
    }
    {
        CTestPanelDialog dlg(nullptr, {Field(9005, kFieldTrack, 0, 1, 0)});
        ModalAnswers<CTestPanelDialog> when([&](CTestPanelDialog* d) {
            auto* list = qobject_cast<QListWidget*>(GetDlgItem(d, 9005));
            const QPoint p = list->visualItemRect(list->item(2)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
            DoubleClick(list->viewport(), p);
        });
        EXPECT_EQ(dlg.Run(), IDOK);
        EXPECT_EQ(dlg.Items()[0].value, 2);
    }
}

TEST_F(PanelDialogTest, TrackListsNameTheSongsTracksWithOrWithoutNone)
{
    // Tracks 0 and 2 are created and 1 is left out, to show that a gap is listed as blank and not
    // skipped.
    CSeq* song = CSeq::Create();
    CTrack::Create(song, 0)->SetName("Drums");
    CTrack::Create(song, 2)->SetName("Bass");
    for (int none : {0, 1}) {
        CTestPanelDialog dlg(song, {Field(9005, kFieldTrack, 0, 1, none)});
        ModalAnswers<CTestPanelDialog> when([&](CTestPanelDialog* d) {
            auto* list = qobject_cast<QListWidget*>(GetDlgItem(d, 9005));
            ASSERT_EQ(list->count(), 256);
            const int first = none ? 1 : 0;
            if (none)
                EXPECT_EQ(list->item(0)->text(), QStringLiteral("<none>"));
            // Tracks are counted from zero in the song but shown from one, so track 0 reads "1
            // Drums".
            EXPECT_EQ(list->item(first)->text(), QStringLiteral("1 Drums"));
            EXPECT_EQ(list->item(first + 1)->text(), QStringLiteral("2 <blank>"));
            EXPECT_EQ(list->item(first + 2)->text(), QStringLiteral("3 Bass"));
            EXPECT_EQ(list->item(255)->text(), none ? QStringLiteral("255 <blank>") : QStringLiteral("256 <blank>"));
            EXPECT_EQ(list->visualItemRect(list->item(0)).height(), IPanelMetrics::Get().GetLineHeight() + 2);
            SaveDialogPicture(d, none ? "framework-tracklist-none" : "framework-tracklist");
            ClickId(d, IDCANCEL);
        });
        dlg.Run();
    }
    // The dialogs use the song and are gone by the end of each round, so it can be destroyed only
    // here.
    CSeq::Destroy(song);
}

TEST_F(PanelDialogTest, ThruBeforeFromIsRefusedBeforeAnythingIsStored)
{
    CTestPanelDialog dlg(nullptr, {Field(9159, kFieldMbt, 100, 0, 0), Field(9160, kFieldMbt, 200, 0, 0)});
    CCaughtBoxes boxes;
    ModalAnswers<CTestPanelDialog> when([&](CTestPanelDialog* d) {
        // 300 and 250 are both acceptable by themselves. The refusal comes from comparing the two
        // fields.
        TypeInto(d, 9159, QStringLiteral("300"));
        TypeInto(d, 9160, QStringLiteral("250"));
        ClickId(d, IDOK);
        QApplication::processEvents();
        EXPECT_TRUE(d->isVisible());
        // The focus goes to From, although Thru was the last field typed into.
        EXPECT_EQ(d->focusWidget(), GetDlgItem(d, 9159));
        ClickId(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.Run(), 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "From must be less than Thru.\nPlease try again.");
    // Both values are as they were, so the comparison runs before the first field is stored.
    EXPECT_EQ(dlg.Items()[0].value, 100);
    EXPECT_EQ(dlg.Items()[1].value, 200);
}

namespace {
// A parent that keeps each command id it is sent and reports it as handled.
class CHelpParent : public QWidget, public ICommandTarget {
public:
    bool OnCommand(int id, int, QWidget*) override
    {
        commands.push_back(id);
        return true;
    }
    std::vector<int> commands;
};
} // namespace

TEST_F(PanelDialogTest, HelpGoesToTheParentAsItsHelpCommand)
{
    // Declared before the dialog, so that it is destroyed after it and the dialog's parent pointer
    // stays valid throughout.
    CHelpParent parent;
    CTestPanelDialog dlg(nullptr, {Field(9006, kFieldInt, 1, 0, 9)}, &parent);
    ModalAnswers<CTestPanelDialog> when([&](CTestPanelDialog* d) {
        ClickId(d, kPanelDlgHelpId);
        QApplication::processEvents();
        EXPECT_TRUE(d->isVisible());
        ClickId(d, IDCANCEL);
    });
    dlg.Run();
    // A command that was posted and not sent directly is delivered here, before the list is
    // compared.
    QApplication::processEvents();
    // Comparing the whole list also shows that the command came once and that Cancel sent nothing.
    EXPECT_EQ(parent.commands, (std::vector<int>{kPanelDlgHelpCommand}));
}

TEST_F(PanelDialogTest, InputBoxReadsOneValue)
{
    int32_t value = 10;
    ModalAnswers<CPanelDialog> when([&](CPanelDialog* d) {
        SaveDialogPicture(d, "framework-inputbox");
        TypeInto(d, 257, QStringLiteral("12.5"));
        // Enter in the edit has to act as OK; no button is clicked.
        QTest::keyClick(Edit(d, 257), Qt::Key_Return);
    });
    EXPECT_EQ(PanelInputBox(nullptr, nullptr, QStringLiteral("Tempo"), QStringLiteral("Beats per minute:"),
                            kFieldHundredths, &value, 100, 50000),
              IDOK);
    // The value is kept in hundredths, so 12.5 becomes 1250. The limits 100 and 50000 allow 1 to
    // 500.
    EXPECT_EQ(value, 1250);
    // A check box cannot be typed into the box, so this kind is turned down with 0 at once. No
    // answer is set up for it because no dialog is expected to open.
    EXPECT_EQ(PanelInputBox(nullptr, nullptr, QStringLiteral("x"), QStringLiteral("y"), kFieldCheck, &value, 0, 1), 0);
    std::string text = "abc";
    ModalAnswers<CPanelDialog> cancel([&](CPanelDialog* d) {
        TypeInto(d, 257, QStringLiteral("zzz"));
        QTest::keyClick(Edit(d, 257), Qt::Key_Escape);
    });
    // Cancel gives IDCANCEL here, which keeps it apart from the 0 of a kind that is turned down.
    EXPECT_EQ(PanelInputBox(nullptr, nullptr, QStringLiteral("Name"), QStringLiteral("Name:"), &text, 32), IDCANCEL);
    EXPECT_EQ(text, "abc");
}

TEST_F(PanelDialogTest, InputBoxReadsASystemExclusiveMessage)
{
    // The message shows as hexadecimal bytes; typed letters beyond F are not taken, a message
    // without its F0 and F7 gets them, and a data byte above 7F is refused with its own warning
    // while the box stays open.
    std::vector<uint8_t> bytes = {0xF0, 0x41, 0xF7};
    CCaughtBoxes boxes;
    ModalAnswers<CPanelDialog> when([&](CPanelDialog* d) {
        EXPECT_EQ(Edit(d, 257)->text(), QStringLiteral("F0 41 F7"));
        // The z and q are dropped one by one as they are typed, but the spaces on either side of
        // them stay, which leaves two in a row.
        TypeInto(d, 257, QStringLiteral("7d 01 zq 20 80"));
        EXPECT_EQ(Edit(d, 257)->text(), QStringLiteral("7d 01  20 80"));
        QTest::keyClick(Edit(d, 257), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(d->isVisible());
        // The refused text stays as typed and is selected in full.
        EXPECT_EQ(Edit(d, 257)->selectedText(), QStringLiteral("7d 01  20 80"));
        // End drops that selection. Without it the first Backspace would delete the whole message
        // and not just the last digit of "80".
        QTest::keyClick(Edit(d, 257), Qt::Key_End);
        QTest::keyClick(Edit(d, 257), Qt::Key_Backspace);
        QTest::keyClick(Edit(d, 257), Qt::Key_Backspace);
        QTest::keyClicks(Edit(d, 257), QStringLiteral("7f"));
        SaveDialogPicture(d, "framework-inputbox-sysx");
        QTest::keyClick(Edit(d, 257), Qt::Key_Return);
    });
    EXPECT_EQ(PanelInputBox(nullptr, nullptr, QStringLiteral("Send"), QStringLiteral("Message:"), &bytes, 255), IDOK);
    // The four typed bytes were framed by F0 and F7, the double space made no extra byte, and 7F
    // is the highest data byte allowed.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xF0, 0x7D, 0x01, 0x20, 0x7F, 0xF7}));
    // The whole list is compared, so the corrected message must not have raised a second warning.
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{
                               "System Exclusive messages cannot contain data bytes that are greater than 127 (7Fh)\n"
                               "Please try again."}));
    // Cancel leaves the message as it was.
    ModalAnswers<CPanelDialog> cancel([&](CPanelDialog* d) {
        TypeInto(d, 257, QStringLiteral("01 02"));
        QTest::keyClick(Edit(d, 257), Qt::Key_Escape);
    });
    EXPECT_EQ(PanelInputBox(nullptr, nullptr, QStringLiteral("Send"), QStringLiteral("Message:"), &bytes, 255), IDCANCEL);
    // Six bytes are the accepted message from above; the "01 02" typed before Escape would have
    // given four with its frame.
    EXPECT_EQ(bytes.size(), 6u);
}
