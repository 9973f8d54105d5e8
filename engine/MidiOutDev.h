// One MIDI output device of the sequencer core; open devices are the active output ports.
#pragma once

#include <cstdint>
#include <string>

class ISeqCore;

class CMidiOutDev {
public:
    // A device of the core (the ports keep the list of them).
    CMidiOutDev(ISeqCore& core, int32_t id, std::string name);
    // Closes its handle.
    ~CMidiOutDev();
    CMidiOutDev(const CMidiOutDev&) = delete;
    CMidiOutDev& operator=(const CMidiOutDev&) = delete;

    int32_t GetId() const { return m_id; }
    const std::string& GetName() const { return m_name; }
    uint32_t GetHandle() const { return m_handle; }
    bool IsOpen() const { return m_handle != 0; }
    // Devices here never cache patches. The built-in SoundFont synthesizer reports itself as the
    // card's synthesizer (what auto-configuration looks for) with its polyphony as its voices;
    // a plain MIDI port is none.
    bool SupportsPatchCaching() const { return false; }
    bool IsFmSynth() const { return GetFmVoices() > 0; }
    int GetFmVoices() const;

    // False when the core refuses or the device is open already.
    bool Open();
    void Close();
    bool SendShortMsg(uint32_t message);
    bool SendShortMsg(uint32_t status, uint32_t data);
    bool SendShortMsg(uint32_t status, uint32_t data1, uint32_t data2);
    int32_t SendLongMsg(const uint8_t* bytes, uint32_t length);
    bool CachePatches(int bank, uint16_t* patches, int flags);
    bool CacheDrumPatches(int patch, uint16_t* keys, int flags);

private:
    int32_t m_id;
    std::string m_name;
    uint32_t m_handle = 0;
    ISeqCore& m_core;
};
