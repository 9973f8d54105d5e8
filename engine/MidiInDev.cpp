// One MIDI input device of the sequencer core (see MidiInDev.h).
#include "engine/MidiInDev.h"

#include "engine/core/SeqCore.h"

CMidiInDev::CMidiInDev(ISeqCore& core, int32_t id, std::string name)
    : m_id(id), m_name(std::move(name)), m_core(core)
{
}

CMidiInDev::~CMidiInDev()
{
    Close();
}

bool CMidiInDev::Open()
{
    // An open device cannot be opened again (it would become a second port).
    if (m_handle != 0)
        return false;
    uint32_t h = 0;
    if (m_core.Seq16MidiInOpen(&h, static_cast<int16_t>(m_id)) != seqOk)
        return false;
    m_handle = h;
    m_core.Seq16MidiInStart(m_handle);
    return true;
}

void CMidiInDev::Close()
{
    if (m_handle == 0)
        return;
    m_core.Seq16MidiInStop(m_handle);
    m_core.Seq16MidiInClose(m_handle);
    m_handle = 0;
}

bool CMidiInDev::Start()
{
    return m_core.Seq16MidiInStart(m_handle) == seqOk;
}

bool CMidiInDev::Stop()
{
    return m_core.Seq16MidiInStop(m_handle) == seqOk;
}
