// "Define Instruments and Names": the trees as built, keys, label edits, drops, deletions and
// what "Close", Esc and "Import..." do, checked through the trees and the file written.
#include "InstrumentDialogsFixture.h"
#include "support/TestPaths.h"

#include "instruments/InstrumentMap.h"
#include "instruments/dialogs/BankNumberDlg.h"
#include "instruments/dialogs/ImportInstrumentsDlg.h"
#include "instruments/dialogs/InstrumentTreeDlg.h"
#include "instruments/dialogs/NodeSupport.h"
#include "instruments/dialogs/TreeViewNode.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>

namespace {

// Shows a real editor and works it through key presses, typed labels, mouse drags and direct
// commands, then checks the tree labels together with the data behind them. The dialog builds its
// trees when it is constructed, so tests that add instruments or lists that must appear in a tree
// construct it again.
class InstrumentTreeDlgTest : public InstrumentDialogsTest {
protected:
    void SetUp() override
    {
        InstrumentDialogsTest::SetUp();
        dlg = std::make_unique<CInstrumentTreeDlg>(nullptr, nullptr);
        dlg->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The dialog goes before the base fixture removes the instruments and lists its nodes
        // stand for.
        dlg.reset();
        InstrumentDialogsTest::TearDown();
    }

    // The item reached from a tree's top by labels, each matched at its start.
    QTreeWidgetItem* Find(QTreeWidget* tree, std::initializer_list<const char*> path)
    {
        QTreeWidgetItem* item = nullptr;
        for (const char* label : path) {
            QTreeWidgetItem* next = nullptr;
            const int count = item ? item->childCount() : tree->topLevelItemCount();
            // The first match wins. "General MIDI" also matches the start of "General MIDI Drums",
            // but finds the right item because the shorter name sorts first. A label missing at
            // any level gives null.
            for (int i = 0; i < count && !next; ++i) {
                QTreeWidgetItem* child = item ? item->child(i) : tree->topLevelItem(i);
                if (child->text(0).startsWith(QString::fromUtf8(label)))
                    next = child;
            }
            if (!next)
                return nullptr;
            item = next;
        }
        return item;
    }
    static QStringList Children(QTreeWidgetItem* item)
    {
        QStringList labels;
        // A null item gives an empty list, so a failed Find shows up as a failed comparison and
        // not as a crash.
        for (int i = 0; item && i < item->childCount(); ++i)
            labels << item->child(i)->text(0);
        return labels;
    }

