// Fit Improvisation: takes a clip of freely played beats as a tempo track; builds a tempo map
// whose beats fall on those events and moves every other event so that it keeps its real time.
#pragma once

#include <vector>

#include "editing/Command.h"
#include "editing/Selection.h"
#include "resources/CommandIds.h"

class CCmdFitImprovisation : public CCommand, public IForEachStream {
public:
    static constexpr int kCommandId = ID_EDIT_FIT_IMPROVISATION;

    const char* GetKspName() override { return "EditFitImprov40"; }
    int GetCommandId() override { return kCommandId; }
    // Over every clip but the beat clip: the first clip, in track and clip order, the selection holds.
    bool Do(CSelection* selection) override;
    bool KspBindArguments(const std::vector<std::string>& args, std::string& error) override;
    bool GetKspArguments(std::vector<std::string>& args) override;
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;
    int OnStream(CSelection* selection, CStream* clip) override;

private:
    CStream* m_beatClip = nullptr;
    std::vector<int64_t> m_beats;
    int64_t m_beatLength = 0;
};
