// The MIDI devices found at engine open and the numbered ports made of the chosen ones: port 0 and
// up are open MIDI outputs in the order kept in "RODOVI.INI", negative ports the audio engine's
// outputs. Also immediate sending of single events and the song's echo settings.
#pragma once

#include "QRVUtil/WArray.h"
#include "engine/MidiPortsHooks.h"

#include <atomic>
#include <cstdint>
#include <string>

class CAudChannels;
class CAudTransport;
class CEvent;
class CMidiEcho;
class CMidiInDev;
class CMidiOutDev;
class CTrack;
class ISeqCore;

// One engine's MIDI devices, the ports opened from them and their settings. The engine owns one
// (a test without an engine may own its own) and hands it to the parts that send, as its transport
// hands port questions to views. User-interface thread; the play thread reads the port tables only
// while the engine is open, when they do not change.
class CMidiPorts {
public:
    CMidiPorts() = default;
    // Deletes its devices.
    ~CMidiPorts();
    CMidiPorts(const CMidiPorts&) = delete;
    CMidiPorts& operator=(const CMidiPorts&) = delete;

    // Ports.
    int GetMidiOutPortCount() const;
    int GetMidiInPortCount() const;
    // The device of the port number modulo the number of ports; null when there are none.
    CMidiOutDev* GetMidiOutPort(int port) const;
    CMidiInDev* GetMidiInPort(int port) const;
    std::string GetMidiInPortName(int port) const;
    int GetAudioOutputCount() const;
    // The audio output an audio port names; below 0 for an output this machine lacks.
    int PortToAudioChannel(int port) const;
    // The output an audio port plays on: its own, else the first (a project made with more
    // outputs, or without a device, keeps its ports as they were), as an offline mix without a
    // device renders.
    int AudioOutputOfPort(int port) const;
    // The port of an output; without outputs -1, an audio port all the same, so that a track made
    // now still plays audio once there are outputs.
    int AudioChannelToPort(int channel) const;
    std::string GetPortName(int port) const;
    int GetConfiguredMidiInCount() const;
    int GetConfiguredMidiOutCount() const;

    // Every device found at open, in device order (the port dialog lists them), then those found
    // by a rescan.
    CWArray<CMidiInDev*>& GetMidiInDevices();
    CWArray<CMidiOutDev*>& GetMidiOutDevices();
    // Devices that appeared since the engine opened join the lists at their ends (one that went
    // away stays, with its id); true when any joined.
    bool RescanMidiDevices();
    // Whether the device is there now, as the last rescan found it: the port dialog offers only
    // those.
    bool IsMidiDevicePresent(const CMidiOutDev& dev) const;
    bool IsMidiDevicePresent(const CMidiInDev& dev) const;
    // Changes whenever a device comes or goes: a look at a counter, for a list on screen to follow.
    uint32_t GetMidiDeviceChangeCount() const;

    void OpenMidiInPorts();
    void OpenMidiOutPorts();
    void SaveMidiInPorts();
    void SaveMidiOutPorts();
    void CloseMidiInPorts();
    void CloseMidiOutPorts();
    bool OpenMidiInPortByName(const std::string& name);
    bool OpenMidiOutPortByName(const std::string& name);
    // Stops input on every open device (the engine threads stop).
    void StopMidiInput();
    uint32_t GetMidiActivity(uint32_t residue) const;

    // Immediate sending; false without a MIDI port and device.
    bool SendShortMsgToPort(int port, uint32_t message) const;
    bool SendShortMsgToPort(int port, uint32_t status, uint32_t data) const;
    bool SendShortMsgToPort(int port, uint32_t status, uint32_t data1, uint32_t data2) const;
    bool SendEventNow(int port, int channel, const CEvent& event, int keyOffset, int velocityOffset) const;
    bool SendTrackEventNow(const CTrack& track, const CEvent& event, int keyOffset, int velocityOffset) const;

    // Echo: the song's settings and the local-on port the settings file keeps.
    void ApplyMidiEcho(const CMidiEcho& echo);
    int GetLocalOnPort();
    void SetLocalOnPort(int port, const CMidiEcho* applyWith);

    // Engine open and close (called by the engine): the devices of its core; the port settings in
    // its settings file.
    void CreateMidiDevices(ISeqCore& core, const char* iniPath);
    void OpenPortsAtEngineOpen();
    void ClosePortsAtEngineClose();
    void DestroyMidiDevices();

    // What follows the user's change of these ports (MidiPortsHooks.h): each owner installs its
    // hook, the port dialog runs them after it applied the ports.
    void SetSoundFontPortsHook(MidiPortsHook hook);
    void SetSurfacePortsHook(MidiPortsHook hook);
    void RunSoundFontPortsHook() const;
    void RunSurfacePortsHook() const;

    // The tables, kept by the functions above (MidiPorts.cpp).
    CWArray<CMidiInDev*> m_inDevices, m_inPorts;
    CWArray<CMidiOutDev*> m_outDevices, m_outPorts;
    int m_configuredIn = 0, m_configuredOut = 0;
    int m_audioOutputs = 0;
    int m_localOnPort = -1;
    bool m_localOnRead = false;
    // The open engine's core and its settings file (kept after close for the local-on port).
    ISeqCore* m_core = nullptr;
    // The engine's audio channels and transport (audio ports' names and controllers).
    CAudChannels* m_audChannels = nullptr;
    CAudTransport* m_audTransport = nullptr;
    std::string m_iniPath;
    // What follows the user's change of these ports.
    MidiPortsHook m_soundFontHook, m_surfaceHook;
    // The pacing of system-exclusive sends to these ports (SysxTransfer.h, from the settings file
    // at open) and when the last packet of any bank was handed to its device. Any thread.
    struct SSysxPacing {
        std::atomic<int> packetSize{1024}, delayMsecs{60};
        std::atomic<bool> delayAfterF7{true};
        std::atomic<uint32_t> lastHandover{0};
        std::atomic<bool> anyHandover{false};
    } m_sysx;

private:
    const char* Ini() const { return m_iniPath.c_str(); }
    // Local control on or off on every channel of every open output.
    void SendLocalControl(int value) const;
    // The core's handle of a MIDI port's device; 0 for an audio port or none.
    uint32_t HandleOfPort(int port) const;
};

inline bool IsMidiPort(int port) { return port >= 0; }

// Sends a patch event's bank selects and program change at once.
bool SendPatchNow(const CEvent& patch, CMidiOutDev& device);
// The key and velocity a note is sent with after offsets.
int OffsetNoteKey(int key, int keyOffset);
int OffsetNoteVelocity(int velocity, int velocityOffset);