    void Key(QTreeWidget* tree, QTreeWidgetItem* item, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Keys act on the current item, so it is chosen before the key is sent.
        tree->setCurrentItem(item);
        QTest::keyClick(tree, static_cast<Qt::Key>(key), mods);
    }
    QLineEdit* Editor()
    {
        // Gives an editor that is opening or closing the chance to finish before the search.
        QApplication::processEvents();
        // A closed editor lingers hidden until its deferred deletion; the open one is visible.
        for (QTreeWidget* tree : {dlg->LeftTree(), dlg->RightTree()})
            for (QLineEdit* edit : tree->viewport()->findChildren<QLineEdit*>())
                if (edit->isVisible())
                    return edit;
        return nullptr;
    }
    // Types a label into the open edit and presses Enter.
    void Type(const char* text)
    {
        QLineEdit* edit = Editor();
        ASSERT_NE(edit, nullptr);
        // Replaces the whole label, whatever part the editor had selected.
        edit->setText(QString::fromUtf8(text));
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Drags one item onto another with the mouse, across the trees if need be.
    void Drag(QTreeWidgetItem* from, QTreeWidgetItem* to)
    {
        QTreeWidget* source = from->treeWidget();
        QTreeWidget* target = to->treeWidget();
        // Both rows must be scrolled into view first, because the positions below are taken from
        // their visible rectangles.
        source->scrollToItem(from);
        target->scrollToItem(to);
        QWidget* vp = source->viewport();
        const QPoint start = source->visualItemRect(from).center();
        // Every event goes to the source viewport, even when the target is in the other tree, as
        // with a mouse held down in one widget. The target's centre is therefore turned into
        // source coordinates by way of the screen.
        const QPoint end = vp->mapFromGlobal(target->viewport()->mapToGlobal(target->visualItemRect(to).center()));
        auto send = [vp](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent e(type, at, vp->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(vp, &e);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        // The first move goes 20 pixels away from the press, enough to count as a drag and not a
        // click.
        send(QEvent::MouseMove, start + QPoint(20, 0), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        // Read while the button is still down, since the cursor only tells about a drag in
        // progress.
        lastCursor = dlg->DragCursor();
        send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }

    std::unique_ptr<CInstrumentTreeDlg> dlg;
    Qt::CursorShape lastCursor = Qt::ArrowCursor;
};

} // namespace

TEST(ParseNumberedText, Cases)
{
    // "*" stands for -1 and is accepted only where the lowest number allows it, so "*=GM" passes
    // from -1 but fails from 0. Numbers out of range are refused, not limited. Blanks around the
    // name are dropped, but one before the number is an error; an empty name is allowed.
    struct Case { const char* text; int lowest, highest; bool ok; int number; const char* name; } cases[] = {
        {"5 = Piano", 0, 127, true, 5, "Piano"},
        {"7=  Grand Piano  ", 0, 127, true, 7, "Grand Piano"},
        {"* = General MIDI", -1, 16383, true, -1, "General MIDI"},
        {"*=GM", -1, 127, true, -1, "GM"},
        {"*=GM", 0, 127, false, 0, ""},
        {"*5=GM", -1, 127, false, 0, ""},
        {"16384 = x", -1, 16383, false, 0, ""},
        {"99999999999999 = x", -1, 16383, false, 0, ""},
        {"16383 = x", -1, 16383, true, 16383, "x"},
        {"12 Piano", 0, 127, false, 0, ""},
        {" 12 = Piano", 0, 127, false, 0, ""},
        {"Piano = 12", 0, 127, false, 0, ""},
        {"", 0, 127, false, 0, ""},
        {"3 =", 0, 127, true, 3, ""},
    };
    for (const Case& c : cases) {
        int number = 0;
        QString name;
        EXPECT_EQ(ParseNumberedText(c.text, number, name, c.lowest, c.highest), c.ok) << c.text;
        // Number and name are checked only after success; a refused text promises nothing about
        // them.
        if (c.ok) {
            EXPECT_EQ(number, c.number) << c.text;
            EXPECT_EQ(name.toStdString(), c.name) << c.text;
        }
    }
}

TEST_F(InstrumentTreeDlgTest, TreesAsBuilt)
{
    QTreeWidget* left = dlg->LeftTree();
    EXPECT_EQ(Children(Find(left, {"Instruments"})), QStringList({"General MIDI", "General MIDI Drums"}));
    QTreeWidgetItem* gm = Find(left, {"Instruments", "General MIDI"});
    gm->setExpanded(true);
    EXPECT_EQ(Children(gm), QStringList({"Patch Names for Banks", "Controller Names = Standard",
                                         "RPN Names = Standard", "NRPN Names = 0..16383", "Bank Select Method = Normal"}));
    EXPECT_EQ(dlg->LeftText(), "General MIDI");
    EXPECT_EQ(Children(Find(left, {"Instruments", "General MIDI", "Patch Names for Banks"})),
              QStringList({"* = General MIDI"}));
    QStringList roots;
    for (int i = 0; i < dlg->RightTree()->topLevelItemCount(); ++i)
        roots << dlg->RightTree()->topLevelItem(i)->text(0);
    // ListsOfferWhatTheirKindAllows reaches "Controller Names" by its position in this order,
    // index 2.
    EXPECT_EQ(roots, QStringList({"Patch Names", "Note Names", "Controller Names", "RPN Names", "NRPN Names",
                                  "Bank Select Methods"}));
    EXPECT_EQ(Children(Find(dlg->RightTree(), {"Bank Select Methods"})),
              QStringList({"Normal", "Controller 0", "Controller 32", "Patch 100.."}));
    // The entry is found while its parents are still collapsed, so the lookup needs no expanding.
    // The expanding below is for the picture.
    QTreeWidgetItem* piano = Find(dlg->RightTree(), {"Patch Names", "General MIDI", "0 = "});
    ASSERT_NE(piano, nullptr);
    EXPECT_EQ(piano->text(0), "0 = Acoustic Grand Piano");
    Find(dlg->RightTree(), {"Patch Names"})->setExpanded(true);
    Find(dlg->RightTree(), {"Patch Names", "General MIDI"})->setExpanded(true);
    dlg->RightTree()->setCurrentItem(piano);
    // With an entry selected, the text names the list it belongs to and not the entry.
    EXPECT_EQ(dlg->RightText(), "General MIDI");
    Snapshot(dlg.get(), "define-instruments.png");
}

TEST_F(InstrumentTreeDlgTest, KeysOnTheInstrumentsRoot)
{
    QTreeWidget* left = dlg->LeftTree();
    QTreeWidgetItem* root = Find(left, {"Instruments"});
    Key(left, root, Qt::Key_F2);
    Key(left, root, Qt::Key_Insert);
    Key(left, root, Qt::Key_Delete);
    // F2, Insert and Delete have nothing to act on at the root and beep once each; only
    // Shift+Insert adds an instrument there.
    EXPECT_EQ(beeps, 3);
    EXPECT_EQ(Editor(), nullptr);
    Key(left, root, Qt::Key_Insert, Qt::ShiftModifier);
    QLineEdit* edit = Editor();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "<type new name>");
    // Keeping the placeholder name finds the placeholder itself: the new instrument goes again.
    Type("<type new name>");
    EXPECT_EQ(FindInstrument("<type new name>"), nullptr);
    EXPECT_EQ(Children(root), QStringList({"General MIDI", "General MIDI Drums"}));
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0], "An Instrument with that name already exists.");
}

// One long session in which each step builds on the one before. The file written at the end is
// compared byte for byte with EditorSession.ins, so a change to a name, number or step here needs
// the same change there.
TEST_F(InstrumentTreeDlgTest, ScriptedSessionWritesTheExpectedDefinitions)
{
    QTreeWidget* left = dlg->LeftTree();
    QTreeWidget* right = dlg->RightTree();
    QTreeWidgetItem* root = Find(left, {"Instruments"});

    // Add an instrument and name it.
    Key(left, root, Qt::Key_Insert, Qt::ShiftModifier);
    Type("Studio Synth");
    CInstrument* synth = FindInstrument("Studio Synth");
    ASSERT_NE(synth, nullptr);
    // The new instrument is placed by name, after the two shipped ones.
    EXPECT_EQ(Children(root), QStringList({"General MIDI", "General MIDI Drums", "Studio Synth"}));

    // A new patch list with one entry, renamed and renumbered on the way.
    QTreeWidgetItem* patchRoot = Find(right, {"Patch Names"});
    Key(right, patchRoot, Qt::Key_Insert, Qt::ShiftModifier);
    Type("Pads");
    CNameList* pads = FindList(nlPatch, "Pads");
    ASSERT_NE(pads, nullptr);
    QTreeWidgetItem* padsItem = Find(right, {"Patch Names", "Pads"});
    Key(right, padsItem, Qt::Key_Insert, Qt::ShiftModifier);
    QLineEdit* edit = Editor();
    ASSERT_NE(edit, nullptr);
    // Only the number is selected in a new entry, so typing digits changes it and leaves the rest
    // of the label.
    EXPECT_EQ(edit->selectedText(), "0");
    Type("5 = Piano");
    EXPECT_EQ(Children(padsItem), QStringList({"5 = Piano"}));
    Key(right, Find(right, {"Patch Names", "Pads", "5 = "}), Qt::Key_F2);
    Type("7 = Warm Pad");
    EXPECT_EQ(Children(padsItem), QStringList({"7 = Warm Pad"}));
    // Changing 5 to 7 moves the entry: the old number must be empty in the list itself and not
    // just in the tree.
    EXPECT_FALSE(pads->HasItem(5));
    Key(right, Find(right, {"Patch Names", "Pads", "7 = "}), Qt::Key_Insert);
    Type("8 = Glass Pad");
    EXPECT_EQ(Children(padsItem), QStringList({"7 = Warm Pad", "8 = Glass Pad"}));

    // A controller list on the wrong node is refused with the "no" cursor; on its own node taken.
    QTreeWidgetItem* synthItem = Find(left, {"Instruments", "Studio Synth"});
    synthItem->setExpanded(true);
    QTreeWidgetItem* banks = Find(left, {"Instruments", "Studio Synth", "Patch Names for Banks"});
    // Expanded so that the list has a visible row for the mouse to press on.
    Find(right, {"Controller Names"})->setExpanded(true);
    QTreeWidgetItem* controllers = Find(right, {"Controller Names", "Standard"});
    ASSERT_NE(controllers, nullptr);
    const int beepsBefore = beeps;
    Drag(controllers, banks);
    EXPECT_EQ(lastCursor, Qt::ForbiddenCursor);
    // The refused drop adds one beep; the count is compared with the one before because earlier
    // steps may have beeped.
    EXPECT_EQ(beeps, beepsBefore + 1);

    // Drop the list on the banks: the number dialog asks, bank 5 is added after the "*" node.
    AnswerNextModal([](QWidget* modal) {
        // Runs while the drop below waits for a bank number, so it has to be registered before
        // Drag is called.
        auto* number = dynamic_cast<CBankNumberDlg*>(modal);
        ASSERT_NE(number, nullptr);
        static_cast<QLineEdit*>(GetDlgItem(number, CBankNumberDlg::kEditId))->setText("5");
        Click(number, IDOK);
    });
    Drag(padsItem, banks);
    // The "*" node stays first and the numbered banks follow it.
    EXPECT_EQ(Children(banks), QStringList({"* = General MIDI", "5 = Pads"}));
    EXPECT_EQ(synth->GetPatchNames(5), pads);

    // Rename the bank from 5 to 2, then the instrument.
    Key(left, Find(left, {"Instruments", "Studio Synth", "Patch Names for Banks", "5 = "}), Qt::Key_F2);
    Type("2 = pads");
    // The list is found whatever the case typed: "2 = pads" matches "Pads", and the label then
    // shows the list's own spelling.
    EXPECT_EQ(Children(banks), QStringList({"* = General MIDI", "2 = Pads"}));
    // One entry proves that bank 5 moved to 2 and was not copied. The "*" node adds none, as it
    // shows the default list without the instrument storing one.
    EXPECT_EQ(synth->GetBankPatchLists().GetCount(), 1);
    Key(left, synthItem, Qt::Key_F2);
    Type("Aardvark Synth");
    EXPECT_EQ(synth->GetName(), "Aardvark Synth");
    // Renaming sorts the instrument again, so it moves from last place to first.
    EXPECT_EQ(Children(root), QStringList({"Aardvark Synth", "General MIDI", "General MIDI Drums"}));

    // A second instrument, then deleted; and a method dropped on the first.
    Key(left, Find(left, {"Instruments", "Aardvark Synth"}), Qt::Key_Insert);
    Type("Doomed");
    ASSERT_NE(FindInstrument("Doomed"), nullptr);
    Key(left, Find(left, {"Instruments", "Doomed"}), Qt::Key_Delete);
    EXPECT_EQ(FindInstrument("Doomed"), nullptr);
    // The instrument is assigned to no port or channel, so one question is enough; the fixture
    // answers it with OK.
    EXPECT_EQ(messages.back(), "Delete Instrument?");
    Find(right, {"Bank Select Methods"})->setExpanded(true);
    Drag(Find(right, {"Bank Select Methods", "Controller 32"}),
         Find(left, {"Instruments", "Aardvark Synth", "Bank Select Method = "}));
    EXPECT_EQ(synth->GetBankSelMethod(), CInstrument::Controller32);
    EXPECT_TRUE(Find(left, {"Instruments", "Aardvark Synth", "Bank Select Method = Controller 32"}));
    Snapshot(dlg.get(), "define-instruments-session.png");

    // Close writes the definitions.
    Click(dlg.get(), IDOK);
    EXPECT_EQ(dlg->result(), IDOK);
    // The host is told once, after a successful close.
    EXPECT_EQ(host.changed, 1);
    const std::string written = Slurp(home.File("MASTER.INS"));
    const std::string expected = Slurp(hd::test::DataPath() + "/instruments/EditorSession.ins");
    // Compares all of the session's results at once, including line ends, because Slurp reads in
    // binary mode.
    EXPECT_EQ(written, expected);
    ASSERT_GE(host.status.size(), 2u);
    // The path is announced before writing, and the second call clears the status again.
    EXPECT_EQ(host.status[0], "Writing " + home.File("MASTER.INS") + "...");
    EXPECT_EQ(host.status[1], "");
}

TEST_F(InstrumentTreeDlgTest, BankLabelsAndDeletes)
{
    CInstrument* synth = MakeInstrument("Synth");
    synth->SetPatchNames(0, FindList(nlPatch, "General MIDI"));
    // Passing the instrument makes it the current item. The new dialog is constructed before the
    // assignment destroys the one from SetUp, so both exist for a moment.
    dlg = std::make_unique<CInstrumentTreeDlg>(synth, nullptr);
    dlg->show();
    QTreeWidget* left = dlg->LeftTree();
    ASSERT_EQ(left->currentItem()->text(0), "Synth");
    QTreeWidgetItem* banks = Find(left, {"Instruments", "Synth", "Patch Names for Banks"});
    EXPECT_EQ(Children(banks), QStringList({"* = General MIDI", "0 = General MIDI"}));
    // Add is refused while entries exist; New on bank 0 offers bank 1.
    Key(left, banks, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(beeps, 1);
    // Although it refuses to add, the key opens the node to show the entries already there.
    EXPECT_TRUE(banks->isExpanded());
    Key(left, Find(left, {"Instruments", "Synth", "Patch Names for Banks", "0 = "}), Qt::Key_Insert);
    ASSERT_NE(Editor(), nullptr);
    // The new node takes the next bank number and the same list as the bank it was added from.
    EXPECT_EQ(Editor()->text(), "1 = General MIDI");
    // A name that is no list cancels, and the new node goes.
    Type("1 = No Such List");
    // The second beep comes from the unknown list name. The new node is removed again and the
    // instrument keeps its banks.
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(Children(banks), QStringList({"* = General MIDI", "0 = General MIDI"}));

    Key(left, Find(left, {"Instruments", "Synth", "Patch Names for Banks", "0 = "}), Qt::Key_F2);
    Type("2 = General MIDI");
    EXPECT_EQ(Children(banks), QStringList({"* = General MIDI", "2 = General MIDI"}));
    CNameList* list = nullptr;
    // Bank 0 must be gone from the instrument's own map, not just relabelled in the tree.
    EXPECT_FALSE(synth->GetBankPatchLists().Lookup(CInstrument::MakeKey(0, -1), list));

    // Deleting "*" keeps it, pointing at the default list.
    synth->SetPatchNames(-1, MakeList(nlPatch, "Odd"));
    QTreeWidgetItem* any = Find(left, {"Instruments", "Synth", "Patch Names for Banks", "* = "});
    // A false label is put in by hand, so the right text afterwards can come only from the delete
    // refreshing the node.
    any->setText(0, "stale");
    Key(left, any, Qt::Key_Delete);
    EXPECT_EQ(any->text(0), "* = General MIDI");
    // "*" cannot be removed, so deleting it swaps "Odd" for the default patch list.
    EXPECT_EQ(synth->GetPatchNames(-1), GetDefaultPatchNames());

    // A blank name is refused with a beep and keeps the old name.
    const int beepsBefore = beeps;
    Key(left, Find(left, {"Instruments", "Synth"}), Qt::Key_F2);
    Type("   ");
    // A name of blanks alone counts as empty.
    EXPECT_EQ(synth->GetName(), "Synth");
    EXPECT_EQ(beeps, beepsBefore + 1);

    // Renaming to another instrument's name is refused and keeps the old name.
    Key(left, Find(left, {"Instruments", "Synth"}), Qt::Key_F2);
    Type("General MIDI");
    EXPECT_EQ(synth->GetName(), "Synth");
    // A name already taken brings a warning from the host, while a blank name only beeps.
    EXPECT_EQ(host.warnings.back(), "An Instrument with that name already exists.");
}

TEST_F(InstrumentTreeDlgTest, ListsOfferWhatTheirKindAllows)
{
    QTreeWidget* right = dlg->RightTree();
    CTreeViewNode* gmList = NodeOf(Find(right, {"Patch Names", "General MIDI"}));
    ASSERT_NE(gmList, nullptr);
    // The default patch list may be renamed but not deleted, since it is what the "*" bank falls
    // back to.
    EXPECT_TRUE(gmList->CanEditLabel());
    EXPECT_FALSE(gmList->CanDelete());  // the default patch list
    // The generated list can be neither renamed, extended nor deleted. Its node is found by
    // comparing labels with the list's name.
    CNameList* generated = GetGeneratedDefault(nlController);
    ASSERT_NE(generated, nullptr);
    if (GetNameLists(nlController).GetCount() > 0) {
        for (int i = 0; i < right->topLevelItem(2)->childCount(); ++i) {
            CTreeViewNode* node = NodeOf(right->topLevelItem(2)->child(i));
            if (node && node->GetLabel() == QString::fromStdString(generated->GetName())) {
                EXPECT_FALSE(node->CanEditLabel());
                EXPECT_FALSE(node->CanAdd());
                EXPECT_FALSE(node->CanDelete());
            }
        }
    }

    // B dropped on A moves under it; dropped on "Patch Names" it is based on no list again.
    CRealNameList* a = MakeList(nlPatch, "Alpha");
    CRealNameList* b = MakeList(nlPatch, "Beta");
    // Rebuilt because "Alpha" and "Beta" were added after the first dialog had made its trees.
    dlg = std::make_unique<CInstrumentTreeDlg>(nullptr, nullptr);
    dlg->show();
    right = dlg->RightTree();
    Find(right, {"Patch Names"})->setExpanded(true);
    Drag(Find(right, {"Patch Names", "Beta"}), Find(right, {"Patch Names", "Alpha"}));
    EXPECT_EQ(messages.back(), "Base the name list 'Beta' on the name list 'Alpha'");
    // The drop asks first, and the fixture's OK lets it go on. Both sides are then checked: the
    // list's base and the node's place under "Alpha".
    EXPECT_EQ(b->GetBasedOn(), a);
    EXPECT_EQ(Find(right, {"Patch Names", "Beta"}), nullptr);
    ASSERT_NE(Find(right, {"Patch Names", "Alpha", "Beta"}), nullptr);
    Drag(Find(right, {"Patch Names", "Alpha", "Beta"}), Find(right, {"Patch Names"}));
    EXPECT_EQ(messages.back(), "Base the name list 'Beta' on no other list");
    // Dropping on the kind's root clears the base, and the node returns to the top level.
    EXPECT_EQ(b->GetBasedOn(), nullptr);
    EXPECT_NE(Find(right, {"Patch Names", "Beta"}), nullptr);

    // A new list left blank goes again.
    Key(right, Find(right, {"Patch Names"}), Qt::Key_Insert, Qt::ShiftModifier);
    Type("");
    // A blank title gives up the new list altogether, so neither the list nor its node with the
    // placeholder title may remain.
    EXPECT_EQ(FindList(nlPatch, "<type new title>"), nullptr);
    EXPECT_EQ(Find(right, {"Patch Names", "<type"}), nullptr);

    // A name clash on renaming a list.
    Key(right, Find(right, {"Patch Names", "Beta"}), Qt::Key_F2);
    Type("alpha");
    // Titles clash whatever their case, so "alpha" is refused because of "Alpha".
    EXPECT_EQ(b->GetName(), "Beta");
    EXPECT_EQ(host.warnings.back(), "A Name List with that title already exists.");

    // Deleting a list an instrument uses asks twice.
    CInstrument* synth = MakeInstrument("Synth");
    // Set on the instrument directly, so the question about use has to come from the instrument's
    // data and not from the tree.
    synth->SetPatchNames(3, b);
    Key(right, Find(right, {"Patch Names", "Beta"}), Qt::Key_Delete);
    EXPECT_EQ(messages[messages.size() - 2], "Delete Name List?");
    EXPECT_EQ(messages.back(), "Names are being used by one or more Instruments!\n\nDelete anyway?");
    EXPECT_EQ(FindList(nlPatch, "Beta"), nullptr);
    // Deleting the list also takes bank 3 out of the instrument, which would otherwise point at a
    // deleted list.
    EXPECT_EQ(synth->GetBankPatchLists().GetCount(), 0);
}

TEST_F(InstrumentTreeDlgTest, EscAndCloseDuringALabelEdit)
{
    QTreeWidget* left = dlg->LeftTree();
    QTreeWidgetItem* gm = Find(left, {"Instruments", "General MIDI"});
    Key(left, gm, Qt::Key_F2);
    ASSERT_NE(Editor(), nullptr);
    Editor()->setText("Renamed");
    // Close keeps the edit and the dialog.
    Click(dlg.get(), IDOK);
    QApplication::processEvents();
    EXPECT_TRUE(dlg->isVisible());
    // The first OK only finishes the edit: the new label is kept, the dialog stays open and
    // nothing is written.
    EXPECT_EQ(gm->text(0), "Renamed");
    EXPECT_FALSE(std::filesystem::exists(home.File("MASTER.INS")));
    // Esc cancels an edit; a second Esc closes without writing.
    Key(left, gm, Qt::Key_F2);
    ASSERT_NE(Editor(), nullptr);
    Editor()->setText("Other");
    QTest::keyClick(Editor(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(dlg->isVisible());
    // Escape drops "Other" but not the name accepted earlier.
    EXPECT_EQ(gm->text(0), "Renamed");
    // With no edit open, the same key on the tree closes the dialog as Cancel, and the rename is
    // not written to the file.
    QTest::keyClick(left, Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), IDCANCEL);
    EXPECT_FALSE(std::filesystem::exists(home.File("MASTER.INS")));
}

TEST_F(InstrumentTreeDlgTest, AFailedWriteIsReportedAndTheEditorStaysOpen)
{
    // A directory under the file's name makes the write fail.
    std::filesystem::create_directory(home.File("MASTER.INS"));
    Click(dlg.get(), IDOK);
    ASSERT_EQ(host.warnings.size(), 1u);
    // Only part of the message is compared, so the text around it may vary.
    EXPECT_NE(host.warnings[0].find("Cannot write file -- disk may be full"), std::string::npos);
    EXPECT_TRUE(dlg->isVisible());
    // The host must not hear of a change that never reached the file.
    EXPECT_EQ(host.changed, 0);
    // Clearing the path and pressing OK again shows that the failed attempt left the editor able
    // to save.
    std::filesystem::remove(home.File("MASTER.INS"));
    Click(dlg.get(), IDOK);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(std::filesystem::is_regular_file(home.File("MASTER.INS")));
}

TEST_F(InstrumentTreeDlgTest, ImportAsksWhichInstrumentsAndRebuilds)
{
    const std::string empty = home.File("empty.ins");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is imported.
    std::ofstream(empty) << "; nothing\n[Patch Names]\n[Lonely]\n0=Solo\n";
    dlg->ImportFile(empty);
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0], "File does not contain any instrument definitions");

    const std::string file = home.File("two.ins");
    // Two instruments make the import ask which to take. "Horn Box" uses the "Brass" list from the
    // same file, while "Reed Box" names no list.
    std::ofstream(file) << ".Patch Names\n[Brass]\n0=Horn\n.Instrument Definitions\n[Horn Box]\nPatch[*]=Brass\n"
                           "[Reed Box]\n";
    AnswerNextModal([](QWidget* modal) {
        auto* pick = dynamic_cast<CImportInstrumentsDlg*>(modal);
        ASSERT_NE(pick, nullptr);
        Snapshot(pick, "import-from-editor.png");
        ASSERT_EQ(pick->List()->count(), 2);
        // Picks "Horn Box", which sorts before "Reed Box".
        pick->List()->item(0)->setSelected(true);
        Click(pick, IDOK);
    });
    dlg->ImportFile(file);
    // The instrument not chosen stays out, and both trees show the import without the dialog being
    // built again.
    EXPECT_EQ(Children(Find(dlg->LeftTree(), {"Instruments"})), QStringList({"General MIDI", "General MIDI Drums", "Horn Box"}));
    EXPECT_NE(Find(dlg->RightTree(), {"Patch Names", "Brass"}), nullptr);
}

TEST_F(InstrumentTreeDlgTest, ContextMenuOffersTheNodesCommands)
{
    QTreeWidget* left = dlg->LeftTree();
    CTreeViewNode* gm = NodeOf(Find(left, {"Instruments", "General MIDI"}));
    ASSERT_NE(gm, nullptr);
    // The caller owns the menu; each reset below deletes the previous one together with its
    // actions.
    std::unique_ptr<QMenu> menu(dlg->MakeContextMenu(gm));
    QStringList texts;
    // Separators become "-" and disabled commands get " (off)", so one comparison covers order,
    // text and state.
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (off)"));
    EXPECT_EQ(texts, QStringList({"New Instrument\tIns", "Delete\tDel", "Edit...\tF2", "-", "Expand\tRight",
                                  "Expand All", "Collapse\tLeft", "Collapse All", "-", "Export..."}));
    menu.reset(dlg->MakeContextMenu(NodeOf(Find(left, {"Instruments"}))));
    // The root has no siblings to add, so New names no kind and is disabled; adding a child is the
    // command that works.
    EXPECT_EQ(menu->actions().at(0)->text(), "New \tIns");
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());
    EXPECT_EQ(menu->actions().at(1)->text(), "Add Instrument\tShift+Ins");

