// The pages of the audio effects with keys and clicks: Graphic EQ's sliders run from +24 dB at the
// top (Up raises a band), their labels read "+6dB", "-3dB", the bands above half an 11025 Hz rate
// show 0 and are disabled, and a preset saved and chosen again brings its gains back; Parametric
// EQ's F2 is enabled for band-pass and band-stop only; Remove Silence shows older percentages in
// dB. Pictures under test-output/editing.
#include "DialogTestKit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QtTest/QTest>

#include "editing/CmdAudEq.h"
#include "editing/CmdAudRemSilence.h"
#include "editing/dialogs/GraphicEqPage.h"
#include "editing/dialogs/ParametricEqPage.h"
#include "editing/dialogs/RemoveSilenceDlg.h"
#include "editing/dialogs/ExtractTimingPage.h"
#include "editing/CmdAudExtractTiming.h"
#include "editing/CmdAudPitchDetect.h"
#include "editing/dialogs/DetectPitchPage.h"
#include "platform/sys/File.h"
#include "ui/GenPropertySheet.h"

namespace {

class AudioEffectPagesTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Copies by value, not references: the tests write straight into the shared objects, and
        // TearDown needs the untouched values.
        m_graphic = GetGraphicEqProps();
        m_parametric = GetParametricEqProps();
        m_silence = GetRemoveSilenceProps();
    }
    void TearDown() override
    {
        GetGraphicEqProps() = m_graphic;
        GetParametricEqProps() = m_parametric;
        GetRemoveSilenceProps() = m_silence;
        DialogTest::TearDown();
    }
    // Label ids run consecutively from kFirstLabelId, so the band index is simply added; the
    // sliders are numbered the same way from kFirstSliderId.
    static QString Label(QWidget* page, int band)
    {
        return Item<QLabel>(page, CGraphicEqPage::kFirstLabelId + band)->text();
    }
    CGraphicEqProps m_graphic;
    CParametricEqProps m_parametric;
    CRemoveSilenceProps m_silence;
};

} // namespace

