// The MIDI devices and numbered ports (see MidiPorts.h).
#include "engine/MidiPorts.h"

#include "audio/AudChannels.h"
#include "audio/AudEngine.h"
#include "audio/AudTrack.h"
#include "audio/AudTransport.h"
#include "engine/MidiInDev.h"
#include "engine/MidiOutDev.h"
#include "engine/core/SeqCore.h"
#include "platform/profile/PrivateProfile.h"
#include "song/Event.h"
#include "song/MidiEcho.h"
#include "song/PatchMessages.h"
#include "song/Track.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace {

const char* const kInSection = "MIDI Input Devices";
const char* const kOutSection = "MIDI Output Devices";

// Which set the functions act on (see CMidiPorts).
std::atomic<CMidiPorts*> g_active{nullptr};

// With no active set the functions see an empty one, as before the first engine opened.
CMidiPorts& ActiveSet()
{
    static CMidiPorts none;
    CMidiPorts* p = g_active.load();
    return p ? *p : none;
}

CWArray<CMidiInDev*>& InDevices() { return ActiveSet().m_inDevices; }
CWArray<CMidiOutDev*>& OutDevices() { return ActiveSet().m_outDevices; }

const char* Ini() { return ActiveSet().m_iniPath.c_str(); }

template <class Dev>
Dev* FindByName(CWArray<Dev*>& list, const std::string& name)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list[i]->GetName() == name)
            return list[i];
    return nullptr;
}

// Reads the names of a section and opens the devices they name, appending the opened ones.
template <class Dev>
int OpenFromSection(const char* section, const char* maxKey, CWArray<Dev*>& devices, CWArray<Dev*>& ports)
{
    int configured = 0;
    int maxPort = GetPrivateProfileInt(section, maxKey, 15, Ini());
    // Only keys the section has are looked up, so a huge "MaxOutPort" costs nothing.
    std::vector<int> keys;
    for (const std::string& line : GetPrivateProfileSection(section, Ini())) {
        std::string key = line.substr(0, line.find('='));
        if (key.empty() || key.size() > 10 || key.find_first_not_of("0123456789") != std::string::npos
            || (key.size() > 1 && key[0] == '0'))
            continue;
        long long k = std::stoll(key);
        if (k <= maxPort)
            keys.push_back(static_cast<int>(k));
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (int i : keys) {
        // Device names are full JACK port names, longer than 31 characters as often as not.
        std::string name = GetPrivateProfileString(section, std::to_string(i).c_str(), "", Ini());
        if (name.empty())
            continue;
        Dev* dev = FindByName(devices, name);
        if (!dev)
            continue;
        ++configured;
        // A device named twice is opened and listed once.
        if (dev->Open())
            ports.Add(dev);
    }
    return configured;
}

void SendLocalControl(int value)
{
    const CWArray<CMidiOutDev*>& ports = ActiveSet().m_outPorts;
    for (int p = 0; p < ports.GetCount(); ++p) {
        CMidiOutDev* dev = ports[p];
        if (!dev->IsOpen())
            continue;
        for (uint32_t ch = 0; ch < 16; ++ch)
            dev->SendShortMsg(0xB0 | ch, 122, static_cast<uint32_t>(value));
    }
}

uint32_t HandleOfPort(int port)
{
    if (port < 0)
        return 0;
    CMidiOutDev* dev = GetMidiOutPort(port);
    return dev ? dev->GetHandle() : 0;
}

}  // namespace

CMidiPorts& GetActiveMidiPorts() { return ActiveSet(); }

int GetMidiOutPortCount() { return ActiveSet().m_outPorts.GetCount(); }
int GetMidiInPortCount() { return ActiveSet().m_inPorts.GetCount(); }

CMidiOutDev* GetMidiOutPort(int port)
{
    const CWArray<CMidiOutDev*>& ports = ActiveSet().m_outPorts;
    int n = ports.GetCount();
    if (n == 0)
        return nullptr;
    return ports[((port % n) + n) % n];
}

CMidiInDev* GetMidiInPort(int port)
{
    const CWArray<CMidiInDev*>& ports = ActiveSet().m_inPorts;
    int n = ports.GetCount();
    if (n == 0)
        return nullptr;
    return ports[((port % n) + n) % n];
}