    // "Drums" on the any-bank node of the drum instrument is ticked; choosing it clears the flag.
    CInstrument* drums = FindInstrument("General MIDI Drums");
    CTreeViewNode* any = NodeOf(Find(left, {"Instruments", "General MIDI Drums", "Patch Names for Banks", "* = "}));
    ASSERT_NE(any, nullptr);
    menu.reset(dlg->MakeContextMenu(any));
    // Belongs to the current menu, so it is valid only until the next reset. Its data holds the
    // command number that RunCommand expects.
    QAction* tick = menu->actions().back();
    EXPECT_EQ(tick->text(), "Drums");
    EXPECT_TRUE(tick->isChecked());
    dlg->RunCommand(any, tick->data().toInt());
    EXPECT_FALSE(drums->IsDrumPatch(-1, -1));

    // Expand All opens the whole subtree; Collapse All closes it again.
    QTreeWidgetItem* gmItem = Find(left, {"Instruments", "General MIDI"});
    dlg->RunCommand(gm, CInstrumentTreeDlg::kCmdExpandAll);
    EXPECT_TRUE(Find(left, {"Instruments", "General MIDI", "Patch Names for Banks", "* = "})->isExpanded());
    dlg->RunCommand(gm, CInstrumentTreeDlg::kCmdCollapseAll);
    EXPECT_FALSE(gmItem->isExpanded());
    // The inner node is checked as well, because closing only the top would hide it while it
    // stayed expanded.
    EXPECT_FALSE(Find(left, {"Instruments", "General MIDI", "Patch Names for Banks"})->isExpanded());
}

