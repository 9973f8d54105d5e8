// One MIDI output device of the sequencer core (see MidiOutDev.h).
#include "engine/MidiOutDev.h"

#include "engine/MidiPorts.h"
#include "engine/Transport.h"
#include "engine/core/SeqCore.h"

#include <cstring>

CMidiOutDev::CMidiOutDev(int32_t id, std::string name) : m_id(id), m_name(std::move(name))
{
    GetMidiOutDevices().Add(this);
}

CMidiOutDev::~CMidiOutDev()
{
    Close();
    GetMidiOutDevices().Remove(this);
}

bool CMidiOutDev::Open()
{
    ISeqCore* core = CTransport::GetCore();
    // An open device cannot be opened again (it would become a second port).
    if (!core || m_handle != 0)
        return false;
    uint32_t h = 0;
    if (core->Seq16MidiOutOpen(&h, static_cast<int16_t>(m_id)) != 0)
        return false;
    m_handle = h;
    return true;
}

void CMidiOutDev::Close()
{
    if (m_handle == 0)
        return;
    if (ISeqCore* core = CTransport::GetCore())
        core->Seq16MidiOutClose(m_handle);
    m_handle = 0;
}

bool CMidiOutDev::SendShortMsg(uint32_t message)
{
    ISeqCore* core = CTransport::GetCore();
    return core && m_handle != 0 && core->Seq16MidiOutShortMsg(m_handle, message) == 0;
}

bool CMidiOutDev::SendShortMsg(uint32_t status, uint32_t data)
{
    return SendShortMsg((status & 0xFFFF00FFu) | ((data & 0xFF) << 8));
}

bool CMidiOutDev::SendShortMsg(uint32_t status, uint32_t data1, uint32_t data2)
{
    return SendShortMsg((status & 0xFF) | ((data1 & 0xFF) << 8) | ((data2 & 0xFF) << 16));
}

int32_t CMidiOutDev::SendLongMsg(const uint8_t* bytes, uint32_t length)
{
    ISeqCore* core = CTransport::GetCore();
    if (!core || m_handle == 0)
        return 5;
    return core->Seq16MidiOutLongMsg(m_handle, bytes, length);
}

bool CMidiOutDev::CachePatches(int bank, uint16_t* patches, int flags)
{
    ISeqCore* core = CTransport::GetCore();
    if (!core || !patches)
        return false;
    if (flags == 2) {
        uint16_t copy[128];
        std::memcpy(copy, patches, sizeof copy);
        // A device that cannot cache at all has not cached what it was asked.
        if (core->Seq16MidiOutCachePatches(m_handle, bank, patches, flags) != 0)
            return false;
        for (int i = 0; i < 128; ++i)
            if ((patches[i] & 0xFDFF) != (copy[i] & 0xFDFF))
                return false;
        return true;
    }
    return core->Seq16MidiOutCachePatches(m_handle, bank, patches, flags) == 0;
}

bool CMidiOutDev::CacheDrumPatches(int patch, uint16_t* keys, int flags)
{
    ISeqCore* core = CTransport::GetCore();
    return core && core->Seq16MidiOutCacheDrumPatches(m_handle, patch, keys, flags) == 0;
}
