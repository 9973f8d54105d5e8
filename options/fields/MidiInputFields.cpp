/*
 * Moves the record channels and echo settings between the song and the fields. Ports and channels
 * are shown one higher than they are stored, and the local-on port is loaded here but left to the
 * caller to store.
 */
#include "options/fields/MidiInputFields.h"

#include "song/Seq.h"

#include <algorithm>

void CMidiInputFields::Load(const CSeq& song, int localOnPort, int portCount)
{
    const uint32_t mask = song.GetRecordFilter().channelMask;
    // Bit n belongs to m_channels[n]: a mask of 0x8001 switches on the first and the last.
    for (int n = 0; n < 16; ++n)
        m_channels[n].m_value = (mask >> n) & 1;
    const CMidiEcho& echo = song.GetMidiEcho();
    m_mode.m_int.m_value = echo.GetMode();
    m_port.m_value = echo.GetPort() >= 0 ? echo.GetPort() + 1 : 1;
    // Without an output port the range would be 1..0 and the sheet could never be confirmed.
    m_port.SetRange(1, std::max(1, portCount));
    m_channel.m_value = echo.GetChannel() + 1;
    m_key.m_value = echo.GetKeyOffset();
    m_velocity.m_value = echo.GetVelocityOffset();
    // 0 stands for no port: -1 gives 0, and lower values are held at 0 as well.
    m_localOn.m_value = std::max(localOnPort + 1, 0);
    m_localOn.SetRange(0, std::max(0, portCount));
}

uint32_t CMidiInputFields::GetChannelMask() const
{
    uint32_t mask = 0;
    for (int n = 0; n < 16; ++n)
        if (m_channels[n].m_value)
            mask |= 1u << n;
    return mask;
}

void CMidiInputFields::StoreEcho(CMidiEcho& echo) const
{
    echo.SetMode(m_mode.m_int.m_value);
    echo.SetPort(m_port.m_value - 1);
    echo.SetChannel(m_channel.m_value - 1);
    echo.SetKeyOffset(m_key.m_value);
    echo.SetVelocityOffset(m_velocity.m_value);
}
