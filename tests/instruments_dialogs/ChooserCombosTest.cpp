// The bank, method and patch combos filled from the instrument at a port and channel.
#include "InstrumentDialogsFixture.h"

#include "instruments/InstrumentMap.h"
#include "instruments/dialogs/BankCombo.h"
#include "instruments/dialogs/BankSelMethodCombo.h"
#include "instruments/dialogs/PatchCombo.h"

#include <QLineEdit>

namespace {

// Gives port 1, channel 2 an instrument with an any-bank list, two named banks and a bank method,
// which the combos below are filled from. The any-bank list "Anything" has no entries, so a patch
// shown from it appears as its bare number.
class ChooserCombosTest : public InstrumentDialogsTest {
protected:
    void SetUp() override
    {
        // Has to come first, because the instruments and lists made below go into the subsystem it
        // starts.
        InstrumentDialogsTest::SetUp();
        synth = MakeInstrument("Synth");
        custom = MakeList(nlPatch, "Custom");
        custom->SetItem(3, "Glass Pad");
        synth->SetPatchNames(-1, MakeList(nlPatch, "Anything"));
        synth->SetPatchNames(0, FindList(nlPatch, "General MIDI"));
        synth->SetPatchNames(1, custom);
        synth->SetBankSelMethod(CInstrument::Controller32);
        AssignInstrument(1, 2, synth);
    }
    CInstrument* synth = nullptr;
    CRealNameList* custom = nullptr;
};

QStringList Items(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}

} // namespace

TEST_F(ChooserCombosTest, BankComboListsNamedBanksWithoutTheAnyBank)
{
    CBankCombo combo;
    combo.Fill(1, 2);
    EXPECT_EQ(Items(combo), QStringList({"---", "0-General MIDI", "1-Custom"}));
    // The item data is the bank number, not the position: "---" takes index 0, so bank 1 sits at
    // index 2.
    EXPECT_EQ(combo.itemData(2).toInt(), 1);

    // A port/channel with "<default>" and no lists of its own offers only "---".
    CBankCombo empty;
    empty.Fill(0, 0);
    EXPECT_EQ(Items(empty), QStringList({"---"}));
}

TEST_F(ChooserCombosTest, BankComboSetAndGet)
{
    CBankCombo combo;
    combo.Fill(1, 2);
    combo.SetBank(1);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(combo.currentText(), "1-Custom");
    EXPECT_EQ(combo.GetBank(), 1);

    // A bank without an item: nothing selected, the number in the field, and kept as typed.
    combo.SetBank(5);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.lineEdit()->text(), "5");
    EXPECT_EQ(combo.GetBank(), 5);

    // -1 means no bank and selects the "---" item.
    combo.SetBank(-1);
    EXPECT_EQ(combo.currentText(), "---");
    EXPECT_EQ(combo.GetBank(), -1);

    // Only leading digits count, so "12abc" is 12, while a leading blank or letter gives -1.
    // Numbers above 16383 are held at 16383, even those too long for an int.
    struct Case { const char* typed; int bank; } cases[] = {
        {"20000-Big", 16383}, {"16383", 16383}, {"12abc", 12}, {"abc", -1}, {"", -1}, {" 7", -1},
        {"99999999999999999999", 16383},
    };
    for (const Case& c : cases) {
        combo.lineEdit()->setText(c.typed);
        EXPECT_EQ(combo.GetBank(), c.bank) << c.typed;
    }
}

TEST_F(ChooserCombosTest, MethodComboOrderAndInstrumentMark)
{
    CBankSelMethodCombo combo;
    // Set before Fill to show that filling keeps the choice. The instrument's own Controller32
    // does not replace it and is reported separately by GetInstrumentMethod.
    combo.SetMethod(CInstrument::Patch100);
    combo.Fill(1, 2);
    EXPECT_EQ(Items(combo), QStringList({"Normal", "Controller 0", "Controller 32", "Patch 100.."}));
    // The item data is the method's value, so the order of the items must match the values 0 to 3.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(combo.itemData(i).toInt(), i);
    EXPECT_EQ(combo.GetMethod(), CInstrument::Patch100);
    EXPECT_EQ(combo.GetInstrumentMethod(), CInstrument::Controller32);
    combo.setCurrentIndex(1);
    EXPECT_EQ(combo.GetMethod(), CInstrument::Controller0);
}

TEST_F(ChooserCombosTest, PatchComboShowsTheBanksNamesAndNumbersForTheRest)
{
    CPatchCombo combo;
    combo.SetPatch(3);
    combo.Fill(1, 2, 1);
    // All 128 patches are offered although the bank names just one; the others show their numbers.
    ASSERT_EQ(combo.count(), 128);
    EXPECT_EQ(combo.itemText(3), "Glass Pad");
    EXPECT_EQ(combo.itemText(4), "4");
    EXPECT_EQ(combo.currentIndex(), 3);
    combo.Fill(1, 2, 0);
    EXPECT_EQ(combo.itemText(0), "Acoustic Grand Piano");
    // Filling again for another bank changes the names but keeps the chosen patch.
    EXPECT_EQ(combo.GetPatch(), 3);
    // A bank without its own list takes the any-bank list.
    combo.Fill(1, 2, 9);
    // Bank 9 falls back to the empty "Anything" list, hence "0" and not a General MIDI name.
    EXPECT_EQ(combo.itemText(0), "0");
}
