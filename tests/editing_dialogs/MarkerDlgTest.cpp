// The Marker dialog: the time in the marker's own terms while it is open (and the user's display
// back after), the lock box re-showing the time, RunMarkerDialog writing only the record, and
// Insert > Marker with and without the transport running. Pictures go under
// build/test/test-output/auxviews.
#include "DialogTestKit.h"
#include "support/TestPaths.h"

#include "document/TunemillDoc.h"
#include "editing/UndoAction.h"
#include "editing/UndoHistory.h"
#include "editing/dialogs/MarkerDlg.h"
#include "platform/registry/Registry.h"
#include "props/DisplayOptions.h"
#include "song/Marker.h"
#include "song/MarkerList.h"
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "ui/ActiveSong.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <memory>

namespace {

// Marker tests share the global DisplayTimeMBT, which an open dialog switches to suit the marker
// it shows, so the fixture sets it to 1 before the test body and again after it.
class MarkerDlgTest : public SongDialogTest {
protected:
    // 120 ticks per quarter makes a 4/4 measure 480 ticks long; the tick numbers and the typed
    // times in these tests rest on that.
    MarkerDlgTest() : SongDialogTest(120) {}
    void SetUp() override
    {
        SongDialogTest::SetUp();
        DisplayTimeMBT = 1;
    }
    void TearDown() override
    {
        // Put back even when a test fails with its dialog half checked, so the next test does not
        // inherit the other display.
        DisplayTimeMBT = 1;
        SongDialogTest::TearDown();
    }
    static QString Text(QWidget* dlg, int id) { return Item<QLineEdit>(dlg, id)->text(); }
    // Qt's toggle() changes the box without emitting clicked(), so the command is sent by hand,
    // after the toggle, so that the handler reads the new state.
    static void ClickLock(CMarkerDlg& dlg)
    {
        Item<QAbstractButton>(&dlg, CMarkerDlg::kLockId)->toggle();
        dlg.OnCommand(CMarkerDlg::kLockId, BN_CLICKED, nullptr);
    }

};

} // namespace

TEST_F(MarkerDlgTest, TimeShowsInTheMarkersTermsAndTheDisplayComesBack)
{
    CSeq* song = doc->GetSong();
    const std::string smpte = song->GetTempoMap()->FormatSmpte(960);
    // A locked marker holds its time in frames, so tick 960 goes through the tempo map before it
    // is stored.
    CMarker locked(song->GetTempoMap()->TicksToFrames(960), true, "Chorus");
    {
        // The inner scope destroys the dialog before the last check, which looks at the display
        // after the dialog is gone.
        CMarkerDlg dlg(song, locked);
        dlg.show();
        EXPECT_EQ(DisplayTimeMBT, 0);
        EXPECT_EQ(Text(&dlg, CMarkerDlg::kNameId), "Chorus");
        EXPECT_TRUE(Item<QAbstractButton>(&dlg, CMarkerDlg::kLockId)->isChecked());
        EXPECT_EQ(Text(&dlg, CMarkerDlg::kTimeId).toStdString(), smpte);
        QDir().mkpath(QString::fromStdString(hd::test::BuildPath() + "/test-output/auxviews"));
        EXPECT_TRUE(dlg.grab().save(QString::fromStdString(hd::test::BuildPath() + "/test-output/auxviews/marker-dialog.png")));
        // Unlocking shows the same time as measure:beat:tick.
        ClickLock(dlg);
        EXPECT_EQ(DisplayTimeMBT, 1);
        // 960 ticks are two full measures of 480, so the time is the first beat of measure 3.
        EXPECT_EQ(Text(&dlg, CMarkerDlg::kTimeId), "3:01:000");
        ClickLock(dlg);
        EXPECT_EQ(Text(&dlg, CMarkerDlg::kTimeId).toStdString(), smpte);
    }
    EXPECT_EQ(DisplayTimeMBT, 1);
}

