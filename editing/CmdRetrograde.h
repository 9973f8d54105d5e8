// Retrograde: mirrors the selected events in the selection's time range, so that a phrase plays
// backwards; lengths stay.
#pragma once

#include "editing/Command.h"
#include "editing/Selection.h"
#include "resources/CommandIds.h"

class CCmdRetrograde : public CCommand, public IForEachEvent, public IForEachStream {
public:
    static constexpr int kCommandId = ID_EDIT_RETROGRADE;

    const char* GetKspName() override { return "EditRetrograde40"; }
    bool GetKspArguments(std::vector<std::string>&) override { return true; }
    int GetCommandId() override { return kCommandId; }
    bool Apply(CSelection* working) override;
    int OnEvent(CSelection* selection, CStream* clip, int index) override;
    int OnStream(CSelection* selection, CStream* clip) override;

private:
    int64_t m_from = 0;
    int64_t m_end = 0;
};