std::string GetMidiInPortName(int port)
{
    CMidiInDev* dev = GetMidiInPort(port);
    return dev ? dev->GetName() : std::string();
}

int GetAudioOutputCount() { return ActiveSet().m_audioOutputs; }

int PortToAudioChannel(int port)
{
    int outputs = ActiveSet().m_audioOutputs;
    if (outputs <= 0)
        return -1;
    return port + outputs;
}

int AudioOutputOfPort(int port)
{
    const int channel = PortToAudioChannel(port);
    return channel >= 0 ? channel : 0;
}

int AudioChannelToPort(int channel)
{
    int outputs = ActiveSet().m_audioOutputs;
    if (outputs <= 0)
        return -1;
    return ((channel % outputs) + outputs) % outputs - outputs;
}

std::string GetPortName(int port)
{
    if (port >= 0) {
        CMidiOutDev* dev = GetMidiOutPort(port);
        if (!dev)
            return std::string();
        // While the server is away the port is there in name only.
        ISeqCore* core = ActiveSet().m_core;
        return core && !core->IsDeviceLayerUp() ? dev->GetName() + " (closed)" : dev->GetName();
    }
    int channel = PortToAudioChannel(port);
    if (channel < 0)
        return std::string();
    CAudChannels* channels = ActiveSet().m_audChannels;
    return channels ? channels->GetOutputDescription(channel) : std::string();
}

int GetConfiguredMidiInCount() { return ActiveSet().m_configuredIn; }
int GetConfiguredMidiOutCount() { return ActiveSet().m_configuredOut; }
CWArray<CMidiInDev*>& GetMidiInDevices() { return InDevices(); }
CWArray<CMidiOutDev*>& GetMidiOutDevices() { return OutDevices(); }

bool RescanMidiDevices()
{
    CMidiPorts& set = ActiveSet();
    if (!set.m_core)
        return false;
    ISeqCore& core = *set.m_core;
    core.RescanDevices();
    bool added = false;
    for (int32_t i = set.m_outDevices.GetCount(); i < core.GetMidiOutDevCount(); ++i, added = true)
        set.m_outDevices.Add(new CMidiOutDev(core, i, core.GetMidiOutDevName(i)));
    for (int32_t i = set.m_inDevices.GetCount(); i < core.GetMidiInDevCount(); ++i, added = true)
        set.m_inDevices.Add(new CMidiInDev(core, i, core.GetMidiInDevName(i)));
    return added;
}

bool IsMidiDevicePresent(const CMidiOutDev& dev)
{
    ISeqCore* core = ActiveSet().m_core;
    return !core || core->IsMidiOutDevPresent(dev.GetId());
}

bool IsMidiDevicePresent(const CMidiInDev& dev)
{
    ISeqCore* core = ActiveSet().m_core;
    return !core || core->IsMidiInDevPresent(dev.GetId());
}

uint32_t GetMidiDeviceChangeCount()
{
    ISeqCore* core = ActiveSet().m_core;
    return core ? core->GetDeviceChangeCount() : 0;
}

void CloseMidiInPorts()
{
    CWArray<CMidiInDev*>& ports = ActiveSet().m_inPorts;
    for (int i = 0; i < ports.GetCount(); ++i)
        ports[i]->Close();
    ports.RemoveAll();
}

void CloseMidiOutPorts()
{
    CWArray<CMidiOutDev*>& ports = ActiveSet().m_outPorts;
    for (int i = 0; i < ports.GetCount(); ++i)
        ports[i]->Close();
    ports.RemoveAll();
}

void OpenMidiInPorts()
{
    CloseMidiInPorts();
    for (int i = 0; i < InDevices().GetCount(); ++i)
        InDevices()[i]->Close();
    ActiveSet().m_configuredIn = OpenFromSection(kInSection, "MaxInPort", InDevices(), ActiveSet().m_inPorts);
}

