// Create Clips: for each track with selected events, a new clip takes those events; clips left
// empty by the move go, and the new clips end up selected whole.
#pragma once

#include <cstdint>

#include "QRVUtil/Dict.h"
#include "editing/Command.h"
#include "editing/SelectionCallbacks.h"
#include "resources/CommandIds.h"

class CCmdCreateClips : public CCommand, IForEachStream, IForEachEvent {
public:
    static constexpr int kCommandId = ID_EDIT_CREATE_CLIPS;
    int GetCommandId() override { return kCommandId; }
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;

private:
    int OnStream(CSelection* selection, CStream* clip) override;
    int OnEvent(CSelection* selection, CStream* clip, int index) override;

    CSelection* m_selection = nullptr;
    CDict<int, CStream*> m_made;
    int m_pass = 0;
    int64_t m_sampleFrom = 0;
    int64_t m_sampleThru = 0;
};