TEST_F(AudioEffectPagesTest, GraphicEqSlidersLabelsBandsAndPresets)
{
    CGraphicEqProps& props = GetGraphicEqProps();
    props = CGraphicEqProps();
    // The gains go in before the page is built, because the page takes its first slider positions
    // and labels from them.
    props.gain[5].m_value = 6;
    props.gain[2].m_value = -3;
    props.gain[9].m_value = 9;
    props.enabled[8] = props.enabled[9] = 0; // as at 11025 Hz
    CCmdAudGraphEq command;
    // The command fills in the 16-byte id that the sheet gets for its presets. This test saves and
    // chooses a preset, so it needs one; the sheets further down that pass null have no preset
    // work to do.
    uint8_t family[16];
    command.GetPresetClassId(family);
    CGraphicEqPage page;
    CGenPropertySheet sheet(nullptr, family, nullptr, nullptr, nullptr, 0);
    sheet.AddPage(&page);
    sheet.show();
    EXPECT_EQ(Label(&page, 5), "+6dB");
    EXPECT_EQ(Label(&page, 2), "-3dB");
    EXPECT_EQ(Label(&page, 0), "+0dB");
    // A raised band sits above the middle: the slider runs from +24 at the top (Qt draws a vertical
    // slider upside down unless its appearance is inverted).
    auto* band5 = Item<QSlider>(&page, CGraphicEqPage::kFirstSliderId + 5);
    // The slider holds the negated gain: +6 dB is stored as -6, so smaller slider values mean
    // louder bands.
    EXPECT_EQ(band5->value(), -6);
    // The position is in pixels from the top. Passing the negated invertedAppearance as the
    // upside-down flag repeats how Qt draws a vertical slider, so a result under half the height
    // means the handle really appears in the upper half.
    EXPECT_LT(QStyle::sliderPositionFromValue(band5->minimum(), band5->maximum(), band5->value(), band5->height(),
                                              !band5->invertedAppearance()),
              band5->height() / 2);
    // Band 9 is the telling case: its stored gain is 9, yet the label must read +0dB. Band 8 has
    // the default gain and would show zero anyway.
    for (int j : {8, 9}) {
        EXPECT_FALSE(Item<QSlider>(&page, CGraphicEqPage::kFirstSliderId + j)->isEnabled()) << j;
        EXPECT_FALSE(Item<QLabel>(&page, CGraphicEqPage::kFirstLabelId + j)->isEnabled()) << j;
        EXPECT_EQ(Label(&page, j), "+0dB") << j;
    }
    EXPECT_TRUE(sheet.grab().save(EditingOutputPath("graphic-eq-246.png")));

    // Up raises band 0 a step, Page Down lowers band 1 by four.
    auto* band0 = Item<QSlider>(&page, CGraphicEqPage::kFirstSliderId);
    band0->setFocus();
    QTest::keyClick(band0, Qt::Key_Up);
    EXPECT_EQ(Label(&page, 0), "+1dB");
    auto* band1 = Item<QSlider>(&page, CGraphicEqPage::kFirstSliderId + 1);
    // Band 1 starts at 0 dB, so one page step has to end at exactly -4.
    QTest::keyClick(band1, Qt::Key_PageDown);
    EXPECT_EQ(Label(&page, 1), "-4dB");
    // Moves the slider values into props; the gains compared below are the stored ones, not the
    // labels.
    ASSERT_TRUE(page.UpdateData(true));
    EXPECT_EQ(props.gain[0].m_value, 1);
    EXPECT_EQ(props.gain[1].m_value, -4);
    // The disabled band keeps its gain.
    EXPECT_EQ(props.gain[9].m_value, 9);

    // Saved as a preset, changed, chosen again.
    auto* combo = Item<QComboBox>(&sheet, CGenPropertySheet::kPresetComboId);
    ASSERT_NE(combo, nullptr);
    // The text typed into the combo is the name the preset is saved under; findText looks it up
    // again below.
    combo->setEditText("bright");
    sheet.OnCommand(CGenPropertySheet::kSaveId, BN_CLICKED, GetDlgItem(&sheet, CGenPropertySheet::kSaveId));
    // Moves band 5 away from the saved +6 dB. Without this change the check for +6dB after
    // choosing the preset would pass even if nothing had been loaded.
    QTest::keyClick(band5, Qt::Key_Down);
    EXPECT_EQ(Label(&page, 5), "+5dB");
    combo->setCurrentIndex(combo->findText("bright"));
    // The selection notice is sent by hand, after the index is set, so that the sheet reads the
    // new choice when it handles the command.
    sheet.OnCommand(CGenPropertySheet::kPresetComboId, CBN_SELCHANGE, combo);
    EXPECT_EQ(Label(&page, 5), "+6dB");
    EXPECT_EQ(band5->value(), -6);
    // Band 0 was raised before saving, so +1dB shows that the preset holds the edited gains and
    // not the defaults.
    EXPECT_EQ(Label(&page, 0), "+1dB");
}

TEST_F(AudioEffectPagesTest, ParametricEqEnablesF2ForBandFiltersOnly)
{
    GetParametricEqProps() = CParametricEqProps(); // high-pass
    CCmdAudParamEq command;
    uint8_t family[16];
    command.GetPresetClassId(family);
    CParametricEqPage page;
    CGenPropertySheet sheet(nullptr, family, nullptr, nullptr, nullptr, 0);
    sheet.AddPage(&page);
    sheet.show();
    auto* f2 = Item<QLineEdit>(&page, CParametricEqPage::kF2Id);
    EXPECT_FALSE(f2->isEnabled());
    // The order makes F2 change state at each step: it starts disabled, then goes on, off, on,
    // off. A page that ignored one click would fail at that step.
    struct Step {
        int radio;
        bool f2;
    } steps[] = {{CParametricEqPage::kBandPassId, true},
                 {CParametricEqPage::kLowPassId, false},
                 {CParametricEqPage::kBandStopId, true},
                 {CParametricEqPage::kHighPassId, false}};
    for (const Step& s : steps) {
        auto* radio = Item<QRadioButton>(&page, s.radio);
        // A radio button reacts only over its indicator and text. The default click at the
        // widget's centre could fall to the right of a short label, so the click goes 6 pixels
        // from the left edge, at half height.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        EXPECT_TRUE(radio->isChecked()) << s.radio;
        EXPECT_EQ(f2->isEnabled(), s.f2) << s.radio;
        if (s.radio == CParametricEqPage::kBandStopId)
            EXPECT_TRUE(sheet.grab().save(EditingOutputPath("parametric-eq-271.png")));
    }
    // The loop ended on high-pass, so band-stop has to be chosen again before its type can be
    // stored.
    Item<QRadioButton>(&page, CParametricEqPage::kBandStopId)->click();
    Item<QLineEdit>(&page, CParametricEqPage::kF1Id)->setText("1500");
    ASSERT_TRUE(page.UpdateData(true));
    EXPECT_EQ(GetParametricEqProps().type.GetValue(), CParametricEqProps::bandStop);
    EXPECT_EQ(GetParametricEqProps().f1.m_value, 1500);
}

