/*
 * Copies the song's MIDI out settings into fields and builds a new settings record from them.
 * Values pass unchanged except the sync port, which is one higher in the field.
 */
#include "options/fields/MidiOutFields.h"

void CMidiOutFields::Load(const CSeq::MidiOutSettings& s)
{
    m_searchback.m_value = s.searchback;
    m_zeroControllers.m_value = s.zeroControllers;
    m_sendSpp.m_value = s.sendSongPosition;
    m_sendClock.m_value = s.sendClock;
    m_startNeverContinue.m_value = s.startNeverContinue;
    // A stored -1 shows as 0, the lowest value the field takes, and Get turns it back into -1.
    m_syncPort.m_value = s.syncPort + 1;
    m_locateDelay.m_value = s.locateDelay;
    m_sendMmc.m_value = s.sendMmc;
    m_mmcUnit.m_value = s.mmcUnitId;
}

CSeq::MidiOutSettings CMidiOutFields::Get() const
{
    CSeq::MidiOutSettings s;
    s.searchback = m_searchback.m_value;
    s.zeroControllers = m_zeroControllers.m_value;
    s.sendSongPosition = m_sendSpp.m_value;
    s.sendClock = m_sendClock.m_value;
    s.startNeverContinue = m_startNeverContinue.m_value;
    s.syncPort = m_syncPort.m_value - 1;
    s.locateDelay = m_locateDelay.m_value;
    s.sendMmc = m_sendMmc.m_value;
    s.mmcUnitId = m_mmcUnit.m_value;
    return s;
}
