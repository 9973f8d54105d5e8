// The engine's one step recorder (see Engine.h).
#include "engine/Engine.h"

#include "engine/EngineThread.h"

#include <new>
#include <utility>

bool CEngine::StartStepRecording(CStream* clip, CStepRecorder::PostFn window)
{
    if (IsPlaying() || m_stepRecorder || !clip)
        return false;
    auto* recorder = new (std::nothrow) CStepRecorder(clip, std::move(window));
    if (!recorder)
        return false;
    if (!m_threads->GetInputMonitor()->AddObserver(recorder)) {
        delete recorder;
        return false;
    }
    m_stepRecorder.reset(recorder);
    return true;
}

bool CEngine::StopStepRecording()
{
    if (!m_stepRecorder)
        return false;
    // Once removed under the observer lock, the input thread no longer reaches it.
    m_threads->GetInputMonitor()->RemoveObserver(m_stepRecorder.get());
    m_stepRecorder.reset();
    return true;
}

void CEngine::StepRecordInput(int32_t stepTime, int32_t duration, int velocityOverride, int32_t stepLength)
{
    if (m_stepRecorder)
        m_stepRecorder->SetParams(stepTime, duration, velocityOverride, stepLength);
}
