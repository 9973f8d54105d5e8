// WipeRange: what overwrite and auto-punch recording take out of a clip. MIDI events starting in
// the range go; audio events are cut at the range's edges in sample frames.
#include "EditFixture.h"

#include "audio/AudEvent.h"
#include "editing/WipeRange.h"

#include <tuple>

namespace {

constexpr int32_t kFrom = 960, kThru = 1919;

class WipeRangeTest : public EditFixture {
protected:
    int64_t S(int32_t tick) const { return song->TicksToSamples(tick); }
    CStream* Clip()
    {
        CTrack* t = song->GetTrack(1) ? song->GetTrack(1) : CTrack::Create(song, 1);
        return CStream::Create(t, 16, true);
    }
    // An audio event on a tick lasting until another tick's sample.
    static CEvent Audio(const CSeq* song, int32_t tick, int32_t endTick)
    {
        CAudEvent* a = CAudEvent::Create();
        a->SetDuration(song->TicksToSamples(endTick) - song->TicksToSamples(tick));
        CEvent e;
        e.InitAudio(a);
        e.SetTime(tick);
        return e;
    }
    // (kind, tick, start sample, end sample) of each event, in clip order.
    static std::vector<std::tuple<int, int32_t, int64_t, int64_t>> Contents(CStream* clip)
    {
        std::vector<std::tuple<int, int32_t, int64_t, int64_t>> out;
        for (int i = 0; i < clip->GetEventCount(); ++i) {
            int32_t at = 0;
            int64_t s = 0, e = 0;
            const CEvent* ev = clip->GetEventPtr(i, &at);
            clip->GetEventSamples(i, &s, &e);
            out.emplace_back(ev->GetType(), at, s, e);
        }
        return out;
    }
};

TEST_F(WipeRangeTest, MidiEventsStartingInTheRangeGoAndTheRestStays)
{
    CStream* clip = AddClip(1, {0, 959, 960, 1500, 1919, 1920});
    EXPECT_TRUE(WipeRange(clip, kFrom, kThru));
    std::vector<int32_t> left;
    for (auto& [kind, tick, s, e] : Contents(clip))
        left.push_back(tick);
    EXPECT_EQ(left, (std::vector<int32_t>{0, 959, 1920}));
    // Nothing inside: unchanged, and said so.
    EXPECT_FALSE(WipeRange(clip, kFrom, kThru));
}

TEST_F(WipeRangeTest, AudioEventsAreCutAtTheRangesEdges)
{
    struct Case {
        const char* name;
        int32_t tick, endTick;
        // What is left: (tick, end tick) of each audio part, in time order.
        std::vector<std::pair<int32_t, int32_t>> parts;
    };
    const Case cases[] = {
        {"wholly inside", 1000, 1500, {}},
        {"starts before, ends inside", 480, 1440, {{480, 960}}},
        {"starts inside, ends after", 1440, 2400, {{1920, 2400}}},
        {"spans the range", 0, 2880, {{0, 960}, {1920, 2880}}},
        {"after the range", 1920, 2400, {{1920, 2400}}},
        {"ends where the range starts", 0, 960, {{0, 960}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStream* clip = Clip();
        clip->AppendEvent(Audio(song, c.tick, c.endTick));
        const bool inside = c.parts.size() != 1 || c.parts[0] != std::make_pair(c.tick, c.endTick);
        EXPECT_EQ(WipeRange(clip, kFrom, kThru), inside);
        std::vector<std::tuple<int, int32_t, int64_t, int64_t>> want;
        for (auto [from, to] : c.parts)
            want.emplace_back(CEvent::Audio, from, S(from), S(to));
        EXPECT_EQ(Contents(clip), want);
        CStream::Destroy(clip);
    }
}

// A clip with both kinds: the MIDI events to delete are found after the audio event inside the
// range is gone. Indexes taken before that deletion pointed one event too far and took the note
// after the range with them.
TEST_F(WipeRangeTest, MidiAfterTheRangeSurvivesAnAudioEventDeletedFromTheSameClip)
{
    CStream* clip = Clip();
    clip->AppendEvent(Note(0, 59));
    clip->AppendEvent(Audio(song, 960, 1200));
    clip->AppendEvent(Note(1000, 60));
    clip->AppendEvent(Note(2000, 62));
    EXPECT_TRUE(WipeRange(clip, kFrom, kThru));
    std::vector<std::pair<int, int32_t>> left;
    for (auto& [kind, tick, s, e] : Contents(clip))
        left.emplace_back(kind, tick);
    EXPECT_EQ(left, (std::vector<std::pair<int, int32_t>>{{CEvent::Note, 0}, {CEvent::Note, 2000}}));
}

// An audio event that spans the range gets its tail appended: the clip is sorted again, with
// the MIDI events between head and tail in their places.
TEST_F(WipeRangeTest, ASpanningAudioEventLeavesAHeadAndATailAroundTheMidiLeft)
{
    CStream* clip = Clip();
    clip->AppendEvent(Audio(song, 0, 2880));
    clip->AppendEvent(Note(100, 60));
    clip->AppendEvent(Note(1200, 61));
    clip->AppendEvent(Note(2500, 62));
    EXPECT_TRUE(WipeRange(clip, kFrom, kThru));
    std::vector<std::pair<int, int32_t>> left;
    for (auto& [kind, tick, s, e] : Contents(clip))
        left.emplace_back(kind, tick);
    EXPECT_EQ(left, (std::vector<std::pair<int, int32_t>>{
                        {CEvent::Audio, 0}, {CEvent::Note, 100}, {CEvent::Audio, 1920}, {CEvent::Note, 2500}}));
}

} // namespace
