// Wipe: removes the clips of the target tracks; the tracks stay with their names and settings.
#pragma once

#include "editing/Command.h"
#include "editing/Selection.h"
#include "resources/CommandIds.h"

class CCmdTrackWipe : public CCommand, public IForEachTrack {
public:
    static constexpr int kCommandId = ID_TRACK_WIPE;

    int GetCommandId() override { return kCommandId; }
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;
    int OnTrack(CSelection* selection, CTrack* track) override;
};
