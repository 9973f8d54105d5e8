// The dialogs of the transforms and of Sort Tracks: their controls, what OK stores, and a picture
// of each under build/test/test-output/editing.
#include "editing/InsertBankPatch.h"
#include "editing/dialogs/EditCommandDialogs.h"
#include "editing/dialogs/EditSlideDlg.h"
#include "editing/dialogs/LengthDlg.h"
#include "editing/dialogs/ScaleVelocityDlg.h"
#include "editing/dialogs/SortTracksDlg.h"
#include "editing/dialogs/TransposeDlg.h"
#include "instruments/dialogs/BankPatchDlg.h"
#include "instruments/dialogs/PatchCombo.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Window.h"
#include "support/ModalAnswer.h"
#include "support/TestPaths.h"

#include "song/Event.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>

namespace {

// Creates the folder as needed, since saving a picture would fail without it.
QString OutputPath(const QString& name)
{
    const QString dir = QString::fromStdString(hd::test::BuildPath()) + QStringLiteral("/test-output/editing");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// Returns null when the control with that id is not a line edit; the tests use the result
// directly, so an id must match its control type.
QLineEdit* Edit(QWidget* dlg, int id)
{
    return dynamic_cast<QLineEdit*>(GetDlgItem(dlg, id));
}

QAbstractButton* Button(QWidget* dlg, int id)
{
    return dynamic_cast<QAbstractButton*>(GetDlgItem(dlg, id));
}

// Stands on its own without a song or document: dialogs run against hooks that answer message
// boxes with OK and silence the beep, so a refused value cannot block the run.
class TransformDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before any dialog is built, because Qt widgets need an application object.
        CUiApp::Ensure();
        // A refused value is reported in a message box; it is answered here and counted.
        SetMessageBoxHook([this](const QString&, const QString&, unsigned) {
            ++messages;
            return IDOK;
        });
        SetBeepHook([] {});
    }
    void TearDown() override
    {
        // The message hook captures this fixture, so it is removed before the fixture is
        // destroyed.
        SetMessageBoxHook({});
        SetBeepHook({});
    }
    int messages = 0;
};

} // namespace

TEST_F(TransformDialogsTest, LengthStoresPercentAndFlagsAndHidesStretch)
{
    CLengthDlg dlg;
    dlg.show();
    EXPECT_FALSE(GetDlgItem(&dlg, CLengthDlg::kStretchAudioId)->isVisible());
    EXPECT_EQ(Edit(&dlg, CLengthDlg::kPercentId)->text(), "100");
    EXPECT_TRUE(dlg.grab().save(OutputPath("length.png")));
    Edit(&dlg, CLengthDlg::kPercentId)->setText("50");
    // Clearing one box and leaving the other checks that the two flags are stored separately:
    // start times 0, durations 1.
    Button(&dlg, CLengthDlg::kStartTimesId)->setChecked(false);
    dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    EXPECT_EQ(dlg.m_percent.m_value, 50);
    EXPECT_EQ(dlg.m_startTimes.m_value, 0);
    EXPECT_EQ(dlg.m_durations.m_value, 1);
}

TEST_F(TransformDialogsTest, LengthRefusesAPercentBelowOne)
{
    CLengthDlg dlg;
    dlg.show();
    Edit(&dlg, CLengthDlg::kPercentId)->setText("0");
    dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    // The refused 0 never reaches the member, which keeps its initial 100, and the user sees one
    // message.
    EXPECT_EQ(dlg.m_percent.m_value, 100);
    EXPECT_EQ(messages, 1);
}

// The two ends of the ramp and the percentage flag are changed together, so a mix-up between begin
// and end would show as 40 and 100 swapped.
TEST_F(TransformDialogsTest, ScaleVelocityStoresTheRamp)
{
    CScaleVelocityDlg dlg;
    dlg.show();
    EXPECT_TRUE(dlg.grab().save(OutputPath("scale-velocity.png")));
    Edit(&dlg, CScaleVelocityDlg::kBeginId)->setText("40");
    Edit(&dlg, CScaleVelocityDlg::kEndId)->setText("100");
    Button(&dlg, CScaleVelocityDlg::kPercentagesId)->setChecked(true);
    dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    EXPECT_EQ(dlg.m_begin.m_value, 40);
    EXPECT_EQ(dlg.m_end.m_value, 100);
    EXPECT_EQ(dlg.m_percentages.m_value, 1);
}

