#include "editing/SplitAudioEvent.h"

#include "audio/AudEvent.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"

ESplitAudio SplitAudioEvent(CStream* clip, int index, int64_t sample)
{
    int64_t start = 0, end = 0;
    const CEvent* found = clip ? clip->GetEventSamples(index, &start, &end) : nullptr;
    const CSeq* song = clip ? clip->GetSeq() : nullptr;
    if (!found || !song || found->GetType() != CEvent::Audio || !found->GetAudEvent() || sample <= start ||
        sample >= end)
        return splitAudioNone;
    // Both pieces are copies with audio of their own: the clip's event may share nothing with
    // the pieces, whose audio the undo history keeps.
    CEvent head;
    if (!clip->GetEvent(head, index))
        return splitAudioFailed;
    CEvent tail(head);
    CAudEvent* headAudio = head.GetAudEvent();
    CAudEvent* tailAudio = tail.GetAudEvent();
    if (!headAudio || !tailAudio)
        return splitAudioFailed;
    const int64_t at = sample - start, length = headAudio->GetDuration();
    if (!headAudio->Delete(at, length) || !tailAudio->Delete(0, at))
        return splitAudioFailed;
    tail.SetStartSample(song, sample, false);
    // The tail goes in first, so that a failure leaves the event whole.
    if (!clip->AppendEvent(tail))
        return splitAudioFailed;
    if (!clip->SetEvent(index, head)) {
        clip->DeleteEvents(clip->GetEventCount() - 1, 1);
        return splitAudioFailed;
    }
    return splitAudioDone;
}
