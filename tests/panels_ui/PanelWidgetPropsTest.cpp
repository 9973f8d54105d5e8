// "Widget Properties" on a panel with drawing controls, through real keys and clicks: the OK
// checks in their order, a style change that keeps the identifier and colour, the enabling rules,
// the action sections with the instrument's names, and the whole edit as one undo step.
#include "PanelDialogKit.h"
#include "PanelDrawingFixture.h"

#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"
#include "instruments/RealNameList.h"
#include "panels/dialogs/DesignerDialogs.h"
#include "panels/dialogs/PanelDialog.h"
#include "panels/dialogs/WidgetPropsDlg.h"
#include "panels/model/Action.h"
#include "panels/model/PanelUndoActions.h"
#include "panels/model/PanelUndoHistory.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/ui/PanelComboBox.h"
#include "panels/ui/PanelDesignerDialogs.h"
#include "support/TestHome.h"

#include <QComboBox>
#include <QRadioButton>

namespace {

// Opens the properties dialog on real widgets, works it with keys and clicks, and then checks the
// widget, the caught messages and the undo history. The constructor installs the designer dialogs
// and the destructor removes them; Edit goes through that hook with the fixture's panel and
// history. The steps given to Edit must close the dialog themselves, by OkOrFail or by Cancel, or
// Edit does not return. Tests that change the default instrument's names or put in their own host
// undo that at their end.
class PanelWidgetProps : public PanelDrawing {
protected:
    PanelWidgetProps() { InstallPanelDesignerDialogs(); }
    ~PanelWidgetProps() override { SetPanelDesignerDialogs(nullptr); }