void OpenMidiOutPorts()
{
    CloseMidiOutPorts();
    for (int i = 0; i < OutDevices().GetCount(); ++i)
        OutDevices()[i]->Close();
    CMidiPorts& set = ActiveSet();
    set.m_configuredOut = OpenFromSection(kOutSection, "MaxOutPort", set.m_outDevices, set.m_outPorts);
    // With no output to play to, the core's own port is port 1, so that a song is heard as soon
    // as anything is connected to it.
    int own = set.m_core ? set.m_core->GetOwnMidiOutDev() : -1;
    if (set.m_outPorts.GetCount() == 0 && own >= 0 && own < set.m_outDevices.GetCount() && set.m_outDevices[own]->Open())
        set.m_outPorts.Add(set.m_outDevices[own]);
}

void SaveMidiInPorts()
{
    WritePrivateProfileString(kInSection, nullptr, nullptr, Ini());
    int written = 0;
    for (int i = 0; i < InDevices().GetCount(); ++i) {
        CMidiInDev* dev = InDevices()[i];
        if (dev->IsOpen())
            WritePrivateProfileString(kInSection, std::to_string(written++).c_str(), dev->GetName().c_str(), Ini());
    }
    WritePrivateProfileInt(kInSection, "MaxInPort", written - 1, Ini());
}

void SaveMidiOutPorts()
{
    WritePrivateProfileString(kOutSection, nullptr, nullptr, Ini());
    const CWArray<CMidiOutDev*>& ports = ActiveSet().m_outPorts;
    for (int i = 0; i < ports.GetCount(); ++i) {
        CMidiOutDev* dev = ports[i];
        if (dev->IsOpen())
            WritePrivateProfileString(kOutSection, std::to_string(i).c_str(), dev->GetName().c_str(), Ini());
    }
    WritePrivateProfileInt(kOutSection, "MaxOutPort", ports.GetCount() - 1, Ini());
}

bool OpenMidiInPortByName(const std::string& name)
{
    CMidiInDev* dev = FindByName(InDevices(), name);
    if (!dev || !dev->Open())
        return false;
    ActiveSet().m_inPorts.Add(dev);
    return true;
}

bool OpenMidiOutPortByName(const std::string& name)
{
    CMidiOutDev* dev = FindByName(OutDevices(), name);
    if (!dev || !dev->Open())
        return false;
    ActiveSet().m_outPorts.Add(dev);
    return true;
}

void StopMidiInput()
{
    for (int i = 0; i < InDevices().GetCount(); ++i)
        if (InDevices()[i]->IsOpen())
            InDevices()[i]->Stop();
}

uint32_t GetMidiActivity(uint32_t residue)
{
    ISeqCore* core = ActiveSet().m_core;
    return core ? core->Seq16GetActivity(residue) & 0xFFFF : 0;
}

bool SendShortMsgToPort(int port, uint32_t message)
{
    if (port < 0)
        return false;
    CMidiOutDev* dev = GetMidiOutPort(port);
    return dev && dev->SendShortMsg(message);
}

bool SendShortMsgToPort(int port, uint32_t status, uint32_t data)
{
    return SendShortMsgToPort(port, (status & 0xFFFF00FFu) | ((data & 0xFF) << 8));
}

bool SendShortMsgToPort(int port, uint32_t status, uint32_t data1, uint32_t data2)
{
    return SendShortMsgToPort(port, (status & 0xFF) | ((data1 & 0xFF) << 8) | ((data2 & 0xFF) << 16));
}

int OffsetNoteKey(int key, int keyOffset)
{
    if (keyOffset == 0)
        return key;
    int k = key + keyOffset;
    if (k < 0)
        k = (k + 132) % 12;
    else if (k >= 128)
        k = (k - 8) % 12 + 116;
    return k;
}

int OffsetNoteVelocity(int velocity, int velocityOffset)
{
    if (velocity == 0 || velocityOffset == 0)
        return velocity;
    return std::clamp(velocity + velocityOffset, 1, 127);
}

bool SendPatchNow(const CEvent& patch, CMidiOutDev& device)
{
    CEvent msgs[3];
    int n = PatchEventToMessages(patch, msgs);
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        uint32_t status = static_cast<uint32_t>(msgs[i].GetKind());
        if (msgs[i].GetType() == CEvent::Patch)
            ok &= device.SendShortMsg(status, static_cast<uint32_t>(msgs[i].GetPatch() & 127));
        else
            ok &= device.SendShortMsg(status, static_cast<uint32_t>(msgs[i].GetParamNumber()),
                                      static_cast<uint32_t>(msgs[i].GetParamValue() & 127));
    }
    return ok;
}

