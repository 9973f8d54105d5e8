// Scale Velocity: sets the velocities of the selected notes (and audio events) along a ramp from
// a begin to an end value over the selection's range, as values or as percentages.
#pragma once

#include "editing/Command.h"
#include "editing/Selection.h"
#include "props/PropBool.h"
#include "props/PropInt.h"
#include "resources/CommandIds.h"

class CCmdVelocityScale : public CCommand, public IForEachEvent {
public:
    static constexpr int kCommandId = ID_EDIT_SCALE_VELOCITY;

    const char* GetKspName() override { return "EditVelocityScale40"; }
    int GetCommandId() override { return kCommandId; }
    bool Execute(CSelection* selection) override;
    // begin, end, percentages
    bool KspBindArguments(const std::vector<std::string>& args, std::string& error) override;
    bool GetKspArguments(std::vector<std::string>& args) override;
    bool Apply(CSelection* working) override;
    int OnEvent(CSelection* selection, CStream* clip, int index) override;

    CPropInt m_begin{100, 0, INT32_MAX};
    CPropInt m_end{100, 0, INT32_MAX};
    CPropBool m_percentages{0};

private:
    int32_t m_from = 0;
    int32_t m_thru = 0;
};
