// The program's MIDI output ports offered to the audio engine.
#pragma once

#include "audio/AudEngine.h"

class CMidiPorts;

class CAudMidiOutPorts : public IMidiOutPorts {
public:
    // The engine's ports, which outlive this.
    explicit CAudMidiOutPorts(const CMidiPorts& ports) : m_ports(ports) {}
    int GetPortCount() override;
    std::string GetPortName(int port) override;
    bool IsPortOpen(int port) override;
    bool SendShortMsg(int port, uint32_t message) override;
    int32_t SendLongMsg(int port, const uint8_t* bytes, uint32_t length) override;

private:
    const CMidiPorts& m_ports;
};
