// The clock sources' common steps (see TimerManager.h).
#include "engine/TimerManager.h"

#include "engine/InternalTimerManager.h"
#include "engine/OutputBlocks.h"
#include "engine/Transport.h"
#include "engine/core/SeqCore.h"

bool CTimerManager::CommonPrepare()
{
    if (!COutputBlocks::Attach())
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
    if (ISeqCore* core = CTransport::GetCore())
        core->Seq16SetAudioActive(on ? 1 : 0);
}

void CTimerManager::Seek(int32_t tick)
{
    if (ISeqCore* core = CTransport::GetCore())
        core->Seq16SetTime(tick);
    COutputBlocks::SeekFill(tick);
    m_loopBackArmed = false;
    m_positioned = true;
}

bool CTimerManager::Pump()
{
    return COutputBlocks::RefillOutputBlocks();
}

void CTimerManager::Stop()
{
    CommonStop();
}

void CTimerManager::CommonStop()
{
    COutputBlocks::ResetBlocks();
    m_positioned = false;
    m_loopBackArmed = false;
    SetAudioActive(false);
    m_videoActive = false;
}

int32_t CTimerManager::GetNowTick() { return COutputBlocks::GetPlayTick(); }

CTimerManager* CTimerManager::GetTimerManager(int kind)
{
    static CInternalTimerManager internal;
    return kind == 0 ? &internal : nullptr;
}