TEST_F(InstrumentTreeDlgTest, DragsScrollNearTheEdgeAndEscEndsThemWithoutEffect)
{
    CRealNameList* mine = MakeList(nlController, "My Controllers");
    dlg = std::make_unique<CInstrumentTreeDlg>(nullptr, nullptr);
    dlg->show();
    QApplication::processEvents();
    QTreeWidget* left = dlg->LeftTree();
    QTreeWidget* right = dlg->RightTree();
    Find(right, {"Controller Names"})->setExpanded(true);
    QTreeWidgetItem* gm = Find(left, {"Instruments", "General MIDI"});
    gm->setExpanded(true);

    // A controller list on an instrument's controller node names it there.
    Drag(Find(right, {"Controller Names", "My Controllers"}), Find(left, {"Instruments", "General MIDI", "Controller Names = "}));
    EXPECT_EQ(FindInstrument("General MIDI")->GetControllerNames(), mine);
    EXPECT_NE(Find(left, {"Instruments", "General MIDI", "Controller Names = My Controllers"}), nullptr);
    // The picture under the cursor must be gone once the drop is done.
    EXPECT_EQ(dlg->DragImage(), nullptr);

    // Held near the bottom of the long right tree, the drag scrolls it on its own.
    Find(right, {"Patch Names"})->setExpanded(true);
    QTreeWidgetItem* gmList = Find(right, {"Patch Names", "General MIDI"});
    gmList->setExpanded(true);
    // Starts from the top, so any scroll position above 0 must come from the drag.
    right->scrollToTop();
    QApplication::processEvents();
    // Calls the drag steps directly, because the Drag helper always releases and this test has to
    // hold the drag in place.
    ASSERT_TRUE(dlg->BeginDrag(NodeOf(gmList), right->visualItemRect(gmList).center()));
    ASSERT_NE(dlg->DragImage(), nullptr);
    EXPECT_TRUE(dlg->DragImage()->isVisible());
    // Three pixels above the lower edge, given in screen coordinates as DragMove takes them.
    const QPoint nearBottom = right->viewport()->mapToGlobal(QPoint(40, right->viewport()->height() - 3));
    dlg->DragMove(nearBottom);
    const int first = right->verticalScrollBar()->value();
    EXPECT_GT(first, 0);
    // No further move is sent while waiting, so the scrolling seen afterwards happens by itself.
    QTest::qWait(350);
    EXPECT_GT(right->verticalScrollBar()->value(), first);
    // Kept from before Escape, so that its highlight can be checked once the drag has ended.
    QTreeWidgetItem* target = dlg->DropTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(dlg->DragCursor(), Qt::ForbiddenCursor);
    Snapshot(dlg.get(), "define-instruments-drag.png");
    Snapshot(dlg->DragImage(), "define-instruments-drag-image.png");

    // Esc ends it: no drop, no highlight, no picture.
    QTest::keyClick(right, Qt::Key_Escape);
    EXPECT_FALSE(dlg->IsDragging());
    EXPECT_EQ(dlg->DragImage(), nullptr);
    // A default brush means the drop highlight has been taken off the row.
    EXPECT_EQ(target->background(0), QBrush());
    // Escape during a drag ends only the drag; without one it would close the dialog.
    EXPECT_TRUE(dlg->isVisible());
    // The list being dragged must not have been based on whatever lay under the cursor.
    EXPECT_EQ(FindList(nlPatch, "General MIDI")->GetBasedOn(), nullptr);
}

