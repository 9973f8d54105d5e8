// The clock sources' common steps (see TimerManager.h).
#include "engine/TimerManager.h"

#include "engine/OutputBlocks.h"
#include "engine/core/SeqCore.h"

// Does the steps the clock sources share. Preparing and stopping clear the state flags, and Seek
// marks the source as positioned once the core's time and the output blocks stand at the tick.
bool CTimerManager::CommonPrepare()
{
    // Tested first, so that a failed prepare leaves the flags untouched.
    if (!m_blocks.IsAttached())
        return false;
    SetAudioActive(false);
    m_videoActive = false;
    m_loopBackArmed = false;
    m_positioned = false;
    return true;
}

void CTimerManager::SetAudioActive(bool on)
{
    m_audioActive = on;
    m_core.Seq16SetAudioActive(on ? 1 : 0);
}

void CTimerManager::Seek(int32_t tick)
{
    m_core.Seq16SetTime(tick);
    m_blocks.SeekFill(tick);
    m_loopBackArmed = false;
    m_positioned = true;
}

bool CTimerManager::Pump()
{
    return m_blocks.RefillOutputBlocks();
}

void CTimerManager::Stop()
{
    CommonStop();
}

void CTimerManager::CommonStop()
{
    m_blocks.ResetBlocks();
    m_positioned = false;
    m_loopBackArmed = false;
    SetAudioActive(false);
    m_videoActive = false;
}

