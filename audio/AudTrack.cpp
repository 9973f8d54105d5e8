// Clip list and mixer settings of an audio track.
#include "audio/AudTrack.h"

namespace {
int CtrlKey(int channel, int controller)
{
    return (channel & 0xFFFF) << 8 | (controller & 0xFF);
}
} // namespace

bool CAudTrack::RemoveAt(int i)
{
    if (i < 0 || i >= m_events.GetCount())
        return false;
    return m_events.RemoveAt(i);
}

void CAudTrack::CopyPropsTo(CAudTrack* other) const
{
    if (!other || other == this)
        return;
    other->m_mute = m_mute;
    other->m_archive = m_archive;
    other->m_volume = m_volume;
    other->m_pan = m_pan;
    other->m_velPlus = m_velPlus;
    other->m_output = m_output;
    other->m_auxBuses = m_auxBuses;
    other->m_ctrlValues.RemoveAll();
    for (int i = 0; i < m_ctrlValues.GetCount(); ++i)
        other->m_ctrlValues.SetAt(m_ctrlValues.GetKeyAt(i), m_ctrlValues.GetValueAt(i));
}

bool CAudTrack::GetUseAuxBus(int bus) const
{
    return bus >= 0 && bus < 32 && (m_auxBuses >> bus & 1u);
}

void CAudTrack::SetUseAuxBus(int bus, bool use)
{
    if (bus < 0 || bus >= 32)
        return;
    if (use)
        m_auxBuses |= 1u << bus;
    else
        m_auxBuses &= ~(1u << bus);
}

int CAudTrack::GetCurrentCtrlValue(int channel, int controller) const
{
    int value = -1;
    m_ctrlValues.Lookup(CtrlKey(channel, controller), value);
    return value;
}

bool CAudTrack::SetCurrentCtrlValue(int channel, int controller, int value)
{
    return m_ctrlValues.SetAt(CtrlKey(channel, controller), value);
}
