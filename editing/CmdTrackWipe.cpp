/*
 * Empties the target tracks of clips but keeps the tracks. Prepare duplicates the affected clips
 * with the helpers of the kill command, Apply destroys them through OnTrack, and the views are
 * told about each target track only if that succeeded.
 */
#include "editing/CmdTrackWipe.h"

#include "editing/CmdSetTrackProperty.h"
#include "editing/CmdTrackKill.h"
#include "editing/Hints.h"
#include "editing/SongDocument.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

bool CCmdTrackWipe::Prepare(CSelection* selection, CDuperSwapper* swapper)
{
    // Tracks without clips are left out, since a wipe has nothing to remove from them.
    return DuplicateTargetClips(TrackCommandTargets(selection), swapper, false);
}

bool CCmdTrackWipe::Apply(CSelection* working)
{
    const int current = CurrentTrackOf(working);
    bool ok;
    if (working->HasAnySelection()) {
        ok = working->ForEachTrack(this);
    } else {
        CTrack* track = working->GetSong()->GetTrack(current);
        // OnTrack reports walkNext here because the track itself survives.
        ok = track && OnTrack(working, track) == walkNext;
    }
    if (ok)
        if (ISongDocument* doc = working->GetOwner())
            for (int n = 0; n <= 255; ++n)
                if (working->IsTrackInSelection(n) || n == current)
                    doc->NotifyViews(nullptr, hintTrackReplaced, n);
    return ok;
}

int CCmdTrackWipe::OnTrack(CSelection*, CTrack* track)
{
    CWArray<CStream*>& clips = track->GetStreams();
    // The array is held by reference and its first clip is taken each time; the loop ends because
    // destroying a clip also takes it out of its track.
    while (!clips.IsEmpty()) {
        CStream* clip = clips.GetAt(0);
        DropStreamCopy(clip);
        CStream::Destroy(clip);
    }
    return walkNext;
}
