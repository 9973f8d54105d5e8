// Length: scales start times and note lengths by a percentage around the selection's start.
#pragma once

#include "editing/Command.h"
#include "editing/Selection.h"
#include "props/PropBool.h"
#include "props/PropInt.h"
#include "resources/CommandIds.h"

// Execute and KspBindArguments are the two ways the options get filled; Apply then drives the two
// walk callbacks.
class CCmdLength : public CCommand, public IForEachEvent, public IForEachStream {
public:
    static constexpr int kCommandId = ID_EDIT_LENGTH;

    const char* GetKspName() override { return "EditLength40"; }
    int GetCommandId() override { return kCommandId; }
    bool Execute(CSelection* selection) override;
    // percent, start times, durations [, stretch audio]
    bool KspBindArguments(const std::vector<std::string>& args, std::string& error) override;
    // Writes all four arguments, in the order in which KspBindArguments takes them.
    bool GetKspArguments(std::vector<std::string>& args) override;
    bool Apply(CSelection* working) override;
    int OnEvent(CSelection* selection, CStream* clip, int index) override;
    int OnStream(CSelection* selection, CStream* clip) override;

    // 100 leaves times and lengths as they are; the minimum of 1 rules out zero and negative
    // scaling.
    CPropInt m_percent{100, 1, INT32_MAX};
    CPropBool m_startTimes{1};
    CPropBool m_durations{1};
    CPropBool m_stretchAudio{0};

private:
    int64_t Scaled(int64_t time) const;

    // The fixed point of the scaling. Apply sets it before the walks, and Scaled depends on it.
    int32_t m_from = 0;
};
