// Voice order, shared rests and horizontal spacing of measures.
#include "NotationFixture.h"

#include "song/MeterKeyMap.h"

namespace {

using VoiceSpacing = NotationFixture;

// A text measurer of fixed width per character, as a view's font metrics would answer.
class FixedWidthHost : public IStaffLayoutHost {
public:
    explicit FixedWidthHost(int perCharacter) : m_per(perCharacter) {}
    int TextWidth(EStaffFont, const char*, int length, int) override { return length * m_per; }

private:
    int m_per;
};

TEST_F(VoiceSpacing, LowerNotesGoToTheEarlierVoice)
{
    // The higher note comes first in the clip, so collection gives it the first voice.
    AddTrack(1, {{0, 72, 480}, {0, 60, 240}}, 10);
    SaveAndLoad();
    m_doc = std::make_unique<CStaffDoc>(m_song.get());
    m_doc->fill = 0;
    m_doc->trim = 0;
    m_doc->chanSeparateVoices = 0;
    m_layout = std::make_unique<CStaffLayout>(m_song.get(), m_doc.get());
    std::vector<int> tracks = {1};
    ASSERT_EQ(m_layout->SetStaffTracks(tracks), 1);
    ASSERT_EQ(m_layout->RebuildLayout(-1, 1, 100000), -1);
    EXPECT_EQ(Voices(1), (std::vector<std::string>{"16:35 16r", "32:42"}));
}

TEST_F(VoiceSpacing, VoicesSeparatedByChannelGoInChannelOrder)
{
    AddTrack(1, {{0, 48, 480, 3}, {0, 72, 240, 1}}, 10);
    Layout({1});
    ASSERT_EQ(m_layout->GetSlot(1).voices[0]->channel, 1);
    EXPECT_EQ(Voices(1), (std::vector<std::string>{"16:42 16r", "32:28"}));
}

TEST_F(VoiceSpacing, RestsOfTwoVoicesAtTheSameTimeAreDrawnOnce)
{
    AddTrack(1, {{0, 72, 120, 0}, {240, 72, 240, 0}, {0, 60, 120, 1}, {240, 60, 240, 1}}, 10);
    Layout({1});
    const VoiceNode* upper = m_layout->GetSlot(1).voices[0];
    ASSERT_NE(upper->next, nullptr);
    const NoteGroup* restA = upper->groups->next;
    const NoteGroup* restB = upper->next->groups->next;
    ASSERT_EQ(restA->notes, nullptr);
    ASSERT_EQ(restB->notes, nullptr);
    EXPECT_EQ(restA->sharedRest, restB);
    EXPECT_EQ(restB->sharedRest, nullptr);
    // Chords are never hidden.
    EXPECT_EQ(upper->groups->sharedRest, nullptr);
}

TEST_F(VoiceSpacing, SecondsDisplaceTheUpperHeadAndNeedRoom)
{
    AddTrack(1, {{0, 60, 480}, {0, 62, 480}, {0, 64, 480}}, 10);
    AddTrack(2, {{0, 60, 480}, {0, 64, 480}, {0, 67, 480}}, 10);
    Layout({1});
    const NoteItem* c = m_layout->GetSlot(1).voices[0]->groups->notes;
    ASSERT_NE(c->next, nullptr);
    EXPECT_EQ(c->flags & HeadPlacementMask, 1);
    EXPECT_EQ(c->next->flags & HeadPlacementMask, 2);
    EXPECT_EQ(c->next->next->flags & HeadPlacementMask, 1);
    const int secondsLeadIn = m_layout->GetSlot(1).leadIn;

    Layout({2});
    const NoteItem* third = m_layout->GetSlot(1).voices[0]->groups->notes;
    EXPECT_EQ(third->flags & HeadPlacementMask, 0);
    // A group's room is at least a head; the displaced head adds its width to the accidentals'
    // quarter head of margin.
    const StaffMetrics& m = m_layout->GetMetrics();
    EXPECT_EQ(secondsLeadIn - m_layout->GetSlot(1).leadIn, (m.headWidth + 2) / 4);
}

TEST_F(VoiceSpacing, KeyAndTimeSignaturesBeforeMeasures)
{
    SetMeter(1, 4, 2, -2);
    SetMeter(2, 4, 2, 0);
    SetMeter(4, 3, 2, 0);
    AddTrack(1, {}, 10);
    CStaffLayout& layout = Layout({1});
    struct {
        int slot;
        bool timeSig;
        int keyDisplay;
    } cases[] = {
        {1, true, 2},                           // the song's start: the key and the meter
        {2, false, 2 | KeyDisplayCancelsFlats}, // two naturals placed as the flats were
        {3, false, 0},
        {4, true, 0}, // a new meter
    };
    for (const auto& c : cases) {
        const MeasureSlot& slot = layout.GetSlot(c.slot);
        EXPECT_EQ((slot.flags & SlotTimeSigShown) != 0, c.timeSig) << c.slot;
        EXPECT_EQ(slot.keyDisplay[0], c.keyDisplay) << c.slot;
        EXPECT_EQ((slot.flags & SlotKeySigCountMask) >> SlotKeySigCountShift, c.keyDisplay & 7) << c.slot;
    }
    // Measures follow each other: each starts after the one before.
    for (int k = 2; k <= layout.GetLastSlot(); ++k)
        EXPECT_GT(layout.GetSlot(k).xOrigin, layout.GetSlot(k - 1).xOrigin) << k;
}

TEST_F(VoiceSpacing, LyricsWidenTheMeasureUnlessTooWide)
{
    AddTrack(1, {{0, 60, 60}, {60, 62, 60}, {120, 64, 60}}, 10);
    AddText(1, CEvent::Lyric, 0, "Wonderful-");
    AddText(1, CEvent::Lyric, 60, "marvellous-");
    AddText(1, CEvent::Lyric, 120, "extraordinary");
    SaveAndLoad();
    auto scaleWith = [&](int perCharacter, int width) {
        CStaffDoc doc(m_song.get());
        FixedWidthHost host(perCharacter);
        CStaffLayout layout(m_song.get(), &doc, &host);
        std::vector<int> tracks = {1};
        layout.SetStaffTracks(tracks);
        layout.RebuildLayout(-1, 1, width);
        return layout.GetSlot(1).pixelsPerWhole;
    };
    const int narrow = scaleWith(0, 100000);
    const int wide = scaleWith(8, 100000);
    EXPECT_GT(wide, narrow);
    // Neighbours a hyphen apart: "Wonderful" and "marvellous" an eighth (60 ticks) apart.
    const int need = ((9 * 8 + 1) / 2 + 8 + (10 * 8 + 1) / 2) * 4 * 120;
    EXPECT_GE(wide * 60, need);
    // A scale beyond four times the width is not taken.
    EXPECT_EQ(scaleWith(8, 100), narrow);
}

TEST_F(VoiceSpacing, LeftTimeInsideTheFirstMeasureLeavesRoomForADoubleFlat)
{
    AddTrack(1, {{0, 60, 120}, {240, 62, 120}}, 10);
    CStaffLayout& layout = Layout({1}, 2);
    const MeasureSlot& slot = layout.GetSlot(1);
    const int barX = layout.GetSlot(0).xOrigin + ((layout.GetSlot(0).pixelsPerWhole * 32 + 16) >> 5);
    EXPECT_EQ(layout.GetOriginX(), barX - layout.GetMetrics().headWidth / 6);

    layout.SetLeftTime(m_song->GetMeterKeyMap()->MBTToTicks(2, 3, 0));
    ASSERT_EQ(layout.RebuildLayout(-1, 2, 100000), -1);
    EXPECT_EQ(layout.GetOriginX(),
              slot.xOrigin + ((16 * slot.pixelsPerWhole + 16) >> 5) - layout.GetMetrics().doubleFlatWidth - 1);
}

TEST_F(VoiceSpacing, RowStopsWhereTheWidthEnds)
{
    AddTrack(1, {}, 10);
    CStaffLayout& layout = Layout({1});
    ASSERT_EQ(layout.GetLastSlot(), 30);
    const int width = layout.GetSlot(6).xOrigin - layout.GetOriginX();
    ASSERT_EQ(layout.RebuildLayout(-1, 1, width), -1);
    EXPECT_GE(layout.GetLastSlot(), 4);
    EXPECT_LE(layout.GetLastSlot(), 6);
}

} // namespace
