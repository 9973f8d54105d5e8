// Live input through the live track's plug-ins (see LiveInputSink.h).
#include "engine/LiveInputSink.h"

#include "engine/MidiRenderer.h"

void CLiveInputSink::OnShortMsg(int32_t tick, uint32_t message)
{
    try {
        m_input.emplace_back(tick, message);
    } catch (...) {
    }
}

void CLiveInputSink::OnInputDrained(int32_t earliest)
{
    m_renderer.RunLiveInput(m_input, earliest);
    m_input.clear();
}

void CLiveInputSink::OnInputPulse() { m_renderer.RunLiveInput({}, 0); }