    // Opens the properties of widget through the window's hook; steps run in the dialog.
    bool Edit(CWidget* widget, std::function<void(CPanelDialog*)> steps)
    {
        // Registered before the hook is called, because that call runs the dialog until it closes
        // and leaves no later chance to act on it.
        ModalAnswers<CPanelDialog> when(std::move(steps));
        const bool changed = GetPanelDesignerDialogs().EditWidgetProperties(nullptr, panel.get(), &history, widget);
        // Fails when the steps did not finish, so a dialog that never opened cannot let a test
        // pass with its checks skipped.
        EXPECT_TRUE(when.Done());
        return changed;
    }
    // OK that must close the dialog; a dialog left open is a failure, and is cancelled.
    static void OkOrFail(QWidget* d)
    {
        ClickId(d, IDOK);
        QApplication::processEvents();
        // Without the Cancel a refused OK would keep the modal dialog, and with it the whole test
        // run, waiting.
        if (d->isVisible()) {
            ADD_FAILURE() << "OK left the dialog open";
            ClickId(d, IDCANCEL);
        }
    }
    // Gives null when the item is missing or is not a combo; ChooseEntry and TypeIntoCombo check
    // for that before they go on.
    static QComboBox* Combo(QWidget* d, int id) { return qobject_cast<QComboBox*>(GetDlgItem(d, id)); }
    static void ChooseEntry(QWidget* d, int id, const QString& text)
    {
        QComboBox* c = Combo(d, id);
        ASSERT_NE(c, nullptr) << id;
        // The whole text must match, and a text not in the list gives -1, which the next check
        // turns into a failure.
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setFocus();
        // Keys through the list: Home, then Down to the entry.
        QTest::keyClick(c, Qt::Key_Home);
        // Counts from where Home really landed, one Down for each entry still to go: from 0 to
        // entry 3 takes three presses. If a press skips or refuses an entry, the check after the
        // loop notices.
        for (int k = c->currentIndex(); k < i; ++k)
            QTest::keyClick(c, Qt::Key_Down);
        ASSERT_EQ(c->currentIndex(), i);
    }
    static void TypeIntoCombo(QWidget* d, int id, const QString& text)
    {
        QComboBox* c = Combo(d, id);
        ASSERT_NE(c, nullptr);
        // Only an editable combo has a line edit, so this stops a test that tries to type into a
        // pure list.
        ASSERT_NE(c->lineEdit(), nullptr);
        c->lineEdit()->setFocus();
        QTest::keyClick(c->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(c->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(c->lineEdit(), text);
    }

    // GoogleTest builds a new fixture for each test, so the step counts checked in the tests start
    // from zero.
    CPanelUndoHistory history;
};

} // namespace

TEST_F(PanelWidgetProps, InitialValueMustLieBetweenMinAndMaxInEitherOrder)
{
    CWidget* slider = Add(kWidgetSlider, 20, 20, 40, 120, "Vol");
    CCaughtBoxes boxes;
    EXPECT_TRUE(Edit(slider, [&](CPanelDialog* d) {
        SaveDialogPicture(d, "widget-properties");
        TypeInto(d, kPropMin, QStringLiteral("100"));
        TypeInto(d, kPropMax, QStringLiteral("0"));
        // 150 lies outside 100 and 0 whichever of them is taken as the lower end, while 50 further
        // down lies between them although Min is the larger.
        TypeInto(d, kPropInitial, QStringLiteral("150"));
        ClickId(d, IDOK);
        QApplication::processEvents();
        EXPECT_TRUE(d->isVisible());
        // The refusal puts the focus on the field to be corrected, not just a message on the
        // screen.
        EXPECT_EQ(d->focusWidget(), GetDlgItem(d, kPropInitial));
        TypeInto(d, kPropInitial, QStringLiteral("50"));
        OkOrFail(d);
    }));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Initial value must be between the Min and Max range values!");
    // The box type also carries other flags such as the buttons, so only the icon's bits are
    // compared.
    EXPECT_EQ(boxes.types[0] & MB_ICONERROR, unsigned(MB_ICONERROR));
    int32_t mn = 0, mx = 0, init = 0, spring = 0;
    slider->GetCtl()->GetRange(&mn, &mx, &init, &spring);
    EXPECT_EQ(mn, 100);
    EXPECT_EQ(mx, 0);
    EXPECT_EQ(init, 50);
    // The refused OK left no step behind; the accepted one made exactly one.
    EXPECT_EQ(history.GetCount(), 1);
}

TEST_F(PanelWidgetProps, AStyleChangeMakesANewWidgetUnderTheSameIdentifierAndColourInOneStep)
{
    CWidget* slider = Add(kWidgetSlider, 20, 20, 40, 120, "Vol");
    slider->GetCtl()->SetForeColor(PanelRgb(200, 10, 10));
    // The style change puts another object in the slider's place, so the widget is found again by
    // its identifier from here on and the old pointer is not used after the edit.
    const uint32_t id = slider->GetId();
    EXPECT_TRUE(Edit(slider, [&](CPanelDialog* d) {
        ChooseEntry(d, kPropStyle, QStringLiteral("Knob"));
        TypeInto(d, kPropLabel, QStringLiteral("Pan"));
        TypeInto(d, kPropX, QStringLiteral("30"));
        TypeInto(d, kPropWidth, QStringLiteral("60"));
        TypeInto(d, kPropHeight, QStringLiteral("60"));
        OkOrFail(d);
    }));
    CWidget* knob = panel->FindWidgetById(id);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetCtl()->GetType(), kWidgetKnob);
    EXPECT_EQ(knob->GetCtl()->GetForeColor(), PanelRgb(200, 10, 10));
    EXPECT_STREQ(knob->GetCtl()->GetText(), "Pan");
    EXPECT_EQ(knob->GetCtl()->GetRect().left, 30);
    EXPECT_EQ(knob->GetCtl()->GetRect().Width(), 60);
    // The knob took the slider's place; a count of 2 would mean that it was added beside it.
    EXPECT_EQ(Root()->GetChildCount(), 1);
    // Style, label, position and size were all changed in one dialog, so a single Undo must bring
    // back both the slider type and the old label.
    ASSERT_EQ(history.GetCount(), 1);
    ASSERT_TRUE(history.Undo());
    // Looked up afresh, because undo exchanges the widget again and the knob pointer no longer
    // stands for it.
    CWidget* back = panel->FindWidgetById(id);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCtl()->GetType(), kWidgetSlider);
    EXPECT_STREQ(back->GetCtl()->GetText(), "Vol");
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(panel->FindWidgetById(id)->GetCtl()->GetType(), kWidgetKnob);
}

