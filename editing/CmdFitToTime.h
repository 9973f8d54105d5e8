// Fit to Time: makes the selected range end at a new time, by scaling the tempo map inside the
// range (events keep their ticks) or by scaling the event times and lengths.
#pragma once

#include "editing/Command.h"
#include "editing/Selection.h"
#include "props/PropBool.h"
#include "props/PropTime.h"
#include "resources/CommandIds.h"

class CCmdFitToTime : public CCommand, public IForEachEvent, public IForEachStream {
public:
    static constexpr int kCommandId = ID_EDIT_FIT_TO_TIME;
    static constexpr int kInvalidValue = 16394;
    static constexpr int kTempoOutOfRange = 16395;
    static constexpr int kMinTempo = 800;
    static constexpr int kMaxTempo = 25000;

    const char* GetKspName() override { return "EditFitToTime40"; }
    int GetCommandId() override { return kCommandId; }
    bool Execute(CSelection* selection) override;
    // new thru (ticks), event times [, stretch audio]
    bool KspBindArguments(const std::vector<std::string>& args, std::string& error) override;
    bool GetKspArguments(std::vector<std::string>& args) override;
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;
    int OnEvent(CSelection* selection, CStream* clip, int index) override;
    int OnStream(CSelection* selection, CStream* clip) override;

    CPropTime m_newThru{0, 0, INT32_MAX};
    CPropBool m_eventTimes{0};
    CPropBool m_stretchAudio{0};

private:
    bool FitTempoMap(CSeq* song);

    int64_t m_from = 0;
    int64_t m_oldSpan = 0;
    int64_t m_newSpan = 0;
};
