// Apply MIDI Effects: every selected MIDI track's chain of MIDI effects rendered into the track's
// events, so that the track holds what playback through its effects sends, as one undo step; on
// request the chains are emptied afterwards (not part of the undo step).
#pragma once

#include "editing/Command.h"
#include "editing/SelectionCallbacks.h"

#include <vector>

class CMidiFxChain;
class CSeq;
class CTunemillDoc;

class CCmdApplyMidiFx : public CCommand, public IForEachTrack {
public:
    static constexpr int kCommandId = 33154;

    int GetCommandId() override { return kCommandId; }
    // The dialog (whether to delete the effects), then the edit on OK.
    bool Execute(CSelection* selection) override;
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;
    // Playing the rendered events would play them through the same chains again.
    bool CanAudition() override { return false; }
    int OnTrack(CSelection* selection, CTrack* track) override;

    // The edit without the dialog; the chains are emptied only when it was done.
    bool Run(CSelection* selection, bool deleteEffects);

    // The update of command 33154: nothing plays, something is selected and a selected MIDI track
    // has an effect in its chain.
    static bool IsEnabled(CTunemillDoc* doc);
    // The chain of a MIDI track with at least one effect; null otherwise.
    static CMidiFxChain* ChainOf(CSeq* song, int number);

    bool m_deleteEffects = true;

private:
    void EmptyChains();

    CSeq* m_song = nullptr;
    // The tracks whose chains ran, for emptying them once the edit is done.
    std::vector<int> m_rendered;
};