TEST_F(PanelWidgetProps, StyleStaysForTheRootAndAFilledClusterAndSizeKeepsTheChildren)
{
    CWidget* cluster = Add(kWidgetCluster, 10, 10, 200, 150, "Strip");
    auto* strip = static_cast<CWCluster*>(cluster);
    // Added with the strip as its parent, which is what makes that cluster a filled one.
    Add(kWidgetButton, 20, 30, 100, 90, nullptr, strip);
    CWidget* empty = Add(kWidgetCluster, 250, 10, 100, 100);
    struct Case {
        CWidget* widget;
        bool enabled;
    };
    // The style can be changed only for the empty cluster: the root and a cluster with a child
    // have it greyed.
    for (const Case& c : {Case{Root(), false}, Case{cluster, false}, Case{empty, true}}) {
        Edit(c.widget, [&](CPanelDialog* d) {
            EXPECT_EQ(GetDlgItem(d, kPropStyle)->isEnabled(), c.enabled);
            ClickId(d, IDCANCEL);
        });
    }
    // A width of 3 is below every widget's 4; the filled cluster's least is its children's extent.
    SPanelRect bounds;
    // The least width in the expected message is taken from the widget itself. The typed 5 is
    // certainly below it, as the button inside is 100 wide.
    ASSERT_TRUE(cluster->GetBounds(&bounds));
    struct Width {
        CWidget* widget;
        const char* typed;
        // A std::string and not a plain pointer, because the second text is put together at run
        // time.
        std::string warning;
    };
    const Width widths[] = {
        {empty, "3", "Number must be 4..32767.\nPlease try again."},
        {cluster, "5",
         "Number must be " + std::to_string(bounds.Width()) + "..32767.\nPlease try again."},
    };
    for (const Width& w : widths) {
        // A new catcher for each width, so the count of one below belongs to this dialog alone.
        CCaughtBoxes boxes;
        Edit(w.widget, [&](CPanelDialog* d) {
            TypeInto(d, kPropWidth, QString::fromUtf8(w.typed));
            ClickId(d, IDOK);
            QApplication::processEvents();
            EXPECT_TRUE(d->isVisible());
            ClickId(d, IDCANCEL);
        });
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], w.warning);
    }
    // Every dialog in this test ended with Cancel, including those whose OK was refused, so no
    // step may be recorded.
    EXPECT_EQ(history.GetCount(), 0);
}

TEST_F(PanelWidgetProps, ATrackParameterActionNeedsTheTrackRadio)
{
    CWidget* knob = Add(kWidgetKnob, 20, 20, 60, 60);
    CCaughtBoxes boxes;
    EXPECT_FALSE(Edit(knob, [&](CPanelDialog* d) {
        ChooseEntry(d, 9045, QStringLiteral("Track Parameter"));
        // Clicked near its left edge, where a radio button draws its mark, and not in the middle
        // of the widget, which may lie beyond the label.
        QTest::mouseClick(GetDlgItem(d, kPropPortRadio), Qt::LeftButton, {}, QPoint(8, 11));
        ClickId(d, IDOK);
        QApplication::processEvents();
        EXPECT_TRUE(d->isVisible());
        // The focus goes to the radio that would satisfy the chosen kind.
        EXPECT_EQ(d->focusWidget(), GetDlgItem(d, kPropTrackRadio));
        ClickId(d, IDCANCEL);
    }));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "The Kind of Action you have chosen requires a track assignment.");
}

TEST_F(PanelWidgetProps, ActionSectionsStoreKindsChannelsAndNumbersPickedByName)
{
    TestHome home;
    ASSERT_TRUE(InitInstruments());
    CInstrument* instrument = GetDefaultInstrument();
    ASSERT_NE(instrument, nullptr);
    // The default instrument is not this test's own, so its controller list is remembered here and
    // put back at the end.
    CNameList* kept = instrument->GetControllerNames();
    CRealNameList names(128, "Test controllers");
    names.SetItem(74, "Brightness");
    // A second name, so that an entry's place in the list differs from its number: Brightness is
    // the second name but controller 74.
    names.SetItem(7, "Volume");
    instrument->SetControllerNames(&names);

    CWidget* slider = Add(kWidgetSlider, 20, 20, 40, 120);
    CCaughtBoxes boxes;
    EXPECT_TRUE(Edit(slider, [&](CPanelDialog* d) {
        // A recording kind needs the widget's port.
        TypeIntoCombo(d, kPropPort, QStringLiteral("0"));
        ChooseEntry(d, 9045, QStringLiteral("Controller"));
        // In the first action section 9045 is the kind, 9046 the channel, 9047 the first number
        // and 9048 the second; the checks after the edit read them back in that order.
        TypeIntoCombo(d, 9046, QStringLiteral("2"));
        ChooseEntry(d, 9047, QStringLiteral("Brightness"));
        // An empty Value refuses OK and focuses its combo.
        TypeIntoCombo(d, 9048, QString());
        ClickId(d, IDOK);
        QApplication::processEvents();
        EXPECT_TRUE(d->isVisible());
        // An editable combo may hand the focus to its inner line edit, so either of the two counts
        // as focused.
        EXPECT_TRUE(d->focusWidget() == Combo(d, 9048) || d->focusWidget() == Combo(d, 9048)->lineEdit());
        // A value may be a variable's name; it is stored as the text typed, not as a number.
        TypeIntoCombo(d, 9048, QStringLiteral("v"));
        SaveDialogPicture(d, "widget-properties-controller");
        OkOrFail(d);
    }));
    // The one box is the refusal of the empty value. The message is guarded because this check can
    // also fail with no box at all, and back() on an empty vector is undefined.
    EXPECT_EQ(boxes.texts.size(), 1u) << (boxes.texts.empty() ? "" : boxes.texts.back());
    CAction& first = slider->GetFirstAction();
    EXPECT_EQ(first.GetActionKind(), kActController);
    EXPECT_STREQ(first.GetChannelText(), "2");
    EXPECT_STREQ(first.GetFirstText(), "74") << "the number, not the name";
    EXPECT_STREQ(first.GetSecondText(), "v");
    // The return section was left at "<same as above>".
    EXPECT_EQ(slider->GetSecondAction().GetActionKind(), kActSameAsAbove);
    EXPECT_STREQ(slider->GetSecondAction().GetFirstText(), "");
    instrument->SetControllerNames(kept);
}