TEST_F(TransformDialogsTest, SlideEnablesWhatTheSelectionHoldsAndStoresTheUnits)
{
    CCmdSlideProps props;
    // The two flags say what the selection holds: events here, no markers. The dialog writes its
    // results to props, which is why the checks after OK read props and not the dialog.
    CEditSlideDlg dlg(props, true, false);
    dlg.show();
    EXPECT_TRUE(GetDlgItem(&dlg, CEditSlideDlg::kEventsId)->isEnabled());
    EXPECT_FALSE(GetDlgItem(&dlg, CEditSlideDlg::kMarkersId)->isEnabled());
    EXPECT_TRUE(dlg.grab().save(OutputPath("slide.png")));
    // Negative amounts are valid; the sign must survive into the stored value.
    Edit(&dlg, CEditSlideDlg::kAmountId)->setText("-3");
    Button(&dlg, CEditSlideDlg::kSecondsId)->setChecked(true);
    dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    EXPECT_EQ(props.m_amount.m_value, -3);
    EXPECT_EQ(props.m_units.GetValue(), unitsSeconds);
}

TEST_F(TransformDialogsTest, TransposeOffersDiatonicOnlyWithoutAudio)
{
    // The argument tells the dialog whether the selection holds audio. Without audio, diatonic is
    // offered and the audio box is hidden; with audio, diatonic is disabled.
    CTransposeDlg midi(false);
    midi.show();
    EXPECT_TRUE(GetDlgItem(&midi, CTransposeDlg::kDiatonicId)->isEnabled());
    EXPECT_FALSE(GetDlgItem(&midi, CTransposeDlg::kTransposeAudioId)->isVisible());
    EXPECT_TRUE(midi.grab().save(OutputPath("transpose.png")));
    Edit(&midi, CTransposeDlg::kAmountId)->setText("12");
    Button(&midi, CTransposeDlg::kDiatonicId)->setChecked(true);
    midi.OnCommand(IDOK, BN_CLICKED, nullptr);
    EXPECT_EQ(midi.m_amount.m_value, 12);
    EXPECT_EQ(midi.m_diatonic.m_value, 1);

    CTransposeDlg audio(true);
    audio.show();
    EXPECT_FALSE(GetDlgItem(&audio, CTransposeDlg::kDiatonicId)->isEnabled());
    // One past the upper limit of 127, so OK leaves the member at its starting 0.
    Edit(&audio, CTransposeDlg::kAmountId)->setText("128");
    audio.OnCommand(IDOK, BN_CLICKED, nullptr);
    EXPECT_EQ(audio.m_amount.m_value, 0); // outside -127..127: refused
}

TEST_F(TransformDialogsTest, SortTracksStoresKeyAndOrder)
{
    // The first argument is the starting value, which the dialog must show as its checked button.
    // Both properties are passed to the dialog, and OK writes the choice back into them.
    CPropEnum<ESortBy> key(sortByName, sortByName, sortByChannel);
    CPropEnum<ESortOrder> order(sortAscending, sortDescending, sortAscending);
    CSortTracksDlg dlg(key, order);
    dlg.show();
    EXPECT_TRUE(Button(&dlg, CSortTracksDlg::kNameId)->isChecked());
    EXPECT_TRUE(Button(&dlg, CSortTracksDlg::kAscendingId)->isChecked());
    EXPECT_TRUE(dlg.grab().save(OutputPath("sort-tracks.png")));
    // Key and order both move away from their starting values, so the checks after OK cannot pass
    // on stale ones.
    Button(&dlg, CSortTracksDlg::kMutedId)->setChecked(true);
    Button(&dlg, CSortTracksDlg::kDescendingId)->setChecked(true);
    dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    EXPECT_EQ(key.GetValue(), sortByMuted);
    EXPECT_EQ(order.GetValue(), sortDescending);
}

TEST_F(TransformDialogsTest, InsertBankPatchChoosesThroughTheBankPatchDialog)
{
    // Done before EditPatchEventDlg is called, so that the call has its dialog to open.
    InstallEditCommandDialogs();
    CSeq* song = CSeq::Create();
    CTrack* track = CTrack::Create(song, 0);
    track->SetChannel(3);
    CEvent patch;
    patch.InitWithData(CEvent::Patch, -1, 0);
    // The modal dialog is answered once it runs: patch 12, OK.
    ModalAnswers<CBankPatchDlg> answer([](CBankPatchDlg* dlg) {
        EXPECT_TRUE(dlg->grab().save(OutputPath("bank-patch.png")));
        dlg->m_pPatch->SetPatch(12);
        dlg->OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    EXPECT_TRUE(EditPatchEventDlg(song, 0, patch, 0));
    // Shows that the dialog really ran and was answered, so the patch number came from the user's
    // choice.
    EXPECT_TRUE(answer.Done());
    EXPECT_EQ(patch.GetPatch(), 12);
    EXPECT_FALSE(EditPatchEventDlg(song, 5, patch, 0)); // no such track: no dialog
    // The track belongs to the song and is not destroyed separately.
    CSeq::Destroy(song);
}
