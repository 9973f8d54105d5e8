#include "EditFixture.h"

#include <cstring>

#include "editing/CmdInterpolate.h"
#include "editing/EvtFilter.h"
#include "editing/EvtFilterProps.h"
#include "editing/EvtSearch.h"
#include "platform/sys/File.h"
#include "props/PropInt.h"
#include "props/PropWord.h"

namespace {

class InterpolateSearchTest : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        song->SetTimebase(480);
        ResetEvtFilters(-1, 1);
        ResetLastSearchFound();
    }
    void TearDown() override
    {
        ResetEvtFilters(-1, 1);
        EditFixture::TearDown();
    }
    bool Interpolate()
    {
        std::string error;
        return doc->RunCommandFromKsp(new CCmdInterpolate, {}, error);
    }
    CEvent At(int index)
    {
        CEvent e;
        Sel()->GetStreamAt(0)->GetEvent(e, index);
        return e;
    }
};

TEST_F(InterpolateSearchTest, RescaleValues)
{
    struct Case {
        int32_t v, s1, s2, r1, r2, result;
    } cases[] = {
        {0, 0, 127, 64, 127, 64},
        {127, 0, 127, 64, 127, 127},
        {100, 0, 127, 64, 127, 113},
        {480, 0, 65535, 0, 32767, 239},
        {1, 0, 65535, 0, 32767, 0},
        {5, 3, 3, 9, 20, 9},           // a one-value search range gives the replace minimum
        {5, 0, 10, 7, 7, 7},
        {2, 10, 0, 0, 100, 80},        // backwards search range rescales in reverse
        {200, 0, 100, 0, 10, 20},      // outside the search range: extrapolated
        // Products past 32 bits are computed wide, and the result clamped.
        {2000000000, 0, 1, 0, 2000000000, INT32_MAX},
        {65535, 0, 65535, -2147483647, 2147483647, 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RescaleValue(c.v, c.s1, c.s2, c.r1, c.r2), c.result) << c.v;
}

TEST_F(InterpolateSearchTest, InterpolateRescalesPassingEventsAndUndoes)
{
    CStream* clip = AddClip(1, {0, 480, 960});
    CEvent wheel;
    wheel.Init(CEvent::Wheel, 1440);
    wheel.SetWheelValue(8192);
    clip->AppendEvent(wheel);
    Sel()->SelectAll();
    // Velocities 0..127 go to 64..127; every passing event goes to channel 4; the key range
    // C4..C5 goes an octave up. Only keys 60..61 pass the search.
    SetEvtFilterRange(1, efrKey, true, 60, 61);
    SetEvtFilterRange(2, efrVelocity, true, 64, 127);
    SetEvtFilterRange(1, efrKey, true, 60, 72);
    SetEvtFilterRange(2, efrKey, true, 72, 84);
    SetEvtFilterRange(2, efrChannel, true, 3, 3);
    SetEvtFilterKind(1, 224, 0); // wheels do not pass
    ASSERT_TRUE(Interpolate());
    EXPECT_EQ(At(0).GetKey(), 72);
    EXPECT_EQ(At(0).GetVelocity(), 113); // 100 -> 64 + 63 * 100 / 127
    EXPECT_EQ(At(0).GetChannel(), 3);
    EXPECT_EQ(At(2).GetKey(), 74);
    EXPECT_EQ(At(3).GetWheelValue(), 8192);
    EXPECT_EQ(At(3).GetChannel(), 0);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(At(0).GetKey(), 60);
    EXPECT_EQ(At(0).GetVelocity(), 100);

    // A single replacement key gets a spelling: an accidental the key signature implies is spelled
    // by the key; F# in C major is spelled explicitly, and the replaced notes take it.
    ResetEvtFilters(-1, 1);
    SetEvtFilterRange(2, efrKey, true, 66, 66);
    SetReplaceKeySpellings(2);
    EXPECT_EQ(GetEvtFilter(2)->range[efrKey].min >> 8, 0u);
    SetEvtFilterRange(2, efrKey, true, 66, 66);
    SetReplaceKeySpellings(0);
    uint32_t spelled = GetEvtFilter(2)->range[efrKey].min >> 8;
    EXPECT_NE(spelled, 0u);
    EXPECT_EQ(GetEvtFilter(2)->range[efrKey].max >> 8, spelled);
    ASSERT_TRUE(Interpolate());
    EXPECT_EQ(At(0).GetKey(), 66);
    EXPECT_EQ(static_cast<uint32_t>(At(0).GetSpelling()), spelled);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());

    // A pitch-class replacement keeps each note's octave.
    ResetEvtFilters(-1, 1);
    SetEvtFilterRange(2, efrKey, true, kPitchClassFlag | 5, 0);
    ASSERT_TRUE(Interpolate());
    EXPECT_EQ(At(0).GetKey(), 65);
    EXPECT_EQ(At(1).GetKey(), 65);
}

