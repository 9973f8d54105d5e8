/*
 * Removes whole tracks, and supplies the target and duplication helpers that the wipe command uses
 * as well. Prepare duplicates the clips of the targets, and the targets without clips, before
 * Apply destroys anything. Apply walks the selected tracks, or takes the current track alone when
 * nothing is selected.
 */
#include "editing/CmdTrackKill.h"

#include "editing/CmdSetTrackProperty.h"
#include "editing/DuperSwapper.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

std::vector<CTrack*> TrackCommandTargets(CSelection* selection)
{
    std::vector<CTrack*> targets;
    const int current = CurrentTrackOf(selection);
    const CDict<int, CTrack*>& tracks = selection->GetSong()->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* track = tracks.GetValueAt(i);
        // One test covers both conditions, so a track that is selected and also current is listed
        // once.
        if (selection->IsTrackInSelection(track->GetNumber()) || track->GetNumber() == current)
            targets.push_back(track);
    }
    return targets;
}

bool DuplicateTargetClips(const std::vector<CTrack*>& tracks, CDuperSwapper* swapper, bool withEmptyTracks)
{
    for (CTrack* track : tracks) {
        const CWArray<CStream*>& clips = track->GetStreams();
        if (clips.IsEmpty()) {
            // An empty track has no clip through which it could be duplicated, so it is duplicated
            // directly if the caller is going to change the track itself.
            if (withEmptyTracks && !swapper->DupTrack(track->GetNumber(), nullptr))
                return false;
            continue;
        }
        for (int i = 0; i < clips.GetCount(); ++i)
            if (!swapper->DupStreamWithLinked(clips.GetAt(i), nullptr))
                return false;
    }
    return true;
}

bool CCmdTrackKill::Prepare(CSelection* selection, CDuperSwapper* swapper)
{
    return DuplicateTargetClips(TrackCommandTargets(selection), swapper, true);
}

bool CCmdTrackKill::Apply(CSelection* working)
{
    if (working->HasAnySelection())
        return working->ForEachTrack(this);
    CTrack* current = working->GetSong()->GetTrack(CurrentTrackOf(working));
    // Without a current track the command fails instead of succeeding with no change.
    return current && OnTrack(working, current) == walkRemoved;
}

int CCmdTrackKill::OnTrack(CSelection*, CTrack* track)
{
    const CWArray<CStream*>& clips = track->GetStreams();
    // The entries for the clips and the track are dropped before the track is destroyed, while the
    // pointers are still valid.
    for (int i = 0; i < clips.GetCount(); ++i)
        DropStreamCopy(clips.GetAt(i));
    DropTrackCopy(track);
    CTrack::Destroy(track);
    return walkRemoved;
}
