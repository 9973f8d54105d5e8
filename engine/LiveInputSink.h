// Where the engine's input thread hands live input while a song is set to play: while recording
// (within the punch range) to the recorder, and once a drain is done through the live track's
// plug-ins. System-exclusive buffers go through the receiving state to the observers.
#pragma once

#include "engine/EngineThread.h"

#include <cstdint>
#include <utility>
#include <vector>

class CMidiRecorder;
class CMidiRenderer;
class CSysxRecorder;
struct CEnginePlayState;

class CLiveInputSink final : public IEngineInputSink {
public:
    explicit CLiveInputSink(CMidiRenderer& renderer) : m_renderer(renderer) {}
    CLiveInputSink(CMidiRenderer& renderer, const CEnginePlayState& play, CMidiRecorder& recorder,
                   CSysxRecorder& sysx)
        : m_renderer(renderer), m_play(&play), m_recorder(&recorder), m_sysx(&sysx)
    {
    }

    void OnShortMsg(int32_t tick, uint32_t message) override;
    void OnLoopPass(int32_t tick) override;
    void OnSysxReady(int32_t tick) override;
    void OnInputDrained(int32_t earliest) override;
    void OnInputPulse() override;

private:
    bool Recording() const;

    CMidiRenderer& m_renderer;
    const CEnginePlayState* m_play = nullptr;
    CMidiRecorder* m_recorder = nullptr;
    CSysxRecorder* m_sysx = nullptr;
    std::vector<std::pair<int32_t, uint32_t>> m_input;
};
