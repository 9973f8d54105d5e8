// The track dialogs on a real song document: Track Properties (live changes, Cancel puts them
// back, the bank box, the source it reads back), Track Sources (shared channel boxes, creating
// tracks for the inputs given, applying only what changed), Track Port, Track View Options and
// Clone; each one photographed.
#include "TrackViewFixture.h"

#include "instruments/Instrument.h"
#include "instruments/InstrumentMap.h"
#include "instruments/RealNameList.h"
#include "editing/Hints.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "props/PropBool.h"
#include "props/PropInt.h"
#include "editing/dialogs/CloneDlg.h"
#include "views/track/TrackColumn.h"
#include "views/track/TrackPortDlg.h"
#include "views/track/TrackPropsDlg.h"
#include "views/track/TrackSourcesPropPage.h"
#include "views/track/TrackView.h"
#include "views/track/TrackViewOptionsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Gives each test an open frame, its document and the song in it. The dialogs are built on the
// stack and never run modally: EnsureInitialized makes their controls, the test works those
// directly, and a click on the OK or Cancel button ends the dialog.
class TrackDialogsTest : public TrackViewFixture {
protected:
    void SetUp() override
    {
        TrackViewFixture::SetUp();
        // A fatal failure here keeps googletest from running the test body, so the tests use doc
        // and song without checking them again.
        ASSERT_NE(OpenFrame(std::string()), nullptr);
        song = doc->GetSong();
    }
    CTrack* Track(int n)
    {
        // An existing track is reused, so a test may ask for the same row repeatedly without
        // making a second track.
        CTrack* t = song->GetTrack(n);
        return t ? t : CTrack::Create(song, n);
    }
    // Fills the dialog as the grid does.
    static void Fill(CTrackPropsDlg& dlg, CTrack* t)
    {
        // The public members are the dialog's input, so they are filled before EnsureInitialized
        // builds the lists and picks their selections.
        dlg.m_port = t->GetPort();
        dlg.m_channel = t->GetChannel();
        dlg.m_bank = t->GetBank();
        dlg.m_patch = t->GetPatch();
        dlg.m_audioInput = t->GetAudioInput();
        dlg.m_midiChannels = t->GetMidiInputChannels();
        dlg.m_bankMethod = t->GetBankMethod();
    }
    static QPushButton* Button(QWidget* dlg, int id)
    {
        // Searches nested children too and compares control ids, so the result doesn't depend on
        // button captions. It is null when no button has the id.
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (GetDlgCtrlID(b) == id)
                return b;
        return nullptr;
    }

    CSeq* song = nullptr;
};

} // namespace

TEST_F(TrackDialogsTest, TrackPropertiesKeepsAVanishedPortAndSeveralChannelsAndCancelPutsEverythingBack)
{
    CTrack* t = Track(3);
    t->SetName("Bass");
    t->SetPort(5);  // no such output here
    t->SetChannel(1);
    t->SetPatch(10);
    // Bit n of the mask is channel n + 1, so bits 1 and 4 (0x12) are channels 2 and 5.
    t->SetMidiInputChannels((1u << 1) | (1u << 4), 0xFFFFFFFFu);  // channels 2 and 5
    doc->SetCurrentTrack(3);
    {
        CTrackPropsDlg dlg(doc, t, nullptr, ColPort, nullptr);
        Fill(dlg, t);
        dlg.EnsureInitialized();
        QComboBox* ports = dlg.PortList();
        ASSERT_GT(ports->count(), 0);
        EXPECT_EQ(ports->currentIndex(), ports->count() - 1) << "the vanished output is listed last, selected";
        EXPECT_EQ(ports->currentData().toInt(), 5);
        EXPECT_EQ(dlg.SourceList()->currentIndex(), -1) << "several channels select no source";
        Grab(&dlg, "track-properties.png");
        // The source list shows no selection at this point. OK must take that as "not touched" and
        // keep the mask, not as "no source".
        Button(&dlg, IDOK)->click();
        EXPECT_EQ(dlg.m_midiChannels, (1u << 1) | (1u << 4)) << "OK without touching the source keeps both";
        EXPECT_EQ(dlg.m_port, 5);
    }
    {
        CTrackPropsDlg dlg(doc, t, nullptr, ColBank, nullptr);
        Fill(dlg, t);
        dlg.EnsureInitialized();
        // Changes reach the track at once.
        dlg.ChannelList()->setCurrentIndex(8);
        // setCurrentIndex alone doesn't emit activated, which Qt keeps for a choice made by the
        // user. The test emits it by hand so that the dialog's live update runs.
        emit dlg.ChannelList()->activated(8);
        // The lists have one entry ahead of the numbers, so entry n means n - 1: entry 8 is
        // channel 7 here, and entry 21 below is patch 20.
        EXPECT_EQ(t->GetChannel(), 7);
        dlg.PatchList()->setCurrentIndex(21);
        emit dlg.PatchList()->activated(21);
        EXPECT_EQ(t->GetPatch(), 20);
        QLineEdit* bank = dlg.BankBox()->lineEdit();
        ASSERT_NE(bank, nullptr);
        bank->clear();
        // The bank follows the typing itself; no Enter and no change of focus is needed before the
        // track reads 12.
        QTest::keyClicks(bank, "12");
        EXPECT_EQ(t->GetBank(), 12);
        bank->clear();
        QTest::keyClicks(bank, "x");
        // Text without a leading number sets the bank to -1, and that value isn't written back
        // into the box, where it would disturb the typing.
        EXPECT_EQ(t->GetBank(), -1);
        EXPECT_EQ(bank->text(), "x") << "the typed text stays";
        Button(&dlg, IDCANCEL)->click();
    }
    // Channel, patch and bank went to 7, 20 and -1 (by way of 12) while the dialog was open.
    // Cancel has to bring back the values from before it opened, not merely stop further changes.
    EXPECT_EQ(t->GetPort(), 5);
    EXPECT_EQ(t->GetChannel(), 1);
    EXPECT_EQ(t->GetPatch(), 10);
    EXPECT_EQ(t->GetBank(), -1);
}

