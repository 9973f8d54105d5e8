// The internal clock source (see InternalTimerManager.h).
#include "engine/InternalTimerManager.h"

#include "engine/Transport.h"
#include "engine/core/SeqCore.h"
#include "song/Seq.h"
#include "song/TempoMap.h"

bool CInternalTimerManager::Prepare()
{
    if (!CommonPrepare())
        return false;
    if (ISeqCore* core = CTransport::GetCore())
        core->Seq16SetClockSource(0, nullptr);
    return true;
}

void CInternalTimerManager::Start(int32_t tick)
{
    ISeqCore* core = CTransport::GetCore();
    if (!core)
        return;
    if (CSeq* song = CTransport::GetPlaySong())
        if (CTempoMap* map = song->GetTempoMap())
            core->Seq16SetTempoRatio(map->GetTempoRatio());
    if (!m_positioned)
        Seek(tick);
    core->Seq16Start(tick);
}

void CInternalTimerManager::Stop()
{
    if (ISeqCore* core = CTransport::GetCore())
        core->Seq16Stop();
    CommonStop();
}

void CInternalTimerManager::SetTempoRatio(int ratio)
{
    if (ISeqCore* core = CTransport::GetCore())
        core->Seq16SetTempoRatio(ratio);
}