TEST_F(PanelWidgetProps, CancelChangesNothing)
{
    CWidget* slider = Add(kWidgetSlider, 20, 20, 40, 120, "Vol");
    // Edit reports false for a cancelled dialog, and the label typed before that must not have
    // reached the widget.
    EXPECT_FALSE(Edit(slider, [&](CPanelDialog* d) {
        TypeInto(d, kPropLabel, QStringLiteral("Other"));
        ClickId(d, IDCANCEL);
    }));
    EXPECT_STREQ(slider->GetCtl()->GetText(), "Vol");
    EXPECT_EQ(history.GetCount(), 0);
}

namespace {
// A host with a short verb list that counts how often its list is filled and read back: the
// host's entries hold references that only its read gives up.
class CBindingHost : public CPanelHostDefaults {
public:
    // Each fill has to be answered by one read or one release, so the test below compares fills
    // with the sum of the other two.
    int fills = 0, reads = 0, releases = 0;
    void FillBindingList(CComboBox* combo, uint32_t current) override
    {
        ++fills;
        // The heading is an ordinary entry with its own data value, so it counts among the four
        // entries the test expects.
        combo->addItem(QStringLiteral("--- Standard Buttons ---"), 65535u);
        combo->addItem(QStringLiteral("OK"), 101u);
        combo->addItem(QStringLiteral("Yes"), 106u);
        combo->addItem(QStringLiteral("No"), 107u);
        // A verb that is not in the list gives index -1, which leaves nothing selected; 106
        // selects the entry "Yes" at index 2.
        combo->setCurrentIndex(combo->findData(current));
    }
    void ReadBindingList(CComboBox* combo, uint32_t* verb) override
    {
        // A null verb means the list is only being given back: nothing is read and the widget's
        // verb stays as it was.
        if (!verb) {
            ++releases;
            return;
        }
        // Counted as a read even when nothing is selected; in that case the caller's verb is left
        // untouched.
        ++reads;
        if (combo->currentIndex() >= 0)
            *verb = combo->currentData().toUInt();
    }
};
} // namespace

TEST_F(PanelWidgetProps, ABindingsVerbComesFromTheHostsListAndEveryFillIsGivenBack)
{
    CBindingHost host;
    // The replaced panel takes its root along, so the size, the addressing and the active state
    // are set up again before a widget is added.
    panel = std::make_unique<CPanel>(&host, nullptr);
    Root()->SetRect(0, 0, 400, 300);
    Root()->SetPortAddressed(true);
    Root()->RefreshActive();
    CWidget* slider = Add(kWidgetSlider, 20, 20, 40, 120);
    CCaughtBoxes boxes;
    EXPECT_TRUE(Edit(slider, [&](CPanelDialog* d) {
        ChooseEntry(d, 9045, QStringLiteral("Binding"));
        QComboBox* verbs = Combo(d, 9148);
        EXPECT_TRUE(verbs->isVisible());
        EXPECT_EQ(verbs->count(), 4);
        ChooseEntry(d, 9148, QStringLiteral("Yes"));
        SaveDialogPicture(d, "widget-properties-binding");
        OkOrFail(d);
    }));
    // The streamed part is evaluated only when the check fails, and then there is at least one
    // text, so front() is not called on an empty vector.
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_EQ(slider->GetFirstAction().GetActionKind(), kActBinding);
    EXPECT_EQ(slider->GetFirstAction().GetVerb(), 106u);
    EXPECT_EQ(host.reads, 1);
    // How often the dialog refills the list is left open; only the balance of fills against reads
    // and releases is fixed.
    EXPECT_EQ(host.fills, host.reads + host.releases);

    // Opened again the stored verb is selected; a kind changed away and Cancel give the list back
    // and keep the verb.
    EXPECT_FALSE(Edit(slider, [&](CPanelDialog* d) {
        EXPECT_EQ(Combo(d, 9148)->currentText(), QStringLiteral("Yes"));
        // Leaving the Binding kind must release the list without reading it, which is why the
        // count of reads stays at 1 below.
        ChooseEntry(d, 9045, QStringLiteral("Controller"));
        ClickId(d, IDCANCEL);
    }));
    EXPECT_EQ(host.reads, 1);
    EXPECT_EQ(host.fills, host.reads + host.releases);
    EXPECT_EQ(slider->GetFirstAction().GetVerb(), 106u);
    // The steps and the panel go while their host lives.
    history.Clear();
    panel = std::make_unique<CPanel>(&hostApp, nullptr);
}