bool SendEventNow(int port, int channel, const CEvent& event, int keyOffset, int velocityOffset)
{
    int ch = (channel >= 0 ? channel : event.GetChannel()) & 15;
    if (port < 0) {
        int audio = PortToAudioChannel(port);
        if (audio < 0)
            return false;
        // Commands for media devices do not exist here; the audio engine takes controllers.
        if (event.GetType() == CEvent::Control) {
            int number = event.GetParamNumber();
            int c = (number == 91 || number == 94) ? event.GetChannel() : ch;
            if (CAudTransport* transport = ActiveSet().m_audTransport)
                transport->OnChannelsController(c, number, event.GetParamValue());
            return true;
        }
        return false;
    }
    CMidiOutDev* dev = GetMidiOutPort(port);
    if (!dev)
        return false;
    uint32_t status = static_cast<uint32_t>(event.GetType()) | static_cast<uint32_t>(ch);
    switch (event.GetType()) {
    case CEvent::SysxData:
        return dev->SendLongMsg(event.GetSysxData(), static_cast<uint32_t>(event.GetSysxLength())) == 0;
    case CEvent::Rpn:
    case CEvent::Nrpn: {
        bool rpn = event.GetType() == CEvent::Rpn;
        uint32_t st = 0xB0u | static_cast<uint32_t>(ch);
        uint32_t param = static_cast<uint32_t>(event.GetParamNumber());
        uint32_t value = static_cast<uint32_t>(event.GetParamValue());
        bool ok = dev->SendShortMsg(st, rpn ? 101 : 99, (param >> 7) & 127);
        ok &= dev->SendShortMsg(st, rpn ? 100 : 98, param & 127);
        ok &= dev->SendShortMsg(st, 6, (value >> 7) & 127);
        ok &= dev->SendShortMsg(st, 38, value & 127);
        return ok;
    }
    case CEvent::Note:
        return dev->SendShortMsg(status, static_cast<uint32_t>(OffsetNoteKey(event.GetKey(), keyOffset)),
                                 static_cast<uint32_t>(OffsetNoteVelocity(event.GetVelocity(), velocityOffset)));
    case CEvent::KeyAft:
        return dev->SendShortMsg(status, static_cast<uint32_t>(event.GetData1() & 127),
                                 static_cast<uint32_t>(event.GetValue()));
    case CEvent::Control:
        return dev->SendShortMsg(status, static_cast<uint32_t>(event.GetParamNumber() & 127),
                                 static_cast<uint32_t>(event.GetParamValue() & 127));
    case CEvent::ChanAft:
        return dev->SendShortMsg(status, static_cast<uint32_t>(event.GetValue() & 127));
    case CEvent::Wheel:
        return dev->SendShortMsg(status, static_cast<uint32_t>(event.GetData1() & 127),
                                 static_cast<uint32_t>(event.GetData2() & 127));
    case CEvent::Patch: {
        CEvent patch(event);
        patch.SetChannel(ch);
        return SendPatchNow(patch, *dev);
    }
    default:
        // Media commands have no device here; bank references need a playing song.
        return false;
    }
}

bool SendTrackEventNow(const CTrack& track, const CEvent& event, int keyOffset, int velocityOffset)
{
    int port = track.GetPort();
    if (port >= 0)
        return SendEventNow(port, track.GetChannel(), event, keyOffset, velocityOffset);
    if (GetAudioOutputCount() <= 0 || event.GetType() != CEvent::Control)
        return false;
    int number = event.GetParamNumber();
    int ch = track.GetChannel();
    int c = (number == 91 || number == 94 || ch < 0) ? event.GetChannel() : ch;
    if (CAudTrack* aud = track.GetAudTrack()) {
        aud->OnController(c, number, event.GetParamValue());
        return true;
    }
    return false;
}

