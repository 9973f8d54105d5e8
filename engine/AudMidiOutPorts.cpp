// The program's MIDI output ports offered to the audio engine (see AudMidiOutPorts.h).
#include "engine/AudMidiOutPorts.h"

#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"

int CAudMidiOutPorts::GetPortCount() { return m_ports.GetMidiOutPortCount(); }
std::string CAudMidiOutPorts::GetPortName(int port) { return m_ports.GetPortName(port); }

bool CAudMidiOutPorts::IsPortOpen(int port)
{
    // A negative port is never looked up; it counts as closed, like a port without a device.
    CMidiOutDev* dev = port >= 0 ? m_ports.GetMidiOutPort(port) : nullptr;
    return dev && dev->IsOpen();
}

bool CAudMidiOutPorts::SendShortMsg(int port, uint32_t message)
{
    // The device is looked up again on each call, so no pointer to it is kept here.
    CMidiOutDev* dev = port >= 0 ? m_ports.GetMidiOutPort(port) : nullptr;
    return dev && dev->SendShortMsg(message);
}

int32_t CAudMidiOutPorts::SendLongMsg(int port, const uint8_t* bytes, uint32_t length)
{
    CMidiOutDev* dev = port >= 0 ? m_ports.GetMidiOutPort(port) : nullptr;
    // Passes on the device's own result, or 0 when the port has no device.
    return dev ? dev->SendLongMsg(bytes, length) : 0;
}
