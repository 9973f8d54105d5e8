// Whether a selection holds audio to process: selected audio events overlapping the selection's
// sample range count, one that only touches its start or end does not, those of a track not
// selected never do.
#include "EditFixture.h"

#include "audio/AudEvent.h"
#include "editing/FindAudioEvents.h"

namespace {

class FindAudioEventsTest : public EditFixture {
protected:
    // Puts the clip on track 1, making the track on first use, and gives it one audio event per
    // pair. A pair runs from its first sample up to, but not including, its second, so {0, beat}
    // is an event of beat samples.
    CStream* Clip(std::vector<std::pair<int64_t, int64_t>> events)
    {
        CTrack* t = song->GetTrack(1) ? song->GetTrack(1) : CTrack::Create(song, 1);
        CStream* clip = CStream::Create(t, 16, true);
        for (auto [from, to] : events) {
            CAudEvent* a = CAudEvent::Create();
            a->SetDuration(to - from);
            CEvent e;
            e.InitAudio(a);
            // The start is kept in ticks but the length in samples, so starts are chosen on whole
            // beats, where the two units meet.
            e.SetTime(song->SamplesToTicks(from));
            clip->AppendEvent(e);
        }
        return clip;
    }
};

} // namespace

TEST_F(FindAudioEventsTest, CountsSelectedAudioOverlappingTheRange)
{
    song->SetTimebase(480);
    const int64_t beat = song->TicksToSamples(480);
    CStream* clip = Clip({{0, beat}, {2 * beat, 3 * beat}, {4 * beat, 5 * beat}});
    struct Case {
        const char* what;
        int64_t from, thru;
        bool selectAll;
        int count;
    } cases[] = {
        {"all three", 0, 5 * beat, true, 3},
        {"between two: the first ends at its start, the second begins at its end", beat, 2 * beat, true, 0},
                {"one sample into the second", beat, 2 * beat + 1, true, 1},
        {"the last sample of the first", beat - 1, beat, true, 1},
        {"its track not selected", 0, 5 * beat, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The selection outlives a pass; without this, what earlier cases selected would still be
        // there in the last one.
        Sel()->SelectNone();
        if (c.selectAll) {
            Sel()->SelectTrack(1, true);
            for (int i = 0; i < clip->GetEventCount(); ++i)
                Sel()->SelectEvent(clip, i);
        }
        Sel()->SetSampleRange(c.from, c.thru);
        // Starting at -1 shows that the count is written even when nothing is found.
        int count = -1;
        EXPECT_EQ(FindAudioEvents(Sel(), &count), c.count > 0);
        EXPECT_EQ(count, c.count);
        // The count pointer may be left out.
        EXPECT_EQ(FindAudioEvents(Sel()), c.count > 0);
    }
}
