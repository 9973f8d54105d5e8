// "Bank/Patch Change": filled for its port and channel, the patches following the bank, and the
// browser's choice taken over.
#include "InstrumentDialogsFixture.h"

#include "instruments/InstrumentMap.h"
#include "instruments/dialogs/BankPatchDlg.h"
#include "instruments/dialogs/PatchBrowserDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

// Runs the dialog once from start values to OK. Port, channel, method, bank and patch are set
// before EnsureInitialized, which fills the controls from them; later bank changes refill the
// patches, and the browser's choice replaces both bank and patch.
TEST_F(InstrumentDialogsTest, BankPatchDlgFillsFollowsTheBankAndTakesTheBrowsersChoice)
{
    CInstrument* synth = MakeInstrument("Synth");
    CRealNameList* custom = MakeList(nlPatch, "Custom");
    custom->SetItem(0, "Warm Pad");
    custom->SetItem(5, "Cold Pad");
    synth->SetPatchNames(0, FindList(nlPatch, "General MIDI"));
    synth->SetPatchNames(2, custom);
    AssignInstrument(1, 9, synth);

    CBankPatchDlg dlg(nullptr, CBankPatchDlg::FocusPatch);
    dlg.m_port = 1;
    dlg.m_channel = 9;
    dlg.m_pMethod->SetMethod(CInstrument::Controller0);
    dlg.m_pBank->SetBank(0);
    dlg.m_pPatch->SetPatch(4);
    dlg.EnsureInitialized();
    // Port and channel are stored from zero and shown from one, so 1 and 9 appear as "2" and "10".
    EXPECT_EQ(static_cast<QLabel*>(GetDlgItem(&dlg, CBankPatchDlg::kPortId))->text(), "2");
    EXPECT_EQ(static_cast<QLabel*>(GetDlgItem(&dlg, CBankPatchDlg::kChannelId))->text(), "10");
    // The three items are "---" and the two banks given names above, so index 2 below is bank 2
    // only because bank 1 has no list.
    EXPECT_EQ(dlg.m_pBank->count(), 3);
    EXPECT_EQ(dlg.m_pBank->currentText(), "0-General MIDI");
    EXPECT_EQ(dlg.m_pMethod->currentText(), "Controller 0");
    EXPECT_EQ(dlg.m_pPatch->currentText(), "Electric Piano 1");
    Snapshot(&dlg, "bank-patch-change.png");

    dlg.m_pBank->setCurrentIndex(2);
    EXPECT_EQ(dlg.m_pPatch->itemText(0), "Warm Pad");
    // Typing a number without choosing an item must refill the patches too.
    dlg.m_pBank->lineEdit()->setText("0");
    EXPECT_EQ(dlg.m_pPatch->itemText(0), "Acoustic Grand Piano");

    // "..." opens the browser; choosing "Cold Pad" there sets bank 2 and patch 5 here.
    AnswerNextModal([](QWidget* modal) {
        auto* browser = dynamic_cast<CPatchBrowserDlg*>(modal);
        ASSERT_NE(browser, nullptr);
        browser->SearchCombo()->setEditText("cold");
        // Must hold before item(0) is used; the lower-case search finds "Cold Pad" and leaves
        // "Warm Pad" out.
        ASSERT_EQ(browser->ResultList()->count(), 1);
        browser->ResultList()->item(0)->setSelected(true);
        Click(browser, IDOK);
    });
    // The browser runs inside this click, so its answer has to be registered beforehand.
    Click(&dlg, CBankPatchDlg::kBrowseId);
    EXPECT_EQ(dlg.m_pBank->GetBank(), 2);
    EXPECT_EQ(dlg.m_pPatch->GetPatch(), 5);
    EXPECT_EQ(dlg.m_pPatch->currentText(), "Cold Pad");
    Click(&dlg, IDOK);
    EXPECT_EQ(dlg.result(), IDOK);
    // The browser changes bank and patch only; the method chosen at the start survives.
    EXPECT_EQ(dlg.m_pMethod->GetMethod(), CInstrument::Controller0);
}