// The instrument's bank lists are keyed by bank and an any-patch half: the box lists the banks
// by number and name, and a chosen one reaches the track as its number.
TEST_F(TrackDialogsTest, TheBankBoxListsTheInstrumentsBanksByNumber)
{
    CTrack* t = Track(2);
    t->SetPort(0);
    t->SetChannel(0);
    // Port 0 and channel 0 match the track set up above; the dialog looks for bank names in the
    // instrument assigned to that pair.
    CInstrument* instrument = GetAssignedInstrument(0, 0);
    ASSERT_NE(instrument, nullptr);
    CRealNameList strings(128, "Strings");
    // The key combines both halves as MSB * 128 + LSB: 2 * 128 + 5 = 261.
    instrument->SetPatchNames(261, &strings);  // MSB 2, LSB 5
    {
        CTrackPropsDlg dlg(doc, t, nullptr, ColBank, nullptr);
        Fill(dlg, t);
        dlg.EnsureInitialized();
        QComboBox* banks = dlg.BankBox();
        const int at = banks->findText(QStringLiteral("261-Strings"));
        ASSERT_GE(at, 0) << "the bank is listed by its number";
        EXPECT_EQ(banks->itemData(at).toInt(), 261);
        // Entry 0 is left out because it need not hold a bank number. The others must fit two
        // 7-bit halves, 0 to 16383; a key for the any-patch half shown as it stands would fall
        // outside.
        for (int i = 1; i < banks->count(); ++i)
            EXPECT_TRUE(banks->itemData(i).toInt() >= 0 && banks->itemData(i).toInt() < 16384)
                << banks->itemText(i).toStdString();
        banks->setCurrentIndex(at);
        emit banks->activated(at);
        EXPECT_EQ(t->GetBank(), 261);
        Button(&dlg, IDCANCEL)->click();
    }
    // The test didn't create this instrument, so the names are taken out again while the local
    // list still exists.
    instrument->SetPatchNames(261, nullptr);
}

TEST_F(TrackDialogsTest, FocusFollowsTheColumnAndBanksParseTheirLeadingNumber)
{
    // Each column kind maps to the control that gets the focus. ColName shares the port's id 1425,
    // so opening from the name cell lands on the port list.
    const struct {
        int kind, id;
    } focus[] = {
        {ColSource, 1045}, {ColKeyPlus, 1151}, {ColVelPlus, 1146}, {ColChannel, 1197}, {ColBank, 1432},
        {ColPatch, 1128},  {ColVolume, 1042},  {ColPan, 1041},     {ColPort, 1425},    {ColName, 1425},
    };
    for (auto f : focus)
        EXPECT_EQ(CTrackPropsDlg::FocusIdOf(f.kind), f.id) << f.kind;
    // Only digits at the very start count: "12-General" gives 12, while "x12" and "-none-" give
    // -1. A number too large is held to 16383, the highest 14-bit bank, so "99999" doesn't wrap
    // into some other bank.
    const struct {
        const char* text;
        int bank;
    } banks[] = {{"12", 12}, {"12-General", 12}, {"x12", -1}, {"", -1}, {"-none-", -1}, {"99999", 16383}};
    for (auto b : banks)
        EXPECT_EQ(CTrackPropsDlg::ParseBank(b.text), b.bank) << b.text;
}

