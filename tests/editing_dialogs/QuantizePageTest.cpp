/*
 * Checks how the Quantize page turns typed resolutions into ticks and when its sheet allows OK,
 * and how the Select by Time dialog picks its focus and reads a time. The page works on the shared
 * options from GetQuantizeOptions, so the fixture resets them before each test. UpdateData(true)
 * moves text from the controls into those options, or into the time properties handed to the
 * dialog, without closing anything.
 */
#include "DialogTestKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "editing/CmdQuantize.h"
#include "editing/QuantizeOptions.h"
#include "editing/dialogs/EditQuantizeDlg.h"
#include "ui/GenPropertySheet.h"

namespace {

class QuantizePageTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        GetQuantizeOptions() = QuantizeOptions();
    }
};

TEST_F(QuantizePageTest, ResolutionNamesNumbersAndTheOkRule)
{
    CCmdQuantize command;
    uint8_t family[16];
    command.GetPresetClassId(family);
    CEditQuantizeDlg page;
    CGenPropertySheet sheet(nullptr, family, nullptr, nullptr, nullptr, 0);
    sheet.AddPage(&page);
    sheet.show();
    auto* combo = Item<QComboBox>(&page, 1252);
    ASSERT_NE(combo, nullptr);
    // 0 shows as a sixteenth note at the song's timebase.
    EXPECT_EQ(combo->count(), 11);
    EXPECT_EQ(combo->currentText(), "Sixteenth");
    EXPECT_FALSE(Item<QWidget>(&page, 1484)->isVisible());
    EXPECT_TRUE(sheet.grab().save(EditingOutputPath("quantize-page-338.png")));

    // Names in any case, numbers, and refused text that becomes 1.
    struct Case {
        // At 480 ticks per quarter an eighth is 240 ticks, and its triplet two thirds of that,
        // 160.
        const char* text;
        int resolution;
        bool message;
    } cases[] = {{"eighth triplet", 160, false}, {"100", 100, false}, {"0", 1, true}, {"-5", 1, true},
                 {"fast", 1, true}};
    for (const Case& c : cases) {
        // Cleared per row so the count covers one entry; the message of the last row, "fast",
        // survives for the check after the loop.
        messages.clear();
        combo->setEditText(QString::fromUtf8(c.text));
        ASSERT_TRUE(page.UpdateData(true)) << c.text;
        EXPECT_EQ(GetQuantizeOptions().resolution.m_value, c.resolution) << c.text;
        EXPECT_EQ(messages.size(), c.message ? 1 : 0) << c.text;
    }
    EXPECT_EQ(messages.value(0), "Illegal value. Changed to 1");
    EXPECT_EQ(ResolutionFromText("Quarter", 480), 480);
    // Too large for a 32-bit number: the result is 0, not a wrapped value.
    EXPECT_EQ(ResolutionFromText("99999999999", 480), 0);

    // OK only with start times or durations on.
    QWidget* ok = GetDlgItem(&sheet, IDOK);
    auto* starts = Item<QCheckBox>(&page, 1481);
    auto* durations = Item<QCheckBox>(&page, 1482);
    // Both boxes start checked. Clearing the start times leaves durations on, so OK stays;
    // clearing durations too disables it, and restoring either is enough.
    starts->click();
    EXPECT_TRUE(ok->isEnabled());
    durations->click();
    EXPECT_FALSE(ok->isEnabled());
    starts->click();
    EXPECT_TRUE(ok->isEnabled());
}

} // namespace

#include "editing/dialogs/SelectByTimeDlg.h"
#include "song/Seq.h"
#include "ui/ActiveSong.h"
#include "props/PropTime.h"

namespace {

TEST_F(QuantizePageTest, SelectByTimeFocusesTheNamedEdit)
{
    CSeq* song = CSeq::Create(); // times show in the active song's measures
    SetActiveSong(song);
    {
        // The inner scope ends the dialog before the active song is cleared and destroyed.
        CPropTime from(480, 0, 2147483647), thru(960, 0, 2147483647);
        CSelectByTimeDlg dialog(&from, &thru, false, nullptr);
        dialog.show();
        EXPECT_EQ(dialog.focusWidget(), Item<QLineEdit>(&dialog, CSelectByTimeDlg::kThruId));
        Item<QLineEdit>(&dialog, CSelectByTimeDlg::kFromId)->setText("1:2:0");
        ASSERT_TRUE(dialog.UpdateData(true));
        // 1:2:0 is one beat after the start, which equals the timebase.
        EXPECT_EQ(from.m_value, song->GetTimebase());
        EXPECT_TRUE(dialog.grab().save(EditingOutputPath("select-by-time-284.png")));
    }
    SetActiveSong(nullptr);
    CSeq::Destroy(song);
}

} // namespace
