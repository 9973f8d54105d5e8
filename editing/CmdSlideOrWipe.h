// The first half of a paste that replaces or slides: removes the selected events of the
// destination tracks in the pasted range (wipe), or moves everything from the start on later by
// the pasted length (slide). The paste owns it and undoes it after itself.
#pragma once

#include <cstdint>

#include "editing/Command.h"
#include "editing/SelectionCallbacks.h"

class CCmdSlideOrWipe : public CCommand, IForEachEvent, IForEachStream {
public:
    CCmdSlideOrWipe(bool splitAudio, int64_t slideSamples, int32_t slideTicks)
        : m_splitAudio(splitAudio), m_slideSamples(slideSamples), m_slideTicks(slideTicks)
    {
    }
    int GetCommandId() override { return -1; }
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;

private:
    int OnEvent(CSelection* selection, CStream* clip, int index) override;
    int OnStream(CSelection* selection, CStream* clip) override;
    // Audio moved by samples, and the split of Split Audio Events.
    bool MoveAudio(CStream* copy, int index);
    int SplitAudio(CStream* copy, int index);

    CStream* m_sourceClip = nullptr;
    bool m_splitAudio;
    CDuperSwapper* m_swapper = nullptr;
    int64_t m_sampleFrom = 0;
    int64_t m_sampleThru = 0;
    int64_t m_slideSamples;
    int32_t m_slideTicks;
    int m_removed = 0;
    int m_lastIndex = -1;
};