TEST_F(InstrumentTreeDlgTest, DeletingAnAssignedInstrumentAsksTwice)
{
    CInstrument* drums = FindInstrument("General MIDI Drums");
    // The assignment is what brings the second question; an unassigned instrument is deleted after
    // one.
    AssignInstrument(0, 9, drums);
    QTreeWidget* left = dlg->LeftTree();

    // Cancel at the second question keeps it.
    int asked = 0;
    SetMessageBoxHook([&](const QString& text, const QString&, unsigned) {
        messages.push_back(text.toStdString());
        // Answers OK to the first question and Cancel to the second, which must be enough to keep
        // the instrument.
        return ++asked == 2 ? IDCANCEL : IDOK;
    });
    Key(left, Find(left, {"Instruments", "General MIDI Drums"}), Qt::Key_Delete);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Delete Instrument?");
    EXPECT_EQ(messages[1], "Instrument is being used by one or more port/channels!\n\nDelete anyway?");
    EXPECT_EQ(FindInstrument("General MIDI Drums"), drums);

    // OK to both deletes it, and its pair falls back to "<default>".
    answer = IDOK;
    // Replaces the counting hook, which would give OK to both questions from here on but refers to
    // a local variable of this test.
    SetMessageBoxHook([this](const QString& text, const QString&, unsigned) {
        messages.push_back(text.toStdString());
        return answer;
    });
    Key(left, Find(left, {"Instruments", "General MIDI Drums"}), Qt::Key_Delete);
    EXPECT_EQ(FindInstrument("General MIDI Drums"), nullptr);
    // The port and channel must not keep pointing at the deleted instrument.
    EXPECT_EQ(GetAssignedInstrument(0, 9), GetDefaultInstrument());
    EXPECT_EQ(Find(left, {"Instruments", "General MIDI Drums"}), nullptr);
}
