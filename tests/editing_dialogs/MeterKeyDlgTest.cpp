// The Meter/Key Signature dialog: its lists, the change mode's fixed measure, the flags it reports,
// the ranges of its values, and Insert > Meter/Key Change as one undo step. Pictures go under
// build/test/test-output/auxviews.
#include "DialogTestKit.h"
#include "support/TestPaths.h"

#include "document/TunemillDoc.h"
#include "editing/UndoAction.h"
#include "editing/UndoHistory.h"
#include "editing/dialogs/MeterKeyDlg.h"
#include "platform/registry/Registry.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "ui/ActiveSong.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <memory>

namespace {

// The folder is made on every call because saving a picture does not create missing folders, and
// mkpath succeeds when the folder is already there.
QString AuxOutputPath(const QString& name)
{
    const QString dir = QString::fromStdString(hd::test::BuildPath()) + QStringLiteral("/test-output/auxviews");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

class MeterKeyDlgTest : public SongDialogTest {
protected:
    // With 120 ticks per quarter, a 4/4 measure is 480 ticks and a 3/4 measure 360, the two
    // lengths used for the start of the inserted change.
    MeterKeyDlgTest() : SongDialogTest(120) {}
    // Fills the fields without pressing OK. The beat value is a power of two that doubles as the
    // list index: 3 selects "8". Keys run from -7 to 7 and the list from 0 to 14, so key -3
    // selects index 4. A null measure leaves the dialog's own text in place.
    static void Set(CMeterKeyDlg& dlg, const char* measure, const char* beats, int power, int key)
    {
        if (measure)
            Item<QLineEdit>(&dlg, CMeterKeyDlg::kMeasureId)->setText(measure);
        Item<QLineEdit>(&dlg, CMeterKeyDlg::kBeatsId)->setText(beats);
        Item<QComboBox>(&dlg, CMeterKeyDlg::kBeatValueId)->setCurrentIndex(power);
        Item<QComboBox>(&dlg, CMeterKeyDlg::kKeyId)->setCurrentIndex(key + 7);
    }

};

} // namespace

TEST_F(MeterKeyDlgTest, ListsAndTheChangeModesFixedMeasure)
{
    MeterKeyEntry entry;
    entry.measure = 5;
    entry.beats = 6;
    // Stored as an exponent: 2 to the power 3 is 8, so this entry is 6/8.
    entry.beatValue = 3;
    entry.key = -3;
    // The second argument chooses insert (true) or change (false); it decides whether the measure
    // can be edited.
    CMeterKeyDlg insert(entry, true, nullptr, nullptr);
    insert.show();
    auto* values = Item<QComboBox>(&insert, CMeterKeyDlg::kBeatValueId);
    auto* keys = Item<QComboBox>(&insert, CMeterKeyDlg::kKeyId);
    // Six powers of two, from 1 at index 0 to 32 at index 5.
    ASSERT_EQ(values->count(), 6);
    EXPECT_EQ(values->itemText(0), "1");
    EXPECT_EQ(values->itemText(5), "32");
    EXPECT_EQ(values->currentText(), "8");
    ASSERT_EQ(keys->count(), 15);
    // Key -3 plus the offset of 7.
    EXPECT_EQ(keys->currentIndex(), 4);
    EXPECT_FALSE(keys->currentText().isEmpty());
    // The two ends of the list, keys -7 and 7, must not share a name.
    EXPECT_NE(keys->itemText(0), keys->itemText(14));
    EXPECT_EQ(Item<QLineEdit>(&insert, CMeterKeyDlg::kMeasureId)->text(), "5");
    EXPECT_TRUE(GetDlgItem(&insert, CMeterKeyDlg::kMeasureId)->isEnabled());
    EXPECT_TRUE(insert.grab().save(AuxOutputPath("meterkey-dialog.png")));

    CMeterKeyDlg change(entry, false, nullptr, nullptr);
    change.show();
    QApplication::processEvents();
    EXPECT_FALSE(GetDlgItem(&change, CMeterKeyDlg::kMeasureId)->isEnabled());
    EXPECT_FALSE(GetDlgItem(&change, CMeterKeyDlg::kMeasureLabelId)->isEnabled());
}

// Runs OK on a fresh dialog for each row, always starting from measure 5, 6/8, key -3, so the
// expected flags describe the difference from that entry.
TEST_F(MeterKeyDlgTest, FlagsSayWhatChangedAndRangesRefuse)
{
    struct Case {
        const char* measure;
        const char* beats;
        int power, key;
        bool ok;
        int meterChanged, keyChanged;
    } cases[] = {
        {"5", "6", 3, -3, true, 0, 0},   // nothing
        {"5", "6", 3, 2, true, 0, 1},    // the key alone
        {"5", "7", 3, -3, true, 1, 0},   // the beats alone
        {"5", "6", 4, -3, true, 1, 0},   // the beat value alone
        {"9", "6", 3, -3, true, 1, 1},   // another measure is both
        {"5", "99", 3, -3, true, 1, 0},  // the largest beats
        {"5", "100", 3, -3, false, 0, 0},
        {"5", "0", 3, -3, false, 0, 0},
        {"0", "6", 3, -3, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Rebuilt for each row because an accepted dialog writes its values into the entry, which
        // would shift the baseline of the next row.
        MeterKeyEntry entry;
        entry.measure = 5;
        entry.beats = 6;
        entry.beatValue = 3;
        entry.key = -3;
        // Starting at -1 exposes a flag that OK fails to write, since 0 and 1 are both valid
        // answers.
        int meter = -1, key = -1;
        CMeterKeyDlg dlg(entry, true, &meter, &key);
        dlg.show();
        Set(dlg, c.measure, c.beats, c.power, c.key);
        // The message list grows over the whole loop, so the count is taken just before OK and
        // compared afterwards.
        const size_t before = messages.size();
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        // Accepted means both that the result is IDOK and that the dialog has closed; a refused
        // value must miss at least one of the two.
        EXPECT_EQ(dlg.result() == IDOK && !dlg.isVisible(), c.ok) << c.measure << " " << c.beats;
        if (!c.ok) {
            EXPECT_GT(messages.size(), before) << c.beats;
            EXPECT_EQ(entry.beats, 6);
            // A refused row stops here: its zero flags in the table are placeholders and are not
            // compared.
            continue;
        }
        EXPECT_EQ(meter, c.meterChanged) << c.measure << " " << c.beats << " " << c.power << " " << c.key;
        EXPECT_EQ(key, c.keyChanged) << c.measure << " " << c.beats << " " << c.power << " " << c.key;
        EXPECT_EQ(entry.measure, atoi(c.measure));
        EXPECT_EQ(entry.beats, atoi(c.beats));
        EXPECT_EQ(entry.beatValue, c.power);
        EXPECT_EQ(entry.key, c.key);
    }
}

TEST_F(MeterKeyDlgTest, InsertChangeAddsOrReplacesAsOneStep)
{
    CSeq* song = doc->GetSong();
    CMeterKeyMap* map = song->GetMeterKeyMap();
    // Placed in the map directly, not through the dialog, so it adds no undo step; the step count
    // below starts from zero. The beat value is left at its default, a quarter.
    MeterKeyEntry three;
    three.measure = 3;
    three.beats = 3;
    three.key = 1;
    ASSERT_TRUE(map->InsertEntry(three));
    // Now falls in measure 5, after the change at measure 3, so that change is in force although
    // Now is not on it.
    song->SetNow(map->MBTToTicks(5, 2, 0));

    // The dialog opens on the change in force, its own measure kept.
    AnswerNextDialog<CMeterKeyDlg>([](CMeterKeyDlg& dlg) {
        EXPECT_EQ(Item<QLineEdit>(&dlg, CMeterKeyDlg::kMeasureId)->text(), "3");
        EXPECT_EQ(Item<QLineEdit>(&dlg, CMeterKeyDlg::kBeatsId)->text(), "3");
        Set(dlg, "12", "6", 3, -2);
    });
    ASSERT_TRUE(RunMeterKeyChangeDialog(song));
    // The map's initial entry, the change at measure 3 and the new one at measure 12.
    ASSERT_EQ(map->GetCount(), 3);
    // Entries are in measure order, so the new change comes last, at index 2.
    EXPECT_EQ(map->GetEntry(2).measure, 12);
    EXPECT_EQ(map->GetEntry(2).beats, 6);
    EXPECT_EQ(map->GetEntry(2).beatValue, 3);
    EXPECT_EQ(map->GetEntry(2).key, -2);
    // Measures 1-2 of 4/4 and 3-11 of 3/4 at 120 ticks per quarter.
    EXPECT_EQ(map->GetEntry(2).start, 2 * 480 + 9 * 360);
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), 1);
    EXPECT_STREQ(doc->GetUndoHistory().GetAt(0)->GetName(), "Change Meter/Key");

    // The same measure again replaces that change.
    AnswerNextDialog<CMeterKeyDlg>([](CMeterKeyDlg& dlg) { Set(dlg, "3", "5", 2, 0); });
    ASSERT_TRUE(RunMeterKeyChangeDialog(song));
    // The count stays at 3 because measure 3 already had a change; entry 1 now holds 5/4 in key 0.
    ASSERT_EQ(map->GetCount(), 3);
    EXPECT_EQ(map->GetEntry(1).beats, 5);
    EXPECT_EQ(map->GetEntry(1).key, 0);

    // Cancel changes nothing; undo takes the steps back one by one.
    AnswerNextDialog<CMeterKeyDlg>([](CMeterKeyDlg& dlg) { Set(dlg, "20", "2", 2, 0); }, IDCANCEL);
    EXPECT_FALSE(RunMeterKeyChangeDialog(song));
    EXPECT_EQ(map->GetCount(), 3);
    // Two confirmed dialogs, two steps; the cancelled one is not recorded.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 2);
    // Steps are undone newest first: this one brings back the 3/4 at measure 3, the next removes
    // the change at measure 12 and leaves the two entries the test began with.
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(map->GetEntry(1).beats, 3);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(map->GetCount(), 2);
}