TEST_F(InterpolateSearchTest, SearchAndSearchNext)
{
    AddClip(1, {100, 900});
    AddClip(2, {500});
    SetEvtFilterRange(1, efrKey, true, 60, 60); // the notes at 100 and 500 (each clip's first)
    song->SetNow(0);
    int asked = 0;
    auto yes = [&] {
        ++asked;
        return true;
    };
    EXPECT_EQ(RunSearch(doc.get(), false, yes), searchFound);
    EXPECT_EQ(song->GetNow(), 100);
    EXPECT_EQ(RunSearch(doc.get(), true, yes), searchFound);
    EXPECT_EQ(song->GetNow(), 500);
    // Nothing after 500: asked, and found from the start.
    EXPECT_EQ(RunSearch(doc.get(), true, yes), searchFound);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(song->GetNow(), 100);
    // Declined: Now stays and the last found time is forgotten.
    song->SetNow(600);
    EXPECT_EQ(RunSearch(doc.get(), true, [] { return false; }), searchNotFound);
    EXPECT_EQ(song->GetNow(), 600);
    EXPECT_EQ(GetLastSearchFound(), kNoSearchFound);
    // Nothing passes at all.
    SetEvtFilterKind(1, 144, 0);
    song->SetNow(0);
    EXPECT_EQ(RunSearch(doc.get(), false, yes), searchNotFoundFromStart);
    EXPECT_EQ(song->GetNow(), 0);
}

TEST_F(InterpolateSearchTest, SearchNextFindsAnEventAtNowOnce)
{
    AddClip(1, {480});
    song->SetNow(480);
    int asked = 0;
    auto yes = [&] {
        ++asked;
        return true;
    };
    EXPECT_EQ(RunSearch(doc.get(), true, yes), searchFound);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(RunSearch(doc.get(), true, yes), searchFound); // one tick later: nothing, then from 0
    EXPECT_EQ(asked, 1);
}

TEST_F(InterpolateSearchTest, SelectByTimeAndFilterProperties)
{
    AddClip(1, {0, 480, 960});
    SelectByTime(doc.get(), 400, 1000);
    EXPECT_EQ(Sel()->GetFrom(), 400);
    EXPECT_EQ(Sel()->GetThru(), 1000);
    EXPECT_TRUE(Sel()->IsTrackInSelection(1));

    // Page values convert to and from the slot: bank one lower, wheel centred, channel 1-based.
    SetEvtFilterRange(1, efrBank, true, 0, 5);
    SetEvtFilterRange(1, efrWheel, true, 8192, 16383);
    SetEvtFilterRange(1, efrChannel, true, 2, 9);
    ASSERT_TRUE(LoadEvtFilterProps(1));
    EXPECT_EQ(static_cast<CPropInt*>(GetEvtFilterProp(26))->m_value, -1);
    EXPECT_EQ(static_cast<CPropInt*>(GetEvtFilterProp(27))->m_value, 4);
    EXPECT_EQ(static_cast<CPropInt*>(GetEvtFilterProp(37))->m_value, 0);
    EXPECT_EQ(static_cast<CPropWord*>(GetEvtFilterProp(39))->m_value, 3);
    ResetEvtFilters(2, 0);
    ASSERT_TRUE(StoreEvtFilterProps(2));
    EXPECT_EQ(std::memcmp(GetEvtFilter(1), GetEvtFilter(2), sizeof(EvtFilter)), 0);

    // Legacy presets: at least 68 records; shorter blocks are ignored.
    std::vector<uint8_t> legacy(68 * 20, 0);
    legacy[20 * 26 + 8] = 1; // bank minimum stored one higher
    legacy[20 * 5 + 8] = 0x34;
    legacy[20 * 5 + 10] = 0x12; // a 16-bit kind keeps its low half
    CMemFile out;
    CCmdInterpolate command;
    ASSERT_TRUE(command.ConvertLegacyPreset(legacy.data(), legacy.size(), out));
    EXPECT_EQ(static_cast<CPropInt*>(GetEvtFilterProp(26))->m_value, 0);
    EXPECT_EQ(static_cast<CPropWord*>(GetEvtFilterProp(5))->m_value, 0x34);
    EXPECT_GT(out.GetLength(), 0);
    EXPECT_FALSE(command.ConvertLegacyPreset(legacy.data(), legacy.size() - 1, out));
}

} // namespace
