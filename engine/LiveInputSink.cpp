// Live input through the live track's plug-ins (see LiveInputSink.h).
#include "engine/LiveInputSink.h"

#include "engine/EnginePlayState.h"
#include "engine/MidiRecorder.h"
#include "engine/MidiRenderer.h"
#include "engine/SysxRecorder.h"

// Gathers short messages in m_input while a drain runs, then hands the renderer the whole batch at
// its end and empties it for the next.
bool CLiveInputSink::Recording() const
{
    // The one-argument constructor leaves both pointers null, so they are tested first and such a
    // sink never records.
    return m_play && m_recorder && m_play->playing.load() && m_play->recording.load() && m_recorder->IsActive();
}

void CLiveInputSink::OnShortMsg(int32_t tick, uint32_t message)
{
    if (Recording() && m_recorder->IsInPunch(tick))
        m_recorder->RecordShortMsg(tick, message);
    // A message that cannot be stored is left out of the live batch, though the recorder may
    // already have it.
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

void CLiveInputSink::OnLoopPass(int32_t tick)
{
    if (Recording())
        m_recorder->OnLoopWrap(tick);
}

void CLiveInputSink::OnSysxReady(int32_t tick)
{
    if (!m_sysx)
        return;
    bool record = Recording() && m_recorder->IsInPunch(tick);
    m_sysx->OnData(tick, record ? m_recorder : nullptr);
}
