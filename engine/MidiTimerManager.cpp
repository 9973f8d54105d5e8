// The MIDI clock source (see MidiTimerManager.h).
#include "engine/MidiTimerManager.h"

#include "engine/core/SeqCore.h"

// Lets the core follow an incoming MIDI clock, with the shared preparation and stop steps around
// the core calls.
bool CMidiTimerManager::EndReached() { return m_core.Seq16IsExtStopped() != 0; }

bool CMidiTimerManager::Prepare()
{
    if (!CommonPrepare())
        return false;
    m_core.Seq16SetClockSource(clockMidi, nullptr);
    return true;
}

void CMidiTimerManager::Start(int32_t tick)
{
    // Seeks here only if nothing has set the position yet.
    if (!m_positioned)
        Seek(tick);
    m_core.Seq16Start(tick);
}

void CMidiTimerManager::Stop()
{
    m_core.Seq16Stop();
    CommonStop();
}
