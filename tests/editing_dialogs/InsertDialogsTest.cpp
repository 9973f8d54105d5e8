// The Insert menu's dialogs (Time/Measures, Series of Controllers, Series of Tempos) and Fit to
// Time: their controls, what OK stores, and a picture of each under
// build/test/test-output/editing.
#include "DialogTestKit.h"

#include "document/TunemillDoc.h"
#include "editing/CmdInsertTimeProps.h"
#include "editing/SeriesOfControllersOptions.h"
#include "editing/TrkEvtSelection.h"
#include "editing/dialogs/FitToTimeDlg.h"
#include "editing/dialogs/InsertTimeDlg.h"
#include "editing/dialogs/SeriesOfControllersDlg.h"
#include "editing/dialogs/SeriesOfTemposDlg.h"
#include "platform/registry/Registry.h"
#include "song/Seq.h"
#include "ui/ActiveSong.h"
#include "props/DisplayOptions.h"
#include "props/PropBool.h"
#include "props/PropIntFix100.h"
#include "props/PropTime.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace {

// The song runs at 480 ticks to the quarter note, so in 4/4 a beat is 480 ticks and a measure
// 1920. The tick values in the tests below rest on this.
class InsertDialogsTest : public SongDialogTest {
protected:
    InsertDialogsTest() : SongDialogTest(480) {}
    void SetUp() override
    {
        SongDialogTest::SetUp();
        SetBeepHook([this] { ++beeps; });
    }
    void TearDown() override
    {
        // The hook captures this, so it has to be removed before the fixture is destroyed.
        SetBeepHook({});
        SongDialogTest::TearDown();
    }
    // The control must really be a QLineEdit: Item casts with dynamic_cast, which gives null for
    // another type, and the result is used at once.
    static void SetText(QWidget* dlg, int id, const QString& text) { Item<QLineEdit>(dlg, id)->setText(text); }
    static QString Text(QWidget* dlg, int id) { return Item<QLineEdit>(dlg, id)->text(); }
    // Checking a button from code does not run the dialog's command handler, so the click is
    // passed on by hand. That lets the dialog react at once, for example by changing its ranges.
    static void Click(CDialog& dlg, int id)
    {
        Item<QAbstractButton>(&dlg, id)->setChecked(true);
        dlg.OnCommand(id, BN_CLICKED, nullptr);
    }

    int beeps = 0;
};

} // namespace

TEST_F(InsertDialogsTest, InsertTimeStoresWhereHowMuchAndWhatMoves)
{
    CCmdInsertTimeProps props;
    // Tick 1920 is the start of the second measure. The amount of 2 counts measures, the unit the
    // dialog starts with.
    props.m_at.m_value = 1920;
    props.m_amount.m_value = 2;
    CInsertTimeDlg dlg(props);
    dlg.show();
    EXPECT_EQ(Text(&dlg, CInsertTimeDlg::kAmountId), "2");
    EXPECT_TRUE(Item<QAbstractButton>(&dlg, CInsertTimeDlg::kMeasuresId)->isChecked());
    EXPECT_TRUE(Item<QAbstractButton>(&dlg, CInsertTimeDlg::kEventsId)->isChecked());
    EXPECT_TRUE(dlg.grab().save(EditingOutputPath("insert-time.png")));
    SetText(&dlg, CInsertTimeDlg::kAmountId, "240");
    Click(dlg, CInsertTimeDlg::kTicksId);
    // These boxes are only checked, with no command sent, because OK reads their state.
    Item<QAbstractButton>(&dlg, CInsertTimeDlg::kMarkersId)->setChecked(true);
    Item<QAbstractButton>(&dlg, CInsertTimeDlg::kTemposId)->setChecked(true);
    dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    EXPECT_EQ(props.m_amount.m_value, 240);
    EXPECT_EQ(props.m_units.GetValue(), unitsTicks);
    EXPECT_EQ(props.m_markers.m_value, 1);
    EXPECT_EQ(props.m_tempos.m_value, 1);
    // Meters were left alone and stay 0, which shows that the boxes are stored separately.
    EXPECT_EQ(props.m_meters.m_value, 0);
    EXPECT_EQ(props.m_at.m_value, 1920);
}

TEST_F(InsertDialogsTest, SeriesOfControllersFollowsTheKindAndTakesNumbersByNameOrValue)
{
    SeriesOfControllersOptions options;
    options.from.m_value = 0;
    options.thru.m_value = 480;
    CSeriesOfControllersDlg dlg(options, doc->GetSelection());
    dlg.show();
    auto* combo = Item<QComboBox>(&dlg, CSeriesOfControllersDlg::kNumberId);
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_TRUE(dlg.grab().save(EditingOutputPath("series-of-controllers.png")));

    // The wheel has no number; its values run -8192..8191.
    Click(dlg, CSeriesOfControllersDlg::kWheelId);
    EXPECT_FALSE(combo->isEnabled());
    // The limits change in the caller's options as soon as the kind is clicked, before OK is
    // pressed.
    EXPECT_EQ(options.begin.m_min, -8192);
    EXPECT_EQ(options.end.m_max, 8191);
    // An RPN reaches 16383; back to controllers, 0..127.
    Click(dlg, CSeriesOfControllersDlg::kRpnId);
    // 16383 is the largest 14-bit value, 2^14 - 1.
    EXPECT_EQ(options.end.m_max, 16383);
    Click(dlg, CSeriesOfControllersDlg::kControllerId);
    EXPECT_EQ(options.end.m_max, 127);

    // A name from the instrument's list gives its number; a typed number is taken as it is.
    if (combo->count() > 10) {
        // The number is kept as the item's data, so the test needs no knowledge of which name
        // stands in that place. The count is checked first because a shorter list has no such
        // item.
        const int named = combo->itemData(10).toInt();
        combo->setEditText(combo->itemText(10));
        SetText(&dlg, CSeriesOfControllersDlg::kEndId, "127");
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(options.number.m_value, named);
        // OK has hidden the dialog; the same object is shown again for the typed number.
        dlg.show();
    }
    combo->setEditText(QStringLiteral("10"));
    SetText(&dlg, CSeriesOfControllersDlg::kEndId, "127");
    dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(options.number.m_value, 10);
    EXPECT_EQ(options.end.m_value, 127);
    EXPECT_EQ(options.kind.GetValue(), seriesController);
}