TEST_F(PanelWidgetProps, NamesPickedFromEachListAreStoredAsTheirNumbers)
{
    TestHome home;
    ASSERT_TRUE(InitInstruments());
    CInstrument* instrument = GetDefaultInstrument();
    ASSERT_NE(instrument, nullptr);
    // RPN and NRPN numbers have 14 bits, hence 16384 entries; notes and the programs of a bank
    // have 7 bits, hence 128.
    CRealNameList rpn(16384, "Test RPN"), nrpn(16384, "Test NRPN"), notes(128, "Test notes"), bank(128, "Test strings");
    rpn.SetItem(2, "Coarse Tuning");
    nrpn.SetItem(3, "Cutoff");
    notes.SetItem(36, "Kick");
    bank.SetItem(5, "Violins");
    CNameList* keptRpn = instrument->GetRpnNames();
    CNameList* keptNrpn = instrument->GetNrpnNames();
    instrument->SetRpnNames(&rpn);
    instrument->SetNrpnNames(&nrpn);
    instrument->SetNoteNames(-1, -1, &notes);
    // Bank 261 is MSB 2, LSB 5: its entry carries the bank's number, which a chosen entry stores
    // (not its text, which would compile as a subtraction of a new variable).
    instrument->SetPatchNames(261, &bank);

    // The entry is the text as the combo shows it, and it differs by kind: RPN, NRPN and bank
    // entries begin with their number, a note shows its name alone. What is stored is the number
    // in every case.
    const struct {
        const char* kind;
        int32_t code;
        const char* entry;
        const char* stored;
    } cases[] = {{"RPN", kActRpn, "2-Coarse Tuning", "2"},
                 {"NRPN", kActNrpn, "3-Cutoff", "3"},
                 {"Note", kActNote, "Kick", "36"},
                 {"Patch Change", kActPatch, "261-Test strings", "261"}};
    for (const auto& c : cases) {
        // A new slider for each kind, so no text from the previous case can make this one pass.
        CWidget* slider = Add(kWidgetSlider, 20, 20, 40, 120);
        CCaughtBoxes boxes;
        EXPECT_TRUE(Edit(slider, [&](CPanelDialog* d) {
            TypeIntoCombo(d, kPropPort, QStringLiteral("0"));
            // The kind is chosen before the number, because the entries offered in 9047 depend on
            // it.
            ChooseEntry(d, 9045, QString::fromUtf8(c.kind));
            TypeIntoCombo(d, 9046, QStringLiteral("1"));
            ChooseEntry(d, 9047, QString::fromUtf8(c.entry));
            TypeIntoCombo(d, 9048, QStringLiteral("v"));
            OkOrFail(d);
        })) << c.kind;
        EXPECT_TRUE(boxes.texts.empty()) << c.kind << ": " << boxes.texts.front();
        EXPECT_EQ(slider->GetFirstAction().GetActionKind(), c.code) << c.kind;
        EXPECT_STREQ(slider->GetFirstAction().GetFirstText(), c.stored) << c.kind;
        // Taken away before the next round puts its slider at the same place.
        delete slider;
    }
    // The four lists are locals of this test, so the instrument gets its own RPN and NRPN lists
    // back and the note and patch names are cleared.
    instrument->SetRpnNames(keptRpn);
    instrument->SetNrpnNames(keptNrpn);
    instrument->SetNoteNames(-1, -1, nullptr);
    instrument->SetPatchNames(261, nullptr);
}
