// The Tempo dialog: taps on a clock the test sets, the time only for an insert, the hidden
// stretch box, and RunTempoDialog's OK as one undo step; its picture goes under
// build/test/test-output/editing.
#include "DialogTestKit.h"

#include "document/TunemillDoc.h"
#include "editing/UndoAction.h"
#include "editing/UndoHistory.h"
#include "editing/dialogs/TempoDlg.h"
#include "platform/registry/Registry.h"
#include "settings/RegKey.h"
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "ui/ActiveSong.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <memory>

namespace {

// At file scope so that the lambda given to SetClock can read it without a capture; tests move
// time by assigning it, in milliseconds.
uint32_t g_now = 0;

// Replaces the dialog's clock and the beep with test versions, so tap timing does not depend on
// real time and beeps can be counted.
class TempoDlgTest : public SongDialogTest {
protected:
    TempoDlgTest() : SongDialogTest(480) {}
    void SetUp() override
    {
        SongDialogTest::SetUp();
        SetBeepHook([this] { ++beeps; });
        CTempoDlg::SetClock([] { return g_now; });
    }
    void TearDown() override
    {
        // Both hooks go before the base teardown; the beep hook holds this fixture's address and
        // must not outlive it.
        CTempoDlg::SetClock(nullptr);
        SetBeepHook({});
        SongDialogTest::TearDown();
    }
    static QString Text(QWidget* dlg, int id) { return Item<QLineEdit>(dlg, id)->text(); }

    int beeps = 0;
};

} // namespace

TEST_F(TempoDlgTest, TapsSetTheTempoAndEveryTapBeeps)
{
    CTempoDlg dlg;
    dlg.show();
    EXPECT_FALSE(GetDlgItem(&dlg, CTempoDlg::kStretchAudioId)->isVisible());
    // Tempo is 60000 divided by the milliseconds since the previous tap. The first tap has no
    // interval and leaves 100.00. 500 ms gives 120; 499 ms gives about 120.24 and shows as a whole
    // 120.00. 1 ms is held to the upper limit of 250, and 70000 ms, under one beat per minute, to
    // the lower limit of 8.
    const std::pair<uint32_t, const char*> taps[] = {
        {10000, "100.00"}, {10500, "120.00"}, {10999, "120.00"}, {11000, "250.00"}, {81000, "8.00"},
    };
    for (auto [at, shown] : taps) {
        g_now = at;
        dlg.OnCommand(CTempoDlg::kTapId, BN_CLICKED, nullptr);
        EXPECT_EQ(Text(&dlg, CTempoDlg::kTempoId), shown) << at;
    }
    // The first tap beeps too, although it sets no tempo.
    EXPECT_EQ(beeps, 5);
}

TEST_F(TempoDlgTest, TimeOnlyForAnInsert)
{
    CTempoDlg dlg;
    dlg.show();
    QWidget* time = GetDlgItem(&dlg, CTempoDlg::kTimeId);
    EXPECT_FALSE(time->isEnabled());
    // setChecked does not emit clicked(), so the command follows by hand to let the dialog update
    // the time field.
    Item<QAbstractButton>(&dlg, CTempoDlg::kInsertId)->setChecked(true);
    dlg.OnCommand(CTempoDlg::kInsertId, BN_CLICKED, nullptr);
    EXPECT_TRUE(time->isEnabled());
    EXPECT_TRUE(dlg.grab().save(EditingOutputPath("tempo.png")));
    Item<QAbstractButton>(&dlg, CTempoDlg::kChangeId)->setChecked(true);
    dlg.OnCommand(CTempoDlg::kChangeId, BN_CLICKED, nullptr);
    EXPECT_FALSE(time->isEnabled());
}

TEST_F(TempoDlgTest, RunInsertsAtTheTimeAndChangeModifiesTheOneInForce)
{
    CSeq* song = doc->GetSong();
    song->SetNow(960);
    AnswerNextDialog<CTempoDlg>([](CTempoDlg& dlg) {
        EXPECT_EQ(dlg.m_type.GetValue(), CTempoDlg::typeInsert);
        Item<QLineEdit>(&dlg, CTempoDlg::kTempoId)->setText("133.50");
        // Selects the time without changing it, so the insert lands on the time the dialog
        // proposed, which is Now at 960.
        Item<QLineEdit>(&dlg, CTempoDlg::kTimeId)->selectAll();
    });
    ASSERT_TRUE(RunTempoDialog(song, true));
    CTempoMap* map = song->GetTempoMap();
    ASSERT_EQ(map->GetCount(), 2);
    EXPECT_EQ(map->GetEntry(1).tick, 960);
    // Tempos are stored in hundredths of a beat per minute: 133.50 becomes 13350.
    EXPECT_EQ(map->GetEntry(1).tempo, 13350);
    EXPECT_STREQ(doc->GetUndoHistory().GetAt(0)->GetName(), "Add Tempo");
    // 7 is the fallback argument, so reading 0 shows that OK stored the setting, even with its box
    // hidden.
    EXPECT_EQ(CRegKey().GetDword("InsertTempoAudioStretch", 7), 0u);

    // Change at a later Now: the change in force moves there with the new tempo.
    song->SetNow(1440);
    AnswerNextDialog<CTempoDlg>([](CTempoDlg& dlg) {
        EXPECT_EQ(Text(&dlg, CTempoDlg::kTempoId), "133.50");
        Item<QLineEdit>(&dlg, CTempoDlg::kTempoId)->setText("90.00");
    });
    ASSERT_TRUE(RunTempoDialog(song, false));
    // Still two entries: the change was moved from 960 to 1440, not copied.
    ASSERT_EQ(map->GetCount(), 2);
    EXPECT_EQ(map->GetEntry(1).tick, 1440);
    EXPECT_EQ(map->GetEntry(1).tempo, 9000);
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), 2);
    EXPECT_STREQ(doc->GetUndoHistory().GetAt(1)->GetName(), "Modify Tempo");
}
