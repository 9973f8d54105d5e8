#include "editing/WipeRange.h"

#include "audio/AudEvent.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"

#include <vector>

namespace {

// A copy of an audio event's clip that keeps `samples` from its own start (keepTail false) or
// its last `samples` (keepTail true), placed at `tick`; null when out of memory.
bool MakeAudioPart(const CAudEvent& source, int64_t samples, bool keepTail, int32_t tick, const CEvent& like,
                   CEvent& out)
{
    CAudEvent* part = source.CreateClone();
    if (!part)
        return false;
    part->SetDuration(samples);
    if (keepTail) {
        // The tail starts right on its tick.
        part->SetHotSpot(0);
        part->SetAnchorPoint(0);
    }
    out = CEvent();
    out.InitAudio(part);
    out.SetTime(tick);
    out.SetAudioVelocity(like.GetAudioVelocity());
    return true;
}

} // namespace

bool WipeRange(CStream* clip, int32_t from, int32_t thru)
{
    if (!clip || thru < from)
        return false;
    const CSeq* song = clip->GetSeq();
    const int32_t after = thru == INT32_MAX ? thru : thru + 1;
    const int64_t fromSample = song ? song->TicksToSamples(from) : 0;
    const int64_t afterSample = song ? song->TicksToSamples(after) : 0;
    bool changed = false;
    bool audioChanged = false;
    std::vector<CEvent> appended;

    if (song && clip->GetAudioEventCount() > 0) {
        for (int i = 0; i < clip->GetEventCount(); ++i) {
            int64_t start = 0, end = 0;
            const CEvent* e = clip->GetEventSamples(i, &start, &end);
            if (!e || e->GetType() != CEvent::Audio || !e->GetAudEvent())
                continue;
            if (end <= fromSample || start >= afterSample)
                continue;
            const CEvent original(*e);
            const CAudEvent& audio = *original.GetAudEvent();
            int32_t tick = 0;
            clip->GetEventPtr(i, &tick);
            const bool startsBefore = start < fromSample;
            const bool endsAfter = end > afterSample;
            if (endsAfter) {
                CEvent tail;
                if (MakeAudioPart(audio, end - afterSample, true, after, original, tail))
                    appended.push_back(std::move(tail));
            }
            if (startsBefore) {
                CEvent head;
                if (!MakeAudioPart(audio, fromSample - start, false, tick, original, head) || !clip->SetEvent(i, head))
                    continue;
            } else {
                clip->DeleteEvents(i, 1);
                --i;
            }
            audioChanged = true;
        }
        changed = audioChanged || !appended.empty();
    }

    // Found after the audio deletions: indexes taken before them would point past the events meant.
    const int first = clip->FindTime(from);
    const int last = thru == INT32_MAX ? clip->GetEventCount() : clip->FindTimeAfter(thru);
    if (audioChanged) {
        for (int i = last - 1; i >= first; --i) {
            const CEvent* e = clip->GetEventPtr(i, nullptr);
            if (e && e->GetType() != CEvent::Audio) {
                clip->DeleteEvents(i, 1);
                changed = true;
            }
        }
    } else if (last > first) {
        clip->DeleteEvents(first, last - first);
        changed = true;
    }

    if (!appended.empty()) {
        for (const CEvent& e : appended)
            clip->AppendEvent(e);
        clip->Sort();
    }
    return changed;
}
