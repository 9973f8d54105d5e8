/*
 * Drives the event filter page inside a property sheet and compares its controls with the filter
 * slot behind it. Slot 1 is the search filter, where kinds and ranges can both be edited; slot 2
 * is the replace filter, where only ranges can. Each test fills the slot first, then builds and
 * shows the page, clicks or types, and reads the slot back through GetEvtFilter. The slots are
 * shared by the whole program, so the fixture resets them on both sides of a test.
 */
#include "DialogTestKit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "editing/CmdInterpolate.h"
#include "editing/EvtFilter.h"
#include "editing/EvtFilterProps.h"
#include "editing/dialogs/EvtFiltPropPage.h"
#include "song/Seq.h"
#include "ui/ActiveSong.h"
#include "ui/GenPropertySheet.h"

namespace {

class EvtFilterPageTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ResetEvtFilters(-1, 1);
        // Durations show in the active song's time.
        song = CSeq::Create();
        SetActiveSong(song);
    }
    // The active song is cleared before the song is destroyed, so nothing finds a dead song
    // through it. The base class goes last, as it came first in SetUp.
    void TearDown() override
    {
        SetActiveSong(nullptr);
        CSeq::Destroy(song);
        ResetEvtFilters(-1, 1);
        DialogTest::TearDown();
    }
    CSeq* song = nullptr;
};

TEST_F(EvtFilterPageTest, LoadsStoresAndEnables)
{
    SetEvtFilterRange(1, efrVelocity, true, 20, 90);
    SetEvtFilterRange(1, efrChannel, true, 2, 2);
    // The 0 turns the controller kind off, so box 1523 starts clear and its number field disabled.
    SetEvtFilterKind(1, 176, 0);
    QString title = EvtFilterSheetTitle(1);
    EXPECT_EQ(title, "Event Filter - Search");
    CEvtFiltPropPage page(song, 1);
    CGenPropertySheet sheet(nullptr, kEvtFilterPresetClassId, nullptr, &title, nullptr, 0);
    sheet.AddPage(&page);
    sheet.show();
    EXPECT_EQ(Item<QLineEdit>(&page, 1511)->text(), "20");
    EXPECT_EQ(Item<QLineEdit>(&page, 1512)->text(), "90");
    EXPECT_EQ(Item<QLineEdit>(&page, 1568)->text(), "3"); // channels count from 1 on the page
    EXPECT_FALSE(Item<QCheckBox>(&page, 1523)->isChecked());
    EXPECT_FALSE(Item<QWidget>(&page, 1525)->isEnabled()); // controller number: kind off
    EXPECT_TRUE(Item<QWidget>(&page, 1507)->isEnabled());
    EXPECT_TRUE(sheet.grab().save(EditingOutputPath("event-filter-page-351.png")));

    // Turning a kind on enables its ranges and stores it in the slot at once.
    Item<QCheckBox>(&page, 1523)->click();
    EXPECT_TRUE(Item<QWidget>(&page, 1525)->isEnabled());
    EXPECT_EQ(GetEvtFilter(1)->include[efkControl], 1u);

    // Typed ranges reach the slot on OK; "None" clears every kind.
    Item<QLineEdit>(&page, 1512)->setText("100");
    ASSERT_TRUE(page.OnApply());
    EXPECT_EQ(GetEvtFilter(1)->range[efrVelocity].max, 100u);
    Item<QPushButton>(&page, CEvtFiltPropPage::kNoneId)->click();
    EXPECT_EQ(GetEvtFilter(1)->include[efkNote], 0u);
    EXPECT_FALSE(Item<QCheckBox>(&page, 1506)->isChecked());
    Item<QPushButton>(&page, CEvtFiltPropPage::kAllId)->click();
    EXPECT_EQ(GetEvtFilter(1)->include[efkNote], 1u);
    // All also widens the ranges again: the velocity maximum typed as 100 is back at 127.
    EXPECT_EQ(GetEvtFilter(1)->range[efrVelocity].max, 127u);
}

TEST_F(EvtFilterPageTest, ReplacePageEditsRangesOnly)
{
    // Key aftertouch is switched off beforehand, so that the All button further down has a kind it
    // could wrongly turn back on.
    SetEvtFilterKind(2, 160, 0);
    QString title = EvtFilterSheetTitle(2);
    CEvtFiltPropPage page(song, 2);
    CGenPropertySheet sheet(nullptr, kEvtFilterPresetClassId, nullptr, &title, nullptr, 0);
    sheet.AddPage(&page);
    sheet.show();
    EXPECT_FALSE(Item<QWidget>(&page, 1506)->isEnabled()); // kinds follow the search slot
    EXPECT_FALSE(Item<QWidget>(&page, 1507)->isEnabled()); // no exclusion of targets
    // The range field stays open although the kind box beside it, 1506, is locked.
    EXPECT_TRUE(Item<QWidget>(&page, 1508)->isEnabled());
    EXPECT_FALSE(Item<QWidget>(&page, 1518)->isEnabled()); // key aftertouch is off
    EXPECT_FALSE(Item<QWidget>(&page, 1570)->isEnabled());
    EXPECT_FALSE(Item<QWidget>(&page, CEvtFiltPropPage::kNoneId)->isEnabled());
    Item<QPushButton>(&page, CEvtFiltPropPage::kAllId)->click(); // ranges only
    EXPECT_EQ(GetEvtFilter(2)->include[efkKeyAft], 0u);
    EXPECT_TRUE(sheet.grab().save(EditingOutputPath("event-filter-page-351-replace.png")));
}

} // namespace