TEST_F(InsertDialogsTest, SeriesOfTemposBindsItsSixValuesAndHidesStretch)
{
    CPropTime from(0, 0, INT32_MAX), thru(1919, 0, INT32_MAX);
    // Tempos and step are held in hundredths: 10000 is 100.00, and the range 800 to 25000 means
    // 8.00 to 250.00. Typing 140.50 therefore stores 14050, and a step of 0.25 stores 25.
    CPropIntFix100 begin(10000, 800, 25000), end(10000, 800, 25000), step(100, 1, 100);
    CPropBool stretch(1);
    // The dialog takes its values by position, so this order has to be kept. The array holds
    // pointers, so OK writes straight into the locals above.
    CProperty* const props[6] = {&from, &thru, &begin, &end, &step, &stretch};
    CSeriesOfTemposDlg dlg(props);
    dlg.show();
    EXPECT_FALSE(GetDlgItem(&dlg, CSeriesOfTemposDlg::kStretchAudioId)->isVisible());
    EXPECT_EQ(Text(&dlg, CSeriesOfTemposDlg::kBeginId), "100.00");
    EXPECT_TRUE(dlg.grab().save(EditingOutputPath("series-of-tempos.png")));
    SetText(&dlg, CSeriesOfTemposDlg::kEndId, "140.50");
    SetText(&dlg, CSeriesOfTemposDlg::kStepId, "0.25");
    dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    EXPECT_EQ(end.m_value, 14050);
    EXPECT_EQ(step.m_value, 25);
    // Beyond the range: refused, the dialog stays.
    CSeriesOfTemposDlg again(props);
    again.show();
    // 300.00 would be 30000, above the maximum of 25000. The end value keeps the 14050 stored by
    // the first dialog.
    SetText(&again, CSeriesOfTemposDlg::kEndId, "300.00");
    again.OnCommand(IDOK, BN_CLICKED, nullptr);
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(end.m_value, 14050);
    again.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
}

TEST_F(InsertDialogsTest, FitToTimeShowsTheRangeInItsOwnFormatAndSwitchesIt)
{
    doc->GetSelection()->SelectTimeRange(0, 1919);
    // Saved because the open dialog changes this program-wide setting. The inner block destroys
    // the dialog before the old value is checked.
    const int display = DisplayTimeMBT;
    {
        CFitToTimeDlg dlg(doc->GetSelection());
        // 2.4 seconds at 100 BPM: 72 whole frames, the same time in either format.
        dlg.m_newThru.m_value = 1920;
        dlg.show();
        EXPECT_FALSE(GetDlgItem(&dlg, CFitToTimeDlg::kStretchAudioId)->isVisible());
        // SMPTE first: the program-wide format follows while the dialog is open.
        EXPECT_EQ(DisplayTimeMBT, 0);
        // The SMPTE text is kept so that the same label can be seen to change when the format is
        // switched.
        const QString smpte = Item<QLabel>(&dlg, CFitToTimeDlg::kThruTextId)->text();
        EXPECT_TRUE(dlg.grab().save(EditingOutputPath("fit-to-time.png")));
        dlg.OnCommand(CFitToTimeDlg::kFormatId, BN_CLICKED, nullptr);
        EXPECT_EQ(DisplayTimeMBT, 1);
        EXPECT_NE(Item<QLabel>(&dlg, CFitToTimeDlg::kThruTextId)->text(), smpte);
        EXPECT_TRUE(Item<QAbstractButton>(&dlg, CFitToTimeDlg::kEventTimesId)->isChecked());
        // Tick 1920 is four beats of 480, so it reads as the first beat of measure 2.
        EXPECT_EQ(Text(&dlg, CFitToTimeDlg::kNewThruId), "2:01:000");
        SetText(&dlg, CFitToTimeDlg::kNewThruId, "1:03:000");
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        // 1:03:000 is two beats after the start: 2 * 480 = 960.
        EXPECT_EQ(dlg.m_newThru.m_value, 960);
        EXPECT_EQ(dlg.m_fit.GetValue(), CFitToTimeDlg::fitEventTimes);
        EXPECT_EQ(dlg.m_stretchAudio.m_value, 0);
    }
    EXPECT_EQ(DisplayTimeMBT, display);
    EXPECT_EQ(CFitToTimeDlg::GetRememberedFormat(), 0) << "the next dialog opens in measures";
}
