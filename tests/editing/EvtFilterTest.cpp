#include "EditFixture.h"

#include "editing/EvtFilter.h"

namespace {

class EvtFilterTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        song->SetTimebase(480);
        ResetEvtFilters(-1, 1);
    }
    void TearDown() override
    {
        ResetEvtFilters(-1, 1);
        EditFixture::TearDown();
    }
    bool Passes(int slot, const CEvent& e) { return EvtFilterMatches(slot, e, e.GetTime(), song); }
};

TEST_F(EvtFilterTest, ResetGivesFullRanges)
{
    ASSERT_TRUE(ResetEvtFilters(1, 0));
    const EvtFilter* f = GetEvtFilter(1);
    EXPECT_EQ(f->include[efkNote], 0u);
    EXPECT_EQ(f->range[efrDuration].max, 65535u);
    EXPECT_EQ(f->range[efrBank].max, 16384u);
    EXPECT_EQ(f->range[efrWheel].max, 16383u);
    EXPECT_EQ(f->range[efrChannel].max, 15u);
    EXPECT_EQ(f->range[efrBeat].min, 1u);
    EXPECT_EQ(f->range[efrBeat].max, 99u);
    EXPECT_EQ(f->range[efrTick].max, 1919u);
    EXPECT_EQ(GetEvtFilter(0)->include[efkNote], 1u); // the other slots are untouched
    ASSERT_TRUE(ResetEvtFilters(1, -1));              // ranges only
    EXPECT_EQ(GetEvtFilter(1)->include[efkNote], 0u);
    EXPECT_FALSE(ResetEvtFilters(3, 1));
    EXPECT_EQ(GetEvtFilter(3), nullptr);
    EXPECT_TRUE(Passes(7, Note(0, 60))); // a slot outside 0..2 passes everything
}

TEST_F(EvtFilterTest, RangesKeysAndKinds)
{
    // Bounds in either order; exclude inverts.
    EXPECT_TRUE(EvtFilterRangePasses({100, 20, 0}, 50));
    EXPECT_FALSE(EvtFilterRangePasses({100, 20, 0}, 101));
    EXPECT_FALSE(EvtFilterRangePasses({100, 20, 1}, 50));
    EXPECT_TRUE(EvtFilterRangePasses({7, 7, 0}, 7));

    // A pitch-class minimum matches every E whatever the maximum, and exclude does not invert it.
    SetEvtFilterRange(1, efrKey, false, kPitchClassFlag | 4, 0);
    EXPECT_TRUE(Passes(1, Note(0, 64)));
    EXPECT_TRUE(Passes(1, Note(0, 40)));
    EXPECT_FALSE(Passes(1, Note(0, 65)));

    ResetEvtFilters(1, 1);
    SetEvtFilterRange(1, efrVelocity, true, 100, 20);
    EXPECT_TRUE(Passes(1, Note(0, 60, 50)));
    EXPECT_FALSE(Passes(1, Note(0, 60, 110)));

    // Channel, beat and tick ranges do not apply to text.
    SetEvtFilterRange(1, efrChannel, true, 5, 5);
    SetEvtFilterRange(1, efrBeat, true, 3, 3);
    CEvent text;
    text.InitText(CEvent::Text, "hello");
    text.SetTime(100);
    EXPECT_TRUE(Passes(1, text));
    EXPECT_FALSE(Passes(1, Note(0, 60))); // channel 0, beat 1
    CEvent onBeat3 = Note(960, 60);
    onBeat3.SetChannel(5);
    EXPECT_TRUE(Passes(1, onBeat3));
    SetEvtFilterKind(1, 1, 0);
    EXPECT_FALSE(Passes(1, text));

    // A patch change without bank passes a bank range of -1..-1 (stored 0..0).
    ResetEvtFilters(1, 1);
    SetEvtFilterRange(1, efrBank, true, 0, 0);
    CEvent patch;
    patch.Init(CEvent::Patch, 0);
    patch.SetBank(-1);
    EXPECT_TRUE(Passes(1, patch));
    patch.SetBank(3);
    EXPECT_FALSE(Passes(1, patch));

    // Script kind codes: 3 is audio and 4 MCI commands; unknown codes and slots are ignored.
    EXPECT_TRUE(SetEvtFilterKind(1, 3, 0));
    EXPECT_EQ(GetEvtFilter(1)->include[efkAudio], 0u);
    EXPECT_TRUE(SetEvtFilterKind(1, 4, 0));
    EXPECT_EQ(GetEvtFilter(1)->include[efkMci], 0u);
    EXPECT_EQ(GetEvtFilter(1)->include[efkExpression], 1u);
    EXPECT_FALSE(SetEvtFilterKind(1, 11, 0));
    EXPECT_FALSE(SetEvtFilterKind(5, 144, 0));
    EXPECT_FALSE(SetEvtFilterRange(1, 18, true, 0, 0));
}

TEST_F(EvtFilterTest, SelectionFilterUsesSlotZero)
{
    CStream* clip = AddClip(1, {0, 480, 960});
    Sel()->SelectAll();
    SetEvtFilterRange(0, efrKey, true, 61, 127);
    Sel()->SetFilterActive(true);
    Sel()->ReapplyFilter();
    EXPECT_FALSE(Sel()->PassesFilter(clip, 0));
    EXPECT_TRUE(Sel()->PassesFilter(clip, 1));
    Sel()->SetFilterActive(false);
}

} // namespace