TEST_F(AudioEffectPagesTest, RemoveSilenceShowsPercentagesAsDecibels)
{
    CRemoveSilenceProps& props = GetRemoveSilenceProps();
    props = CRemoveSilenceProps();
    // One level of each sort: 50 is a percentage and has to appear as -13, while -60 is already in
    // dB and has to appear unchanged.
    props.openLevel.m_value = 50;
    props.closeLevel.m_value = -60;
    CRemoveSilenceDlg page;
    CGenPropertySheet sheet(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    sheet.AddPage(&page);
    sheet.show();
    EXPECT_EQ(Item<QLineEdit>(&page, CRemoveSilenceDlg::kOpenLevelId)->text(), "-13");
    EXPECT_EQ(Item<QLineEdit>(&page, CRemoveSilenceDlg::kCloseLevelId)->text(), "-60");
    EXPECT_TRUE(sheet.grab().save(EditingOutputPath("remove-silence-282.png")));
    // The levels are dB from now on: a level above 0 is refused.
    auto* open = Item<QLineEdit>(&page, CRemoveSilenceDlg::kOpenLevelId);
    // Conversion applies to the value loaded, not to typed text: 20 is not taken as a percentage
    // here but refused, and UpdateData returns false.
    open->setText("20");
    messages.clear();
    EXPECT_FALSE(page.UpdateData(true));
    open->setText("-30");
    ASSERT_TRUE(page.UpdateData(true));
    EXPECT_EQ(props.openLevel.m_value, -30);
    // The property's own upper limit has come down to 0, so later checks against it refuse
    // positive levels too.
    EXPECT_EQ(props.openLevel.m_max, 0);
}

TEST_F(AudioEffectPagesTest, ExtractTimingEnablesByItsChoicesAndKeepsTheDuration)
{
    CExtractTimingProps& props = GetExtractTimingProps();
    props = CExtractTimingProps();
    props.triggerLevel.m_value = 50; // a percentage from an older preset: shown in dB
    CExtractTimingPropPage page;
    CGenPropertySheet sheet(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    sheet.AddPage(&page);
    sheet.show();
    using P = CExtractTimingPropPage;
    EXPECT_EQ(Item<QLineEdit>(&page, P::kTriggerId)->text(), "-13");
    auto* combo = Item<QComboBox>(&page, P::kDurationId);
    // Stops the test if the list has another length, since the duration is stored as an index into
    // it and the checks rely on fixed positions.
    ASSERT_EQ(combo->count(), 11);
    EXPECT_EQ(combo->currentText(), "Half Triplet"); // index 2
    // Defaults: no tempo changes (the duration off), notes with varied velocities (the value off).
    auto enabled = [&](int id) { return GetDlgItem(&page, id)->isEnabled(); };
    EXPECT_FALSE(enabled(P::kDurationId));
    EXPECT_TRUE(enabled(P::kPitchId));
    EXPECT_FALSE(enabled(P::kVelocityId));
    // The clicks build on one another. Inserting tempo changes opens the duration, and choosing
    // the same velocity opens its value. The first click on kConvertId closes pitch and velocity
    // together; the second opens both, because the same-velocity choice is still set. The duration
    // stays open throughout, as it depends on the tempo choice alone.
    struct Click {
        int id;
        int duration, pitch, velocity; // enabled afterwards
    } clicks[] = {{P::kInsertTempoId, 1, 1, 0}, {P::kSameId, 1, 1, 1}, {P::kConvertId, 1, 0, 0}, {P::kConvertId, 1, 1, 1}};
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.id);
        Item<QAbstractButton>(&page, c.id)->click();
        EXPECT_EQ(enabled(P::kDurationId), c.duration != 0);
        EXPECT_EQ(enabled(P::kPitchId), c.pitch != 0);
        EXPECT_EQ(enabled(P::kVelocityId), c.velocity != 0);
    }
    combo->setCurrentIndex(5);
    EXPECT_TRUE(sheet.grab().save(
        QString::fromStdString(hd::test::BuildPath()) + QStringLiteral("/test-output/audio/extract-timing-241.png")));
    ASSERT_TRUE(page.UpdateData(true));
    // The stored duration is the list index chosen above, not a number of ticks.
    EXPECT_EQ(props.pulseDuration.m_value, 5);
    EXPECT_EQ(props.insertTempo.m_value, 1);
    EXPECT_EQ(props.velocityMode.m_value, 1);
    EXPECT_EQ(props.triggerLevel.m_max, 0);
}

