// The SMPTE clock source (see SmpteTimerManager.h).
#include "engine/SmpteTimerManager.h"

#include "engine/EnginePlayState.h"
#include "engine/MmcSender.h"
#include "engine/core/SeqCore.h"
#include "song/Seq.h"
#include "song/TempoMap.h"

// Plays against the core's SMPTE clock while keeping an outside machine in step through MMC.
// Prepare hands the core the tempo map's frame rate, drop flag and offset, or 30 frames without
// drop or offset when there is no song or map. Start locates the machine before the core starts
// and asks it to play afterwards; Stop halts the machine first.
SeqSmpteClock CSmpteTimerManager::ClockRecord(const CSeq& song)
{
    SeqSmpteClock r{30, 0, 0, 0x60};
    if (const CTempoMap* map = song.GetTempoMap()) {
        bool drop = map->GetSmpteFormat() == smpte30Drop;
        r.framesPerSecond = drop ? 30 : map->GetFrameRate100() / 100;
        r.dropFrame = drop ? 1 : 0;
        r.offsetFrames = map->GetSmpteOffset();
        r.rateBits = map->GetSmpteRateBits();
    }
    return r;
}

bool CSmpteTimerManager::EndReached() { return m_core.Seq16IsExtStopped() != 0; }

bool CSmpteTimerManager::Prepare()
{
    if (!CommonPrepare())
        return false;
    CSeq* song = m_play.song.load();
    SeqSmpteClock record = song ? ClockRecord(*song) : SeqSmpteClock{30, 0, 0, 0x60};
    m_core.Seq16SetClockSource(clockSmpte, &record);
    return true;
}

void CSmpteTimerManager::Start(int32_t tick)
{
    CSeq* song = m_play.song.load();
    if (song)
        m_mmc.MmcLocate(*song, tick);
    // A position already set is kept rather than filling the blocks twice.
    if (!m_positioned)
        Seek(tick);
    m_core.Seq16Start(tick);
    if (song)
        m_mmc.MmcDeferredPlay(*song);
}

void CSmpteTimerManager::Stop()
{
    if (CSeq* song = m_play.song.load())
        m_mmc.MmcStop(*song);
    m_core.Seq16Stop();
    CommonStop();
}
