// Where the engine's input thread hands live input while a song is set to play: once a drain is
// done, the messages go through the live track's plug-ins.
#pragma once

#include "engine/EngineThread.h"

#include <cstdint>
#include <utility>
#include <vector>

class CLiveInputSink final : public IEngineInputSink {
public:
    void OnShortMsg(int32_t tick, uint32_t message) override;
    void OnInputDrained(int32_t earliest) override;
    void OnInputPulse() override;

private:
    std::vector<std::pair<int32_t, uint32_t>> m_input;
};
