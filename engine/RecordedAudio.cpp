// Recorded audio into clips (see RecordedAudio.h).
#include "engine/RecordedAudio.h"

#include "audio/AudChannels.h"
#include "audio/AudEvent.h"
#include "audio/AudTrack.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

namespace {
CTrack* TrackOfInput(CSeq& song, int input)
{
    auto& tracks = song.GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* track = tracks.GetValueAt(i);
        if (track && track->IsRecordArmed() && track->GetAudioInput() == input)
            return track;
    }
    return nullptr;
}
}  // namespace

void TakeRecordedAudio(CSeq& song, std::vector<CStream*>& finished)
{
    for (int input = 0; input < CAudChannels::GetInputCount(); ++input) {
        CAudTrack scratch;
        std::vector<int64_t> starts;
        if (!CAudChannels::GetRecordEvents(input, scratch, starts) || scratch.GetLength() == 0)
            continue;
        if (CTrack* track = TrackOfInput(song, input)) {
            int take = 0;
            for (int i = 0; i < scratch.GetLength(); ++i) {
                CStream* clip = CStream::Create(track, 1, true);
                if (!clip)
                    continue;
                take = i > 0 && starts[static_cast<size_t>(i)] == starts[static_cast<size_t>(i - 1)] ? take + 1 : 0;
                clip->SetTakeNumber(take);
                CAudEvent* clone = scratch.GetAt(i)->CreateClone();
                CEvent e;
                if (clone)
                    e.InitAudio(clone);
                int32_t tick = song.SamplesToTicks(starts[static_cast<size_t>(i)]);
                e.SetTime(tick);
                if (!clone || !clip->InsertEvents(clip->FindTimeAfter(tick), e, 1)) {
                    // A clip without its audio would be an empty clip in the track: it goes.
                    CStream::Destroy(clip);
                    break;
                }
                try {
                    finished.push_back(clip);
                } catch (...) {
                }
            }
        }
        while (scratch.GetLength() > 0) {
            CAudEvent::Destroy(scratch.GetAt(0));
            scratch.RemoveAt(0);
        }
    }
}
