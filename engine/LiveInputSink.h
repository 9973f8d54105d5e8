// Where the engine's input thread hands live input while a song is set to play: once a drain is
// done, the messages go through the live track's plug-ins.
#pragma once

#include "engine/EngineThread.h"

#include <cstdint>
#include <utility>
#include <vector>

class CMidiRenderer;

class CLiveInputSink final : public IEngineInputSink {
public:
    explicit CLiveInputSink(CMidiRenderer& renderer) : m_renderer(renderer) {}

    void OnShortMsg(int32_t tick, uint32_t message) override;
    void OnInputDrained(int32_t earliest) override;
    void OnInputPulse() override;

private:
    CMidiRenderer& m_renderer;
    std::vector<std::pair<int32_t, uint32_t>> m_input;
};
