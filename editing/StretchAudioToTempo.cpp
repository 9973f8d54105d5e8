#include "editing/StretchAudioToTempo.h"

#include "audio/AudEvent.h"
#include "editing/AudProgressSinks.h"
#include "editing/StretchAudioEvent.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <climits>
#include <cmath>
#include <set>
#include <vector>

namespace {

// The position of a sample on the old map as a tick with its fraction, then that position's
// sample on the new map: ticks are too coarse for a sample-exact end.
double SampleOnNewMap(const CTempoMap& oldMap, const CTempoMap& newMap, int64_t sample)
{
    const int clamped = static_cast<int>(std::min<int64_t>(sample, INT_MAX - 1));
    int tick = oldMap.SamplesToTicks(clamped);
    // SamplesToTicks may round: step back to the tick at or before the sample.
    while (tick > 0 && oldMap.TicksToSamples(tick) > clamped)
        --tick;
    const double a = oldMap.TicksToSamples(tick), b = oldMap.TicksToSamples(tick + 1);
    const double fraction = b > a ? (static_cast<double>(sample) - a) / (b - a) : 0.0;
    const double na = newMap.TicksToSamples(tick), nb = newMap.TicksToSamples(tick + 1);
    return na + fraction * (nb - na);
}

struct STempoStretch {
    CStream* clip;
    int index;
    double ratio;
};

} // namespace

double TempoStretchRatio(const CTempoMap& oldMap, const CTempoMap& newMap, int tick, int64_t samples)
{
    if (samples <= 0)
        return 1.0;
    const int64_t start = oldMap.TicksToSamples(tick);
    const double newStart = newMap.TicksToSamples(tick);
    const double newEnd = SampleOnNewMap(oldMap, newMap, start + samples);
    return (newEnd - newStart) / static_cast<double>(samples);
}

int StretchAudioToTempoHook(const CTempoMap& oldMap, const CTempoMap& newMap, CSeq* song)
{
    if (!song)
        return 1;
    // What changes length, found first: the progress box counts the stretches.
    std::vector<STempoStretch> items;
    std::set<const CAudEvent*> seen;
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int t = 0; t < tracks.GetCount(); ++t) {
        CTrack* track = tracks.GetValueAt(t);
        for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
            CStream* clip = track->GetStreams().GetAt(c);
            for (int i = 0; i < clip->GetEventCount(); ++i) {
                int32_t tick = 0;
                const CEvent* e = clip->GetEventPtr(i, &tick);
                const CAudEvent* audio = e && e->GetType() == CEvent::Audio ? e->GetAudEvent() : nullptr;
                // Linked clips show the same engine clip: it is stretched once.
                if (!audio || !seen.insert(audio).second)
                    continue;
                const int64_t length = audio->GetDuration();
                const double ratio = TempoStretchRatio(oldMap, newMap, tick, length);
                // Less than half a sample of difference over the whole event is no change.
                if (std::fabs(ratio - 1.0) * static_cast<double>(length) >= 0.5)
                    items.push_back({clip, i, ratio});
            }
        }
    }
    if (items.empty())
        return 1;
    CNestedProgressGuard progress(static_cast<int32_t>(items.size()));
    for (const STempoStretch& item : items)
        if (!StretchAudioEventHook(item.clip, item.index, nullptr, item.ratio, 0.0))
            return 0;
    return 1;
}
