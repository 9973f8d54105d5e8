// "Patch Browser": the search over every list of an instrument, the chosen bank and patch, the
// track auditioned and restored, and the search history in the settings.
#include "InstrumentDialogsFixture.h"

#include "settings/RegKey.h"
#include "instruments/dialogs/PatchBrowserDlg.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

namespace {

// Texts come in row order, so comparing the result with a list checks the sorting as well as the
// content.
QStringList ListTexts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QListWidgetItem* ItemNamed(QListWidget* list, const QString& text)
{
    // The whole text has to match, so "Electric Piano" would not find "Electric Piano 2". Without
    // a match the result is null, and among duplicates the topmost row wins.
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

TEST_F(InstrumentDialogsTest, PatchBrowserFindsPianosInGeneralMidi)
{
    CInstrument* gm = FindInstrument("General MIDI");
    ASSERT_NE(gm, nullptr);
    CPatchBrowserDlg dlg(gm, nullptr, nullptr);
    dlg.EnsureInitialized();
    EXPECT_EQ(dlg.ResultList()->count(), 128);
    EXPECT_FALSE(GetDlgItem(&dlg, IDOK)->isEnabled());

    dlg.SearchCombo()->setEditText("pia");
    // The typed text matches anywhere in a name and in any case. Rows are ordered by name, not by
    // patch: Honky-tonk Piano is patch 3 counted from 0, yet follows Electric Piano 2, which is
    // patch 5.
    EXPECT_EQ(ListTexts(dlg.ResultList()),
              QStringList({"Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Electric Piano 1",
                           "Electric Piano 2", "Honky-tonk Piano"}));
    Snapshot(&dlg, "patch-browser.png");

    QListWidgetItem* item = ItemNamed(dlg.ResultList(), "Electric Piano 2");
    ASSERT_NE(item, nullptr);
    item->setSelected(true);
    EXPECT_TRUE(GetDlgItem(&dlg, IDOK)->isEnabled());
    EXPECT_EQ(dlg.GetPatch(), 5);
    // A choice from this instrument reports bank -1 rather than 0; the audition test below finds
    // the same -1 on its track.
    EXPECT_EQ(dlg.GetBank(), -1);
    // Typing again empties the choice and disables OK.
    dlg.SearchCombo()->setEditText("PIANO 2");
    EXPECT_EQ(ListTexts(dlg.ResultList()), QStringList({"Electric Piano 2"}));
    EXPECT_FALSE(GetDlgItem(&dlg, IDOK)->isEnabled());
}

// Three patch lists share one instrument. Pads hangs on two banks but may give each name only one
// row, Empty adds no rows, and a row has to lead back to the bank and patch it came from.
TEST_F(InstrumentDialogsTest, PatchBrowserListsEachListOnceWithItsLowestBankAndOnlyItsOwnNames)
{
    CInstrument* synth = MakeInstrument("Synth");
    CRealNameList* pads = MakeList(nlPatch, "Pads");
    pads->SetItem(7, "Glass Pad");
    pads->SetItem(9, "Space Pad");
    CRealNameList* based = MakeList(nlPatch, "More Pads");
    // A list based on Pads could also answer for Glass Pad and Space Pad. Were those inherited
    // names listed too, they would appear a second time under bank 6.
    based->SetBasedOn(pads);
    based->SetItem(2, "Dust Pad");
    // Bank 4 is set before bank 3, so the 3 expected for Space Pad cannot come from taking
    // whichever bank was set first.
    synth->SetPatchNames(4, pads);
    synth->SetPatchNames(3, pads);
    synth->SetPatchNames(6, based);
    synth->SetPatchNames(8, MakeList(nlPatch, "Empty"));

    CPatchBrowserDlg dlg(synth, nullptr, nullptr);
    dlg.EnsureInitialized();
    EXPECT_EQ(ListTexts(dlg.ResultList()), QStringList({"Dust Pad", "Glass Pad", "Space Pad"}));
    ItemNamed(dlg.ResultList(), "Space Pad")->setSelected(true);
    EXPECT_EQ(dlg.GetBank(), 3);
    EXPECT_EQ(dlg.GetPatch(), 9);
    ItemNamed(dlg.ResultList(), "Dust Pad")->setSelected(true);
    EXPECT_EQ(dlg.GetBank(), 6);
    EXPECT_EQ(dlg.GetPatch(), 2);
}

TEST_F(InstrumentDialogsTest, PatchBrowserAuditionsOnTheTrackAndCancelRestoresIt)
{
    CSeq* song = CSeq::Create();
    CTrack* track = CTrack::Create(song, 1);
    // Bank 12 and patch 40 are what Cancel has to bring back. Violin is patch 40 as well, so after
    // that first choice only the bank would show a change.
    track->SetBank(12);
    track->SetPatch(40);
    {
        CPatchBrowserDlg dlg(FindInstrument("General MIDI"), track, nullptr);
        dlg.EnsureInitialized();
        // Three choices in a row make sure Cancel returns to the values from before the dialog,
        // not to the previous audition, which would be Cello's 42.
        for (const char* name : {"Violin", "Cello", "Trumpet"}) {
            QListWidgetItem* item = ItemNamed(dlg.ResultList(), name);
            ASSERT_NE(item, nullptr) << name;
            item->setSelected(true);
        }
        EXPECT_EQ(track->GetPatch(), 56);
        EXPECT_EQ(track->GetBank(), -1);
        Click(&dlg, IDCANCEL);
    }
    // These checks come after the dialog's block has ended, so its destructor must not disturb the
    // restored values either.
    EXPECT_EQ(track->GetBank(), 12);
    EXPECT_EQ(track->GetPatch(), 40);

    // OK keeps the last choice.
    {
        CPatchBrowserDlg dlg(FindInstrument("General MIDI"), track, nullptr);
        dlg.EnsureInitialized();
        ItemNamed(dlg.ResultList(), "Cello")->setSelected(true);
        Click(&dlg, IDOK);
        EXPECT_EQ(dlg.result(), IDOK);
    }
    EXPECT_EQ(track->GetPatch(), 42);
    // The song goes last, since both dialogs were given its track and are gone by now.
    CSeq::Destroy(song);
}

TEST_F(InstrumentDialogsTest, PatchBrowserKeepsTheTenMostRecentSearches)
{
    CInstrument* gm = FindInstrument("General MIDI");
    // Every search opens a dialog of its own and ends with OK, so the history has to pass from one
    // dialog to the next through the settings. The text must match at least one patch, as OK needs
    // a selected row.
    auto search = [gm](const QString& text) {
        CPatchBrowserDlg dlg(gm, nullptr, nullptr);
        dlg.EnsureInitialized();
        dlg.SearchCombo()->setEditText(text);
        ASSERT_GT(dlg.ResultList()->count(), 0) << text.toStdString();
        dlg.ResultList()->item(0)->setSelected(true);
        Click(&dlg, IDOK);
    };
    const char* texts[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "l", "m"};
    for (const char* text : texts)
        search(text);
    // Eleven searches went in and ten are kept, newest first, so "a" has dropped out.
    EXPECT_EQ(CPatchBrowserDlg::LoadHistory(), QStringList({"m", "l", "i", "h", "g", "f", "e", "d", "c", "b"}));
    // An earlier search again, in another case and with a blank, moves to the top once, trimmed.
    search("E ");
    // "E " replaces "e" instead of adding an entry, so the count stays at ten and "b" survives;
    // counted as new, it would have pushed "b" out.
    EXPECT_EQ(CPatchBrowserDlg::LoadHistory(), QStringList({"E", "m", "l", "i", "h", "g", "f", "d", "c", "b"}));
    CRegKey key("Patch Browser");
    // The value names carry a three-digit position from 000 for the newest to 009 for the oldest.
    EXPECT_EQ(key.GetStringEx("MRU000"), "E");
    EXPECT_EQ(key.GetStringEx("MRU009"), "b");

    // The next opening offers them in its drop-down; choosing one searches with it.
    CPatchBrowserDlg dlg(gm, nullptr, nullptr);
    dlg.EnsureInitialized();
    ASSERT_EQ(dlg.SearchCombo()->count(), 10);
    EXPECT_EQ(dlg.SearchCombo()->currentText(), "");
    dlg.SearchCombo()->setCurrentIndex(1);
    // The test delivers the selection notice itself. Index 1 is "m", behind "E" at 0, and the rows
    // must then be filtered by it just as if it had been typed.
    dlg.OnCommand(CPatchBrowserDlg::kSearchId, CBN_SELCHANGE, dlg.SearchCombo());
    EXPECT_EQ(dlg.SearchCombo()->currentText(), "m");
    for (int i = 0; i < dlg.ResultList()->count(); ++i)
        EXPECT_TRUE(dlg.ResultList()->item(i)->text().contains("M", Qt::CaseInsensitive));
}
