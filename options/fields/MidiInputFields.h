// The fields of "MIDI Input": the record channels and the MIDI echo with the local-on port.
#pragma once

#include "props/PropBool.h"
#include "props/PropEnum.h"
#include "props/PropInt.h"
#include "song/MidiEcho.h"

#include <cstdint>
#include <vector>

class CSeq;

struct CMidiInputFields {
    // The song's values; the echo port's range 1..ports and the local-on port's 0..ports.
    void Load(const CSeq& song, int localOnPort, int portCount);
    // The channel mask of the record filter (bit n: channel n + 1).
    uint32_t GetChannelMask() const;
    // The echo's five values, stored (the caller applies them): port and channel from 0 (channel
    // 0, any, becomes -1).
    void StoreEcho(CMidiEcho& echo) const;
    // The fields "SettingsMidiIn" and "SettingsMidiThru" take, in their order.
    std::vector<CProperty*> ChannelScriptOrder()
    {
        std::vector<CProperty*> order;
        for (CPropBool& channel : m_channels)
            order.push_back(&channel);
        return order;
    }
    std::vector<CProperty*> EchoScriptOrder() { return {&m_mode, &m_port, &m_channel, &m_key, &m_velocity, &m_localOn}; }

    CPropBool m_channels[16];
    CPropEnum<CMidiEcho::Mode> m_mode{0, 0, 2};
    CPropInt m_port{1, 1, INT32_MAX};
    CPropInt m_channel{0, 0, 16};
    CPropInt m_key{0, -127, 127};
    CPropInt m_velocity{0, -127, 127};
    CPropInt m_localOn{0, 0, INT32_MAX};
};
