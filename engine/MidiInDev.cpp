// One MIDI input device of the sequencer core (see MidiInDev.h).
#include "engine/MidiInDev.h"

#include "engine/MidiPorts.h"
#include "engine/Transport.h"
#include "engine/core/SeqCore.h"

CMidiInDev::CMidiInDev(int32_t id, std::string name) : m_id(id), m_name(std::move(name))
{
    GetMidiInDevices().Add(this);
}

CMidiInDev::~CMidiInDev()
{
    Close();
    GetMidiInDevices().Remove(this);
}

bool CMidiInDev::Open()
{
    ISeqCore* core = CTransport::GetCore();
    // An open device cannot be opened again (it would become a second port).
    if (!core || m_handle != 0)
        return false;
    uint32_t h = 0;
    if (core->Seq16MidiInOpen(&h, static_cast<int16_t>(m_id)) != 0)
        return false;
    m_handle = h;
    core->Seq16MidiInStart(m_handle);
    return true;
}

void CMidiInDev::Close()
{
    if (m_handle == 0)
        return;
    if (ISeqCore* core = CTransport::GetCore()) {
        core->Seq16MidiInStop(m_handle);
        core->Seq16MidiInClose(m_handle);
    }
    m_handle = 0;
}

bool CMidiInDev::Start()
{
    ISeqCore* core = CTransport::GetCore();
    return core && core->Seq16MidiInStart(m_handle) == 0;
}

bool CMidiInDev::Stop()
{
    ISeqCore* core = CTransport::GetCore();
    return core && core->Seq16MidiInStop(m_handle) == 0;
}
