// One MIDI input device of the sequencer core; open devices are the active input ports.
#pragma once

#include <cstdint>
#include <string>

class ISeqCore;

class CMidiInDev {
public:
    // A device of the core (the ports keep the list of them).
    CMidiInDev(ISeqCore& core, int32_t id, std::string name);
    // Closes its handle.
    ~CMidiInDev();
    CMidiInDev(const CMidiInDev&) = delete;
    CMidiInDev& operator=(const CMidiInDev&) = delete;

    int32_t GetId() const { return m_id; }
    const std::string& GetName() const { return m_name; }
    uint32_t GetHandle() const { return m_handle; }
    bool IsOpen() const { return m_handle != 0; }

    // Opens and starts input; false when the core refuses or the device is open already.
    bool Open();
    void Close();
    bool Start();
    bool Stop();

private:
    int32_t m_id;
    std::string m_name;
    uint32_t m_handle = 0;
    ISeqCore& m_core;
};
