/*
 * Translates between the record filter's bit mask and one switch per event type, and carries the
 * system-exclusive and timing values unchanged.
 */
#include "options/fields/MidiFields.h"

void CMidiFields::Load(uint32_t kindMask, bool sysxRecord, int sysxBuffers, bool sysxEcho, int pumpMsec)
{
    // Either of the two low bits turns notes on, and GetKindMask sets both: 0x49 comes back as
    // 0x4B.
    m_notes.m_value = (kindMask & 3) != 0;
    m_keyAft.m_value = (kindMask & 4) != 0;
    m_controller.m_value = (kindMask & 8) != 0;
    m_patch.m_value = (kindMask & 0x10) != 0;
    m_chanAft.m_value = (kindMask & 0x20) != 0;
    m_wheel.m_value = (kindMask & 0x40) != 0;
    m_sysx.m_value = sysxRecord;
    m_buffers.m_value = sysxBuffers;
    m_echoSysx.m_value = sysxEcho;
    m_pumpMsec.m_value = pumpMsec;
}

uint32_t CMidiFields::GetKindMask() const
{
    return (m_notes.m_value ? 3u : 0u) | (m_keyAft.m_value ? 4u : 0u) | (m_controller.m_value ? 8u : 0u) |
           (m_patch.m_value ? 0x10u : 0u) | (m_chanAft.m_value ? 0x20u : 0u) | (m_wheel.m_value ? 0x40u : 0u);
}
