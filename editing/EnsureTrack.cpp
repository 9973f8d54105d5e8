/*
 * Looks the track up first and creates it, or its first clip, only where missing, so a repeated
 * call adds nothing.
 */
#include "editing/EnsureTrack.h"

#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

CTrack* EnsureTrackWithStream(CSeq* song, int number)
{
    if (!song || number < 0 || number > 255)
        return nullptr;
    CTrack* track = song->GetTrack(number);
    if (!track)
        track = CTrack::Create(song, number);
    if (track && track->GetStreams().IsEmpty() && !CStream::Create(track, 16, true))
        return nullptr;
    return track;
}
