/*
 * Carries a strip's mix values to the track, as stored settings or live messages, and into a
 * snapshot's working copies. Both snapshot functions first clear the controllers already at the
 * time from the copies, drop copies left without events, and take the first survivor as target,
 * falling back to a new clip on a copy of the track. SnapshotMixControls makes the clip copies
 * itself and writes the values; BusSnapshotTarget works on a set of copies it is given and leaves
 * the writing to its caller.
 */
#include "console/TrackMix.h"

#include "console/ConsoleControl.h"
#include "document/PlayTransport.h"
#include "document/TunemillDoc.h"
#include "editing/DuperSwapper.h"
#include "editing/Hints.h"
#include "editing/LiveSends.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

namespace {

// The transport of the track's document (the document given, else the one of its song): where its
// live sends go and which tells whether its song plays; that of no engine for a song without one.
IPlayTransport& TransportOf(CTunemillDoc* document, const CTrack* track)
{
    if (!document && track)
        document = CTunemillDoc::FromSong(track->GetSeq());
    return document ? document->Transport() : IPlayTransport::None();
}

void SendController(ILiveSends& sends, CTrack* track, int controller, float value)
{
    CEvent e;
    e.InitWithData(CEvent::Control, controller, ConsoleEventValue(value));
    sends.SendTrackEventNow(track, e);
}

} // namespace

bool ApplyVolumeOrPan(CTunemillDoc* document, CView* sender, CTrack* track, int controller, float value)
{
    if (!track)
        return false;
    CSeq* song = track->GetSeq();
    IPlayTransport& transport = TransportOf(document, track);
    // Storing needs both Now at 0 and a song that is not playing: at Now 480 with the transport
    // stopped, the value is still only sent.
    if ((song && song->GetNow() != 0) || transport.IsSongPlaying(song)) {
        SendController(transport, track, controller, value);
        return false;
    }
    // Whatever is not controller 7 is taken as pan, so callers must pass 7 or 10 only.
    if (controller == kMixVolume)
        SetTrackVolume(transport, *track, ConsoleEventValue(value));
    else
        SetTrackPan(transport, *track, ConsoleEventValue(value));
    // Only a document passed in is notified; one found through the song serves just for its
    // transport.
    if (document)
        document->NotifyViews(sender, hintTrackVolPan, track->GetNumber());
    return true;
}

void SendTrackController(CTrack* track, int controller, float value)
{
    if (track)
        SendController(TransportOf(nullptr, track), track, controller, value);
}

bool RemoveControllerAt(CStream* clip, int32_t time, int number, int channel)
{
    if (!clip)
        return false;
    bool removed = false;
    int i = clip->FindTime(time);
    int end = clip->FindTimeAfter(time);
    while (i < end) {
        const CEvent* e = clip->GetEventPtr(i, nullptr);
        // After a deletion the next event slides into index i, so i stays and end shrinks: with
        // the range 5 to 8, deleting 5 leaves 5 to 7. A refused deletion falls through to ++i,
        // which keeps the loop finite.
        if (e && e->GetType() == CEvent::Control && e->GetParamNumber() == number && e->GetChannel() == channel &&
            clip->DeleteEvents(i, 1)) {
            removed = true;
            --end;
            continue;
        }
        ++i;
    }
    return removed;
}

CStream* CopyFirstClip(CDuperSwapper* swapper, CStream* clip)
{
    CStream* copy = nullptr;
    // A clip already copied gives the same copy again, so successive edits in one snapshot add up
    // instead of starting over.
    if (swapper->GetStreamCopies().Lookup(clip, copy))
        return copy;
    if (!swapper->DupStreamWithLinked(clip, &copy) || !copy)
        return nullptr;
    copy->Unlink();
    return copy;
}

bool SnapshotMixControls(CDuperSwapper* swapper, CTrack* track, int32_t time, const SMixControls& controls)
{
    if (!swapper || !track)
        return false;
    // A track without a channel of its own (negative) has its controllers matched on channel 0.
    int channel = track->GetChannel() < 0 ? 0 : track->GetChannel();
    CStream* target = nullptr;
    CWArray<CStream*>& clips = track->GetStreams();
    for (int c = 0; c < clips.GetCount(); ++c) {
        CStream* clip = clips.GetAt(c);
        if (!clip->IsListed() || clip->GetStartTime() > time)
            continue;
        CStream* copy = CopyFirstClip(swapper, clip);
        if (!copy)
            return false;
        // At time 0 volume and pan belong to the track's settings, so their events are neither
        // removed here nor written below.
        if (time != 0) {
            RemoveControllerAt(copy, time, kMixPan, channel);
            RemoveControllerAt(copy, time, kMixVolume, channel);
        }
        RemoveControllerAt(copy, time, kMixChorus, channel);
        RemoveControllerAt(copy, time, kMixReverb, channel);
        if (copy->GetEventCount() == 0) {
            // The swapper must let go of the copy before it is destroyed, or it would keep a
            // dangling pointer.
            swapper->DropStreamCopy(copy);
            CStream::Destroy(copy);
            continue;
        }
        // The loop goes on once a target is found, because old values at this time must leave the
        // later clips too.
        if (!target)
            target = copy;
    }
    if (!target) {
        CTrack* trackCopy = nullptr;
        if (!swapper->DupTrack(track->GetNumber(), &trackCopy) || !trackCopy)
            return false;
        target = CStream::Create(trackCopy, 1, true);
        if (!target)
            return false;
        swapper->NoteStreamInserted(target);
    }
    if (time != 0) {
        if (controls.volume)
            controls.volume->WriteValueAt(time, target);
        if (controls.pan)
            controls.pan->WriteValueAt(time, target);
    }
    if (controls.chorus)
        controls.chorus->WriteValueAt(time, target);
    if (controls.reverb)
        controls.reverb->WriteValueAt(time, target);
    return true;
}

CStream* BusSnapshotTarget(CDuperSwapper* swapper, CSet<CStream*>* copies, int track, int32_t time,
                           const SControllerAt* controllers, int count)
{
    if (!swapper)
        return nullptr;
    CStream* target = nullptr;
    // i moves on only past a copy that stays in the set; after a removal the next copy stands at
    // the same index. A null set goes straight to the new clip.
    for (int i = 0; copies && i < copies->GetCount();) {
        CStream* copy = copies->GetAt(i);
        if (copy->GetStartTime() > time) {
            ++i;
            continue;
        }
        for (int k = 0; k < count; ++k)
            RemoveControllerAt(copy, time, controllers[k].number, controllers[k].channel);
        if (copy->GetEventCount() == 0) {
            swapper->DropStreamCopy(copy);
            CStream::Destroy(copy);
            copies->Remove(copy);
            continue;
        }
        if (!target)
            target = copy;
        ++i;
    }
    if (target)
        return target;
    CTrack* trackCopy = nullptr;
    if (track < 0 || !swapper->DupTrack(track, &trackCopy) || !trackCopy)
        return nullptr;
    target = CStream::Create(trackCopy, 1, true);
    if (!target)
        return nullptr;
    swapper->NoteStreamInserted(target);
    // In the set, the new clip is considered by later calls that share it.
    if (copies)
        copies->Add(target, false);
    return target;
}