TEST_F(MarkerDlgTest, RunWritesTheRecordOnlyOnOk)
{
    CSeq* song = doc->GetSong();
    // Unlocked, so the time is in ticks: 480 is one whole measure, shown as 2:01:000.
    CMarker marker(480, false, "Verse");
    AnswerNextDialog<CMarkerDlg>([](CMarkerDlg& dlg) {
        EXPECT_EQ(Text(&dlg, CMarkerDlg::kTimeId), "2:01:000");
        Item<QLineEdit>(&dlg, CMarkerDlg::kNameId)->setText(QString(300, QChar('n')));
        // Typed while the marker is still unlocked, so the text is read as measure, beat and tick:
        // three measures of 480 give 1440. The lock click that follows must keep that moment while
        // the unit changes to frames.
        Item<QLineEdit>(&dlg, CMarkerDlg::kTimeId)->setText("4:1:0");
        ClickLock(dlg);
    });
    ASSERT_TRUE(RunMarkerDialog(song, marker));
    EXPECT_TRUE(marker.IsLocked());
    EXPECT_EQ(std::string(marker.GetName()), std::string(300, 'n'));
    // Locked: kept in frames, read back at the tick typed.
    EXPECT_EQ(marker.GetTime(), song->GetTempoMap()->TicksToFrames(1440));
    // The marker's own GetTime gives frames here, while the list's GetTime gives ticks for locked
    // and unlocked markers alike.
    EXPECT_EQ(song->GetMarkers()->GetTime(marker), 1440);
    // Running the dialog edits the record passed in; adding it to the song's list is a separate
    // job.
    EXPECT_EQ(song->GetMarkers()->GetCount(), 0);

    const CMarker before = marker;
    AnswerNextDialog<CMarkerDlg>([](CMarkerDlg& dlg) { Item<QLineEdit>(&dlg, CMarkerDlg::kNameId)->setText("Gone"); }, IDCANCEL);
    EXPECT_FALSE(RunMarkerDialog(song, marker));
    EXPECT_TRUE(marker == before);
    EXPECT_EQ(DisplayTimeMBT, 1);
}

TEST_F(MarkerDlgTest, InsertAtNowNamesItselfWhilePlayingAndAsksOtherwise)
{
    CSeq* song = doc->GetSong();
    CMarkerList* markers = song->GetMarkers();
    song->SetNow(240);
    // With true no dialog answer is queued, as the marker names itself. The second call uses the
    // same Now, which shows that two markers may share a time and still get different names.
    ASSERT_TRUE(InsertMarkerAtNow(song, true));
    ASSERT_TRUE(InsertMarkerAtNow(song, true));
    ASSERT_EQ(markers->GetCount(), 2);
    EXPECT_STREQ(markers->GetEntry(0).GetName(), "A1");
    EXPECT_STREQ(markers->GetEntry(1).GetName(), "A2");
    EXPECT_EQ(markers->GetTime(markers->GetEntry(0)), 240);

    // 720 is one measure of 480 plus two beats of 120, hence 2:03:000 in the dialog below.
    song->SetNow(720);
    AnswerNextDialog<CMarkerDlg>([](CMarkerDlg& dlg) { Item<QLineEdit>(&dlg, CMarkerDlg::kNameId)->setText("Bridge"); }, IDCANCEL);
    EXPECT_FALSE(InsertMarkerAtNow(song, false));
    EXPECT_EQ(markers->GetCount(), 2);
    AnswerNextDialog<CMarkerDlg>([](CMarkerDlg& dlg) {
        EXPECT_EQ(Text(&dlg, CMarkerDlg::kTimeId), "2:03:000");
        Item<QLineEdit>(&dlg, CMarkerDlg::kNameId)->setText("Bridge");
    });
    ASSERT_TRUE(InsertMarkerAtNow(song, false));
    ASSERT_EQ(markers->GetCount(), 3);
    EXPECT_STREQ(markers->GetEntry(2).GetName(), "Bridge");
    EXPECT_EQ(markers->GetTime(markers->GetEntry(2)), 720);
    // Two inserts while playing and one confirmed dialog make three steps; the cancelled dialog
    // left none.
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), 3);
    EXPECT_STREQ(doc->GetUndoHistory().GetAt(2)->GetName(), "Add Marker");
}
