// Kill: removes the target tracks (the selected ones and the current track) with their clips.
#pragma once

#include <vector>

#include "editing/Command.h"
#include "editing/Selection.h"
#include "resources/CommandIds.h"

class CCmdTrackKill : public CCommand, public IForEachTrack {
public:
    static constexpr int kCommandId = ID_TRACK_KILL;

    int GetCommandId() override { return kCommandId; }
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;
    int OnTrack(CSelection* selection, CTrack* track) override;
};

// The tracks of the song that the selection holds, and the current track, in ascending number.
std::vector<CTrack*> TrackCommandTargets(CSelection* selection);
// Duplicates every clip of the tracks with the clips linked to it; tracks without clips are
// duplicated themselves when withEmptyTracks.
bool DuplicateTargetClips(const std::vector<CTrack*>& tracks, CDuperSwapper* swapper, bool withEmptyTracks);