TEST_F(TrackDialogsTest, TrackSourcesSharesChannelBoxesAcrossRowsAndAppliesOnlyWhatChanged)
{
    // The masks are 4 and 12: bit 2 is set in both rows and bit 3 only in row 1. That makes box 2
    // checked and box 3 partially checked once both rows are selected.
    Track(0)->SetMidiInputChannels(1u << 2, 0xFFFFFFFFu);                 // channel 3
    Track(1)->SetMidiInputChannels((1u << 2) | (1u << 3), 0xFFFFFFFFu);   // channels 3 and 4
    CTrackSourcesPropPage page(doc, 0, nullptr);
    page.EnsureInitialized();
    // Row 0 is selected already because the page was opened on it; this adds row 1 to the
    // selection.
    page.TrackList()->topLevelItem(1)->setSelected(true);
    ASSERT_EQ(page.SelectedRows, (std::set<int>{0, 1}));
    EXPECT_TRUE(page.Radio(CTrackSourcesPropPage::kChannelsId)->isChecked());
    EXPECT_EQ(page.ChannelBox(2)->checkState(), Qt::Checked);
    EXPECT_EQ(page.ChannelBox(3)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(page.TrackList()->topLevelItem(1)->text(1), "MIDI Ch. 3, 4");
    Grab(&page, "track-sources.png");
    // A click on a partially checked box clears the channel in all selected rows instead of
    // setting it: row 1 goes from 12 to 4 and row 0 stays at 4.
    page.ChannelBox(3)->click();
    // The page works on its own copy per row; the song sees the new masks only through Apply.
    EXPECT_EQ(page.MidiChannels[0], 1u << 2);
    EXPECT_EQ(page.MidiChannels[1], 1u << 2);
    EXPECT_EQ(page.ChannelBox(3)->checkState(), Qt::Unchecked);
    ASSERT_TRUE(page.Apply());
    EXPECT_EQ(song->GetTrack(1)->GetMidiInputChannels(), 1u << 2);

    // Nothing changed: OK writes nothing, says nothing and leaves the song unmodified.
    doc->SetModifiedFlag(false);
    const int tracks = song->GetTracks().GetCount();
    CTrackSourcesPropPage untouched(doc, 5, nullptr);
    untouched.EnsureInitialized();
    ASSERT_TRUE(untouched.Apply());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(song->GetTracks().GetCount(), tracks);
}

TEST_F(TrackDialogsTest, TrackSourcesMakesTracksForNewInputsAndKeepsAnArmedTrackArmedAcrossKinds)
{
    OfferAudioInputs(2);
    // Both rows have to be empty at the start, or the test wouldn't show that Apply creates the
    // tracks.
    ASSERT_EQ(song->GetTrack(20), nullptr);
    ASSERT_EQ(song->GetTrack(21), nullptr);
    CTrackSourcesPropPage page(doc, 20, nullptr);
    page.EnsureInitialized();
    // Without a choice in the input list the radio button gives the row the first input, number 0.
    page.Radio(CTrackSourcesPropPage::kAudioId)->click();
    EXPECT_EQ(page.AudioInputs[20], 0);
    page.TrackList()->clearSelection();
    page.TrackList()->topLevelItem(21)->setSelected(true);
    // The list is set before the radio is clicked: the index alone raises no user signal, and the
    // click then takes over the input chosen in the list.
    page.InputList()->setCurrentIndex(1);
    page.Radio(CTrackSourcesPropPage::kAudioId)->click();
    EXPECT_EQ(page.AudioInputs[21], 1);
    ASSERT_TRUE(page.Apply());
    // Tracks made for inputs 0 and 1 get the pans 0 and 127, the two ends of the range, and not
    // the same default.
    for (auto [n, input, pan] : {std::tuple{20, 0, 0}, {21, 1, 127}}) {
        CTrack* t = song->GetTrack(n);
        ASSERT_NE(t, nullptr) << n;
        EXPECT_EQ(t->GetAudioInput(), input);
        EXPECT_EQ(t->GetPort(), -1) << "the first audio output";
        EXPECT_EQ(t->GetPan(), pan);
    }

    // An armed track moved from an audio input to a MIDI channel is never without a source on the
    // way, so it stays armed.
    CTrack* armed = song->GetTrack(20);
    armed->SetRecordArmed(true);
    ASSERT_TRUE(armed->IsRecordArmed());
    CTrackSourcesPropPage change(doc, 20, nullptr);
    change.EnsureInitialized();
    // For a moment the row has neither an input nor a channel, but only in the page's own copy.
    // The track still has its audio input until Apply.
    change.Radio(CTrackSourcesPropPage::kChannelsId)->click();
    // No channel yet: "MIDI Channels" stays chosen with its boxes open.
    EXPECT_TRUE(change.Radio(CTrackSourcesPropPage::kChannelsId)->isChecked());
    ASSERT_TRUE(change.ChannelBox(4)->isEnabled());
    // Box 4 stands for bit 4, channel 5. Apply then has to give the track this channel before it
    // takes the audio input away, or the track would be disarmed in between.
    change.ChannelBox(4)->click();
    ASSERT_TRUE(change.Apply());
    EXPECT_EQ(armed->GetAudioInput(), -1);
    EXPECT_EQ(armed->GetMidiInputChannels(), 1u << 4);
    EXPECT_TRUE(armed->IsRecordArmed());
}

TEST_F(TrackDialogsTest, PortOptionsAndCloneDialogsReturnTheirChoicesOnlyOnOk)
{
    // Without any output nothing is chosen, and OK keeps the port rather than making one up.
    int port = 3;
    {
        // The dialog gets the address of port and may write through it on OK. With no output there
        // is no selection to write, so the 3 must survive.
        CTrackPortDlg dlg(IPlayTransport::None(), &port);
        dlg.EnsureInitialized();
        Grab(&dlg, "track-port.png");
        EXPECT_EQ(dlg.PortList()->currentIndex(), -1);
        Button(&dlg, IDOK)->click();
    }
    EXPECT_EQ(port, 3);

    CTrackViewOptionsDlg options;
    options.m_clipNames.m_value = 1;
    options.m_midiView = 4;
    options.EnsureInitialized();
    EXPECT_EQ(options.MidiViewList()->currentText(), "Piano Roll");
    EXPECT_EQ(options.AudioViewList()->currentIndex(), -1) << "-1 shows no selection";
    EXPECT_EQ(options.AudioViewList()->count(), 8);
    Grab(&options, "track-view-options.png");
    // Moves the list away from the member's value of 4, so that Cancel has something to throw
    // away.
    options.MidiViewList()->setCurrentIndex(5);
    Button(&options, IDCANCEL)->click();
    EXPECT_EQ(options.m_midiView, 4) << "Cancel leaves the caller's values";
    EXPECT_EQ(options.m_clipNames.m_value, 1);

    // A fresh dialog whose audio list is never touched: OK must carry over the chosen 7 and still
    // leave the unselected list at -1, not turn it into entry 0.
    CTrackViewOptionsDlg ok;
    ok.EnsureInitialized();
    ok.MidiViewList()->setCurrentIndex(7);
    Button(&ok, IDOK)->click();
    EXPECT_EQ(ok.m_midiView, 7);
    EXPECT_EQ(ok.m_audioView, -1) << "no choice stays -1";

    CPropBool events(1), properties(0);
    CPropInt destination(3, 1, 256);
    // Both dialogs below work on these same properties through the array, so its order (events,
    // properties, destination) is part of the call and the three objects have to outlive the
    // dialogs.
    CProperty* const props[3] = {&events, &properties, &destination};
    {
        CCloneDlg clone(props);
        clone.EnsureInitialized();
        Grab(&clone, "clone.png");
        // Takes the first line edit in the dialog, which has to be the destination box; another
        // one placed ahead of it would receive the 9 instead.
        auto* to = clone.findChild<QLineEdit*>();
        ASSERT_NE(to, nullptr);
        to->setText("9");
        Button(&clone, IDCANCEL)->click();
    }
    EXPECT_EQ(destination.m_value, 3);
    {
        // Cancel left the destination at 3, so the 9 found after this dialog can only come from
        // its OK.
        CCloneDlg clone(props);
        clone.EnsureInitialized();
        clone.findChild<QLineEdit*>()->setText("9");
        Button(&clone, IDOK)->click();
    }
    EXPECT_EQ(destination.m_value, 9);
    EXPECT_EQ(properties.m_value, 0);
}
