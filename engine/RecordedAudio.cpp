// Recorded audio into clips (see RecordedAudio.h).
#include "engine/RecordedAudio.h"

#include "audio/AudChannels.h"
#include "audio/AudEvent.h"
#include "audio/AudMaterial.h"
#include "audio/AudStoreFile.h"
#include "audio/AudTrack.h"
#include "audio/AudTransport.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

namespace {
// Moves recorded audio from the transport's input channels into new clips of the song. For each
// input the events are fetched into a scratch track, cloned into clips of the first armed track
// using that input, and listed in finished with their loop pass. Whatever finds no track or fails
// on the way is noted in the loss record, and the scratch events are destroyed at the end.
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

// Gives the path of the first segment's file, or an empty string when the event has no material,
// segment or file.
std::string StorePath(const CAudEvent* event)
{
    const AudMaterialPtr material = event ? event->GetMaterial() : nullptr;
    if (!material || material->GetSegments().empty() || !material->GetSegments()[0].file)
        return std::string();
    return material->GetSegments()[0].file->GetPath();
}

// A clip of the track holding the recorded audio from its start sample; null when it cannot be made.
CStream* MakeTake(CSeq& song, CTrack* track, CAudEvent* recorded, int64_t start, int takeNumber)
{
    CStream* clip = CStream::Create(track, 1, true);
    if (!clip)
        return nullptr;
    clip->SetTakeNumber(takeNumber);
    // The clip gets a clone because the caller destroys the recorded event afterwards.
    CAudEvent* clone = recorded->CreateClone();
    if (!clone) {
        CStream::Destroy(clip);
        return nullptr;
    }
    CEvent e;
    e.InitAudio(clone);
    // The tick before the sample, the rest held by the clip's hot spot: the audio begins on the
    // very sample it was heard at.
    e.SetStartSample(&song, start, false);
    if (!clip->InsertEvents(clip->FindTimeAfter(e.GetTime()), e, 1)) {
        // A clip without its audio would be an empty clip in the track: it goes.
        CStream::Destroy(clip);
        return nullptr;
    }
    return clip;
}
}  // namespace

void TakeRecordedAudio(CAudTransport& transport, CSeq& song, std::vector<CStream*>& finished, std::vector<int>& passes, SRecordedAudioLoss& loss)
{
    CAudChannels& channels = transport.GetChannels();
    if (transport.TakeRecordLoss())
        loss.incomplete = true;
    for (int input = 0; input < channels.GetInputCount(); ++input) {
        CAudTrack scratch;
        std::vector<int64_t> starts;
        std::vector<int> inputPasses;
        if (!channels.GetRecordEvents(input, scratch, starts, &inputPasses) || scratch.GetLength() == 0)
            continue;
        CTrack* track = TrackOfInput(song, input);
        int take = 0;
        for (int i = 0; i < scratch.GetLength(); ++i) {
            CAudEvent* recorded = scratch.GetAt(i);
            const size_t at = static_cast<size_t>(i);
            // Counts up while neighbours share a start: starts of 0, 0, 0 and 48000 give takes 0,
            // 1, 2 and 0. Equal starts that are not next to each other begin again at 0.
            take = i > 0 && starts[at] == starts[at - 1] ? take + 1 : 0;
            CStream* clip = track ? MakeTake(song, track, recorded, starts[at], take) : nullptr;
            bool kept = false;
            if (clip) {
                try {
                    finished.push_back(clip);
                    // Keeps passes level with finished, filling clips listed earlier without a
                    // pass with 0, so that one index serves both lists.
                    passes.resize(finished.size() - 1, 0);
                    passes.push_back(inputPasses[at]);
                    kept = true;
                } catch (...) {
                    // If adding the pass failed, the clip is already listed and must come off
                    // before it is destroyed. If listing it failed, the last entry is another clip
                    // and stays.
                    if (!finished.empty() && finished.back() == clip)
                        finished.pop_back();
                    CStream::Destroy(clip);
                }
            }
            if (!kept) {
                try {
                    loss.unplaced.push_back({input, StorePath(recorded)});
                } catch (...) {
                    // With no memory even for the entry, the flag still reports that something was
                    // lost.
                    loss.incomplete = true;
                }
            }
        }
        while (scratch.GetLength() > 0) {
            CAudEvent::Destroy(scratch.GetAt(0));
            scratch.RemoveAt(0);
        }
    }
}