int GetLocalOnPort()
{
    CMidiPorts& set = ActiveSet();
    if (!set.m_localOnRead && !set.m_iniPath.empty()) {
        set.m_localOnPort = GetPrivateProfileInt("Options", "LocalOnPort", -1, Ini());
        set.m_localOnRead = true;
    }
    return set.m_localOnPort;
}

void SetLocalOnPort(int port, const CMidiEcho* applyWith)
{
    CMidiPorts& set = ActiveSet();
    set.m_localOnPort = port;
    set.m_localOnRead = true;
    if (applyWith)
        ApplyMidiEcho(*applyWith);
    WritePrivateProfileInt("Options", "LocalOnPort", port, Ini());
}

void ApplyMidiEcho(const CMidiEcho& echo)
{
    ISeqCore* core = ActiveSet().m_core;
    if (!core)
        return;
    core->Seq16SetEcho(echo.GetMode(), HandleOfPort(echo.GetPort()), echo.GetChannel(), echo.GetKeyOffset(),
                       echo.GetVelocityOffset(), HandleOfPort(GetLocalOnPort()),
                       static_cast<uint32_t>(echo.GetChannelMask()));
}

CMidiPorts::~CMidiPorts()
{
    CMidiPorts* self = this;
    g_active.compare_exchange_strong(self, nullptr);
    for (int i = 0; i < m_outDevices.GetCount(); ++i)
        delete m_outDevices[i];
    for (int i = 0; i < m_inDevices.GetCount(); ++i)
        delete m_inDevices[i];
}

void CreateMidiDevices(CMidiPorts& ports, ISeqCore& core, const char* iniPath)
{
    g_active.store(&ports);
    ports.m_core = &core;
    ports.m_iniPath = iniPath ? iniPath : "";
    // Output devices first, then input devices.
    for (int32_t i = 0; i < core.GetMidiOutDevCount(); ++i)
        ports.m_outDevices.Add(new CMidiOutDev(core, i, core.GetMidiOutDevName(i)));
    for (int32_t i = 0; i < core.GetMidiInDevCount(); ++i)
        ports.m_inDevices.Add(new CMidiInDev(core, i, core.GetMidiInDevName(i)));
}

void OpenPortsAtEngineOpen()
{
    CMidiPorts& set = ActiveSet();
    set.m_inPorts.RemoveAll();
    OpenMidiInPorts();
    set.m_outPorts.RemoveAll();
    OpenMidiOutPorts();
    set.m_audioOutputs = set.m_audChannels ? set.m_audChannels->GetOutputCount() : 0;
    if (GetPrivateProfileInt("Options", "SendLocalOff", 1, Ini()) != 0)
        SendLocalControl(0);
}

void ClosePortsAtEngineClose()
{
    CloseMidiInPorts();
    if (GetPrivateProfileInt("Options", "SendLocalOn", 0, Ini()) != 0)
        SendLocalControl(127);
    CloseMidiOutPorts();
}

void DestroyMidiDevices()
{
    CMidiPorts& set = ActiveSet();
    while (set.m_outDevices.GetCount() > 0) {
        CMidiOutDev* dev = set.m_outDevices[set.m_outDevices.GetCount() - 1];
        set.m_outDevices.Remove(dev);
        delete dev;
    }
    while (set.m_inDevices.GetCount() > 0) {
        CMidiInDev* dev = set.m_inDevices[set.m_inDevices.GetCount() - 1];
        set.m_inDevices.Remove(dev);
        delete dev;
    }
    set.m_core = nullptr;
    set.m_audioOutputs = 0;
    set.m_configuredIn = set.m_configuredOut = 0;
    set.m_localOnRead = false;
}

void SetSoundFontPortsHook(MidiPortsHook hook) { ActiveSet().m_soundFontHook = std::move(hook); }
void SetSurfacePortsHook(MidiPortsHook hook) { ActiveSet().m_surfaceHook = std::move(hook); }

void RunSoundFontPortsHook()
{
    // A copy, so that a hook may replace itself while it runs.
    if (MidiPortsHook hook = ActiveSet().m_soundFontHook)
        hook();
}

void RunSurfacePortsHook()
{
    if (MidiPortsHook hook = ActiveSet().m_surfaceHook)
        hook();
}
