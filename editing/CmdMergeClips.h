// Combine: the events of every selected clip go into one new clip, at their own times, in the track
// of the first clip in track and time order; the combined clips go and the new clip ends up
// selected whole.
#pragma once

#include <vector>

#include "editing/Command.h"
#include "editing/SelectionCallbacks.h"
#include "resources/CommandIds.h"

class CCmdMergeClips : public CCommand, IForEachStream {
public:
    static constexpr int kCommandId = ID_CLIPS_COMBINE;
    const char* GetName() override;
    int GetCommandId() override { return kCommandId; }
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;

private:
    int OnStream(CSelection* selection, CStream* clip) override;

    CSelection* m_selection = nullptr;
    CStream* m_made = nullptr;
    // The first walk gathers the clips, the second removes them once merged.
    bool m_removing = false;
    std::vector<CStream*> m_clips;
};
