#include "editing/WipeRange.h"

#include "audio/AudEvent.h"
#include "editing/SplitAudioEvent.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"

#include <algorithm>
#include <vector>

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

    if (song && clip->GetAudioEventCount() > 0) {
        // Each audio event across the range is split at its edges; the pieces outside stay (the
        // later ones appended at the end), the piece inside goes.
        std::vector<int> inside;
        const int count = clip->GetEventCount();
        for (int i = 0; i < count; ++i) {
            int64_t start = 0, end = 0;
            const CEvent* e = clip->GetEventSamples(i, &start, &end);
            if (!e || e->GetType() != CEvent::Audio || !e->GetAudEvent() || end <= fromSample || start >= afterSample)
                continue;
            int middle = i;
            const ESplitAudio head = SplitAudioEvent(clip, i, fromSample);
            if (head == splitAudioFailed)
                continue;
            if (head == splitAudioDone)
                middle = clip->GetEventCount() - 1;
            if (SplitAudioEvent(clip, middle, afterSample) == splitAudioFailed) {
                // Out of memory: the audio after the range must not go with the middle.
                audioChanged = audioChanged || head == splitAudioDone;
                continue;
            }
            inside.push_back(middle);
            audioChanged = true;
        }
        std::sort(inside.begin(), inside.end());
        for (auto it = inside.rbegin(); it != inside.rend(); ++it)
            clip->DeleteEvents(*it, 1);
        if (audioChanged)
            clip->Sort();
        changed = audioChanged;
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
    return changed;
}