TEST_F(AudioEffectPagesTest, PitchDetectionNamesTheMinimumDurationOrShowsItsTicks)
{
    CDetectPitchProps& props = GetDetectPitchProps();
    // A copy, because the fixture does not keep the pitch settings; it is put back after the loop.
    const CDetectPitchProps saved = props;
    props = CDetectPitchProps();
    // With 120 ticks to a quarter note, a whole is 480, an eighth 60, a 32nd 120 / 8 = 15 and a
    // 32nd triplet 15 * 2 / 3 = 10. Each case checks the way from ticks to text on loading and
    // from text to ticks on saving.
    struct Case {
        int ticks;       // loaded
        QString shown;   // the combo's text
        QString typed;   // then saved
        int saved;
    } cases[] = {
        {15, "32nd", "Eighth", 60},      // at timebase 120
        {25, "25", "7", 7},              // no name's length: the number of ticks
        {480, "Whole", "none", 1},       // neither a name nor a number
        {60, "Eighth", "32nd Triplet", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        props.minDuration.m_value = c.ticks;
        // A new page for each case, since the duration's text is made from the setting when the
        // page loads.
        CDetectPitchDlg page(120);
        CGenPropertySheet sheet(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
        sheet.AddPage(&page);
        sheet.show();
        auto* combo = Item<QComboBox>(&page, CDetectPitchDlg::kMinDurationId);
        ASSERT_EQ(combo->count(), 11);
        EXPECT_EQ(combo->currentText(), c.shown);
        // The name is the remainder and the octave the quotient of key / 12: 45 is 3 * 12 + 9, the
        // ninth semitone above C, so A 3.
        EXPECT_EQ(Item<QLineEdit>(&page, CDetectPitchDlg::kLowestId)->text(), "A 3"); // key 45
        EXPECT_EQ(Item<QLineEdit>(&page, CDetectPitchDlg::kThresholdId)->text(), "85");
        if (c.ticks == 15)
            EXPECT_TRUE(sheet.grab().save(QString::fromStdString(hd::test::BuildPath()) +
                                          QStringLiteral("/test-output/audio/pitch-detection-275.png")));
        // On an editable combo this sets the text even when no entry matches, which is how "7" and
        // "none" get in.
        combo->setCurrentText(c.typed);
        ASSERT_TRUE(page.UpdateData(true));
        EXPECT_EQ(props.minDuration.m_value, c.saved);
    }
    props = saved;
}

TEST_F(AudioEffectPagesTest, ConvertedOlderPresetsLoadIntoTheirPages)
{
    // Records as the older program wrote them: the value at byte 8 of each 20-byte record.
    auto records = [](std::vector<int32_t> values) {
        std::vector<uint8_t> bytes(20 * values.size(), 0);
        // Writes each value low byte first. In the nine-value preset below, the last value, 100,
        // is record 8 and lands at bytes 168 to 171 as 100, 0, 0, 0. The cast to unsigned keeps a
        // negative value's bit pattern while shifting.
        for (size_t i = 0; i < values.size(); ++i)
            for (int b = 0; b < 4; ++b)
                bytes[20 * i + 8 + b] = static_cast<uint8_t>(uint32_t(values[i]) >> (8 * b));
        return bytes;
    };
    const CExtractTimingProps timing = GetExtractTimingProps();
    const CDetectPitchProps pitch = GetDetectPitchProps();
    {
        // Trigger 50 %, length 20, steady, sixteenths (index 7), notes on key 38, tempo changes,
        // the same velocity 100.
        const std::vector<uint8_t> legacy = records({50, 20, 1, 7, 1, 38, 1, 1, 100});
        CMemFile stream;
        ASSERT_TRUE(CCmdAudExtractTiming().ConvertLegacyPreset(legacy.data(), legacy.size(), stream));
        // Back to defaults after the conversion, so the values checked below can come only from
        // the stream.
        GetExtractTimingProps() = CExtractTimingProps();
        CExtractTimingPropPage page;
        CGenPropertySheet sheet(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
        sheet.AddPage(&page);
        sheet.show();
        // Converting leaves the position behind the bytes written; without rewinding, Load would
        // find nothing to read.
        stream.SeekToBegin();
        ASSERT_EQ(page.Load(stream), S_OK);
        using P = CExtractTimingPropPage;
        EXPECT_EQ(Item<QLineEdit>(&page, P::kTriggerId)->text(), "-13");
        EXPECT_EQ(Item<QLineEdit>(&page, P::kMinLengthId)->text(), "20");
        EXPECT_TRUE(Item<QAbstractButton>(&page, P::kSteadyId)->isChecked());
        EXPECT_TRUE(Item<QAbstractButton>(&page, P::kInsertTempoId)->isChecked());
        EXPECT_EQ(Item<QComboBox>(&page, P::kDurationId)->currentText(), "Sixteenth");
        EXPECT_TRUE(Item<QAbstractButton>(&page, P::kSameId)->isChecked());
        EXPECT_EQ(Item<QLineEdit>(&page, P::kVelocityId)->text(), "100");
    }
    {
        // Range 48..84, 90 %, minimum 30 ticks; the rest as the older defaults (destination -1).
        const std::vector<uint8_t> legacy = records({48, 84, 90, 30});
        CMemFile stream;
        ASSERT_TRUE(CCmdAudPitchDetect().ConvertLegacyPreset(legacy.data(), legacy.size(), stream));
        // As above, the defaults are restored first so that what the page shows is the work of
        // Load.
        GetDetectPitchProps() = CDetectPitchProps();
        CDetectPitchDlg page(120);
        CGenPropertySheet sheet(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
        sheet.AddPage(&page);
        sheet.show();
        stream.SeekToBegin();
        ASSERT_EQ(page.Load(stream), S_OK);
        // Key 48 is 4 * 12 with nothing left over, hence C 4.
        EXPECT_EQ(Item<QLineEdit>(&page, CDetectPitchDlg::kLowestId)->text(), "C 4");
        EXPECT_EQ(Item<QLineEdit>(&page, CDetectPitchDlg::kThresholdId)->text(), "90");
        // 30 ticks are a quarter of the 120-tick quarter note, so the combo finds a name for them.
        EXPECT_EQ(Item<QComboBox>(&page, CDetectPitchDlg::kMinDurationId)->currentText(), "Sixteenth");
        // The input ends after its fourth record, so the bend range and the destination are filled
        // in by the conversion.
        EXPECT_EQ(Item<QLineEdit>(&page, CDetectPitchDlg::kBendRangeId)->text(), "2");
        EXPECT_EQ(Item<QLineEdit>(&page, CDetectPitchDlg::kDestinationId)->text(), "1");
    }
    GetExtractTimingProps() = timing;
    GetDetectPitchProps() = pitch;
}
