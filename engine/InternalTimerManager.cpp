// The internal clock source (see InternalTimerManager.h).
#include "engine/InternalTimerManager.h"

#include "engine/EnginePlayState.h"
#include "engine/core/SeqCore.h"
#include "song/Seq.h"
#include "song/TempoMap.h"

// Runs playback on the core's own clock: Prepare selects that clock, Start sets tempo ratio and
// position before the core runs, and Stop halts the core before CommonStop.
bool CInternalTimerManager::Prepare()
{
    if (!CommonPrepare())
        return false;
    m_core.Seq16SetClockSource(clockInternal, nullptr);
    return true;
}

void CInternalTimerManager::Start(int32_t tick)
{
    // Without a song or tempo map, Start leaves the core's ratio as it was.
    if (CSeq* song = m_play.song.load())
        if (CTempoMap* map = song->GetTempoMap())
            m_core.Seq16SetTempoRatio(map->GetTempoRatio());
    if (!m_positioned)
        Seek(tick);
    m_core.Seq16Start(tick);
}

void CInternalTimerManager::Stop()
{
    m_core.Seq16Stop();
    CommonStop();
}

void CInternalTimerManager::SetTempoRatio(int ratio)
{
    m_core.Seq16SetTempoRatio(ratio);
}
