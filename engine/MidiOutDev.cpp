// One MIDI output device of the sequencer core (see MidiOutDev.h).
#include "engine/MidiOutDev.h"

#include "engine/core/SeqCore.h"

#include <cstring>

// Wraps one output device of the core behind a handle that is zero while closed. Open obtains the
// handle, the send methods pass it on with packed messages, and Close, which the destructor also
// runs, gives it back. The core is held by reference and must outlive the device.
CMidiOutDev::CMidiOutDev(ISeqCore& core, int32_t id, std::string name)
    : m_id(id), m_name(std::move(name)), m_core(core)
{
}

CMidiOutDev::~CMidiOutDev()
{
    Close();
}

bool CMidiOutDev::Open()
{
    // An open device cannot be opened again (it would become a second port).
    if (m_handle != 0)
        return false;
    uint32_t h = 0;
    if (m_core.Seq16MidiOutOpen(&h, static_cast<int16_t>(m_id)) != seqOk)
        return false;
    m_handle = h;
    return true;
}

void CMidiOutDev::Close()
{
    if (m_handle == 0)
        return;
    m_core.Seq16MidiOutClose(m_handle);
    m_handle = 0;
}

bool CMidiOutDev::SendShortMsg(uint32_t message)
{
    return m_handle != 0 && m_core.Seq16MidiOutShortMsg(m_handle, message) == seqOk;
}

bool CMidiOutDev::SendShortMsg(uint32_t status, uint32_t data)
{
    // Replaces only bits 8-15 and keeps the rest of status: 0xC5 with data 7 becomes 0x07C5.
    return SendShortMsg((status & 0xFFFF00FFu) | ((data & 0xFF) << 8));
}

bool CMidiOutDev::SendShortMsg(uint32_t status, uint32_t data1, uint32_t data2)
{
    // Note-on 0x90 with key 60 and velocity 100 becomes 0x643C90.
    return SendShortMsg((status & 0xFF) | ((data1 & 0xFF) << 8) | ((data2 & 0xFF) << 16));
}

int32_t CMidiOutDev::SendLongMsg(const uint8_t* bytes, uint32_t length)
{
    if (m_handle == 0)
        return seqBadHandle;
    return m_core.Seq16MidiOutLongMsg(m_handle, bytes, length);
}

bool CMidiOutDev::CachePatches(int bank, uint16_t* patches, int flags)
{
    if (!patches)
        return false;
    if (flags == 2) {
        // The core gets the caller's array to work on, so a copy is kept to compare with
        // afterwards. The array must hold 128 entries.
        uint16_t copy[128];
        std::memcpy(copy, patches, sizeof copy);
        // A device that cannot cache at all has not cached what it was asked.
        if (m_core.Seq16MidiOutCachePatches(m_handle, bank, patches, flags) != seqOk)
            return false;
        // Bit 9 is left out of the comparison, so 0x0201 and 0x0001 count as equal; a difference
        // in another bit means failure.
        for (int i = 0; i < 128; ++i)
            if ((patches[i] & 0xFDFF) != (copy[i] & 0xFDFF))
                return false;
        return true;
    }
    return m_core.Seq16MidiOutCachePatches(m_handle, bank, patches, flags) == seqOk;
}

bool CMidiOutDev::CacheDrumPatches(int patch, uint16_t* keys, int flags)
{
    return m_core.Seq16MidiOutCacheDrumPatches(m_handle, patch, keys, flags) == seqOk;
}

// Asks by device id, not handle, so it also works while the device is closed.
int CMidiOutDev::GetFmVoices() const
{
    return m_core.GetMidiOutDevVoices(m_id);
}
