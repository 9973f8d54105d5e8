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

// Lists the core's MIDI devices, opens those named in the ini file and routes messages by port
// number: zero and up is a MIDI output, negative an audio output. CreateMidiDevices comes first,
// then OpenPortsAtEngineOpen, ClosePortsAtEngineClose and finally DestroyMidiDevices. The device
// lists own their objects while the port lists only borrow the opened ones, so ports must be
// closed before devices are destroyed. A port number is a position in a port list, not a device
// id.
const char* const kInSection = "MIDI Input Devices";
const char* const kOutSection = "MIDI Output Devices";

// Matches the whole name, case included. When two devices share a name the first is found.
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
int OpenFromSection(const char* ini, const char* section, const char* maxKey, CWArray<Dev*>& devices,
                    CWArray<Dev*>& ports)
{
    int configured = 0;
    int maxPort = GetPrivateProfileInt(section, maxKey, 15, ini);
    // Only keys the section has are looked up, so a huge "MaxOutPort" costs nothing.
    std::vector<int> keys;
    for (const std::string& line : GetPrivateProfileSection(section, ini)) {
        std::string key = line.substr(0, line.find('='));
        // Takes plain decimal keys only: "7" passes, "07" and "MaxOutPort" do not. "07" would be
        // lost anyway, since the lookup below rebuilds the key as "7". Ten digits at most keep
        // stoll within its range.
        if (key.empty() || key.size() > 10 || key.find_first_not_of("0123456789") != std::string::npos
            || (key.size() > 1 && key[0] == '0'))
            continue;
        // Ten digits can exceed an int, so the value is narrowed only after it has passed the
        // maxPort test.
        long long k = std::stoll(key);
        if (k <= maxPort)
            keys.push_back(static_cast<int>(k));
    }
    // Ports follow the keys in numeric order, whatever their order in the file. Gaps close up:
    // keys 0 and 3 become ports 0 and 1.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (int i : keys) {
        // Device names are full JACK port names, longer than 31 characters as often as not.
        std::string name = GetPrivateProfileString(section, std::to_string(i).c_str(), "", ini);
        if (name.empty())
            continue;
        Dev* dev = FindByName(devices, name);
        if (!dev)
            continue;
        // Counted before Open is tried, so the result can exceed the number of ports when a device
        // refuses or is named twice.
        ++configured;
        // A device named twice is opened and listed once.
        if (dev->Open())
            ports.Add(dev);
    }
    return configured;
}

}  // namespace


int CMidiPorts::GetMidiOutPortCount() const { return m_outPorts.GetCount(); }
int CMidiPorts::GetMidiInPortCount() const { return m_inPorts.GetCount(); }

CMidiOutDev* CMidiPorts::GetMidiOutPort(int port) const
{
    int n = m_outPorts.GetCount();
    if (n == 0)
        return nullptr;
    // Port numbers wrap round the list, so a song made for more ports still plays: with 3 ports,
    // port 4 gives 1 and port -1 gives 2. Callers for whom a negative port means audio must test
    // for that first.
    return m_outPorts[((port % n) + n) % n];
}

CMidiInDev* CMidiPorts::GetMidiInPort(int port) const
{
    int n = m_inPorts.GetCount();
    if (n == 0)
        return nullptr;
    return m_inPorts[((port % n) + n) % n];
}

std::string CMidiPorts::GetMidiInPortName(int port) const
{
    CMidiInDev* dev = GetMidiInPort(port);
    return dev ? dev->GetName() : std::string();
}

int CMidiPorts::GetAudioOutputCount() const { return m_audioOutputs; }

// Audio outputs lie just below zero: with 4 outputs, port -4 is channel 0 and port -1 is channel
// 3. A port below -4 gives a negative result, which callers treat as no channel.
int CMidiPorts::PortToAudioChannel(int port) const
{
    if (m_audioOutputs <= 0)
        return -1;
    return port + m_audioOutputs;
}

// Falls back to channel 0 when the port has no audio channel.
int CMidiPorts::AudioOutputOfPort(int port) const
{
    const int channel = PortToAudioChannel(port);
    return channel >= 0 ? channel : 0;
}

// The reverse of PortToAudioChannel, with wrapping: of 4 outputs, channel 5 wraps to 1 and gives
// port -3. Without outputs the result is -1, which is also the port of the last channel, so check
// the output count where the difference matters.
int CMidiPorts::AudioChannelToPort(int channel) const
{
    int outputs = m_audioOutputs;
    if (outputs <= 0)
        return -1;
    return ((channel % outputs) + outputs) % outputs - outputs;
}

std::string CMidiPorts::GetPortName(int port) const
{
    if (port >= 0) {
        CMidiOutDev* dev = GetMidiOutPort(port);
        if (!dev)
            return std::string();
        // While the server is away the port is there in name only.
        return m_core && !m_core->IsDeviceLayerUp() ? dev->GetName() + " (closed)" : dev->GetName();
    }
    int channel = PortToAudioChannel(port);
    if (channel < 0)
        return std::string();
    return m_audChannels ? m_audChannels->GetOutputDescription(channel) : std::string();
}

int CMidiPorts::GetConfiguredMidiInCount() const { return m_configuredIn; }
int CMidiPorts::GetConfiguredMidiOutCount() const { return m_configuredOut; }
CWArray<CMidiInDev*>& CMidiPorts::GetMidiInDevices() { return m_inDevices; }
CWArray<CMidiOutDev*>& CMidiPorts::GetMidiOutDevices() { return m_outDevices; }

// A device's id equals its position in the list, so only devices past the current end are added.
// Existing objects stay in place and open, which keeps the port lists valid. The result is true
// only when something was added.
bool CMidiPorts::RescanMidiDevices()
{
    if (!m_core)
        return false;
    ISeqCore& core = *m_core;
    core.RescanDevices();
    bool added = false;
    for (int32_t i = m_outDevices.GetCount(); i < core.GetMidiOutDevCount(); ++i, added = true)
        m_outDevices.Add(new CMidiOutDev(core, i, core.GetMidiOutDevName(i)));
    for (int32_t i = m_inDevices.GetCount(); i < core.GetMidiInDevCount(); ++i, added = true)
        m_inDevices.Add(new CMidiInDev(core, i, core.GetMidiInDevName(i)));
    return added;
}

bool CMidiPorts::IsMidiDevicePresent(const CMidiOutDev& dev) const
{
    // Without a core nothing can be asked, and the device counts as present.
    return !m_core || m_core->IsMidiOutDevPresent(dev.GetId());
}

bool CMidiPorts::IsMidiDevicePresent(const CMidiInDev& dev) const
{
    return !m_core || m_core->IsMidiInDevPresent(dev.GetId());
}

uint32_t CMidiPorts::GetMidiDeviceChangeCount() const
{
    return m_core ? m_core->GetDeviceChangeCount() : 0;
}

void CMidiPorts::CloseMidiInPorts()
{
    for (int i = 0; i < m_inPorts.GetCount(); ++i)
        m_inPorts[i]->Close();
    m_inPorts.RemoveAll();
}

void CMidiPorts::CloseMidiOutPorts()
{
    for (int i = 0; i < m_outPorts.GetCount(); ++i)
        m_outPorts[i]->Close();
    m_outPorts.RemoveAll();
}

void CMidiPorts::OpenMidiInPorts()
{
    CloseMidiInPorts();
    // Devices outside the port list may be open too. They must be closed as well, since Open
    // refuses an open device and it would then be missing from the new list.
    for (int i = 0; i < m_inDevices.GetCount(); ++i)
        m_inDevices[i]->Close();
    m_configuredIn = OpenFromSection(Ini(), kInSection, "MaxInPort", m_inDevices, m_inPorts);
}

void CMidiPorts::OpenMidiOutPorts()
{
    CloseMidiOutPorts();
    for (int i = 0; i < m_outDevices.GetCount(); ++i)
        m_outDevices[i]->Close();
    m_configuredOut = OpenFromSection(Ini(), kOutSection, "MaxOutPort", m_outDevices, m_outPorts);
    // With no output to play to, the core's own port is port 1, so that a song is heard as soon
    // as anything is connected to it.
    int own = m_core ? m_core->GetOwnMidiOutDev() : -1;
    // The fallback does not raise m_configuredOut, so callers can still tell that this port was
    // not named in the ini file.
    if (m_outPorts.GetCount() == 0 && own >= 0 && own < m_outDevices.GetCount() && m_outDevices[own]->Open())
        m_outPorts.Add(m_outDevices[own]);
}

void CMidiPorts::SaveMidiInPorts()
{
    // A null key deletes the whole section, so numbers from a longer earlier list don't survive.
    WritePrivateProfileString(kInSection, nullptr, nullptr, Ini());
    int written = 0;
    // Walks the devices, not the ports, so open inputs are renumbered from 0 in device order. With
    // none open, MaxInPort becomes -1 and the next read accepts no key.
    for (int i = 0; i < m_inDevices.GetCount(); ++i) {
        CMidiInDev* dev = m_inDevices[i];
        if (dev->IsOpen())
            WritePrivateProfileString(kInSection, std::to_string(written++).c_str(), dev->GetName().c_str(), Ini());
    }
    WritePrivateProfileInt(kInSection, "MaxInPort", written - 1, Ini());
}

void CMidiPorts::SaveMidiOutPorts()
{
    WritePrivateProfileString(kOutSection, nullptr, nullptr, Ini());
    // Outputs are written under their current port numbers, because tracks refer to them by
    // number.
    for (int i = 0; i < m_outPorts.GetCount(); ++i) {
        CMidiOutDev* dev = m_outPorts[i];
        if (dev->IsOpen())
            WritePrivateProfileString(kOutSection, std::to_string(i).c_str(), dev->GetName().c_str(), Ini());
    }
    WritePrivateProfileInt(kOutSection, "MaxOutPort", m_outPorts.GetCount() - 1, Ini());
}

bool CMidiPorts::OpenMidiInPortByName(const std::string& name)
{
    CMidiInDev* dev = FindByName(m_inDevices, name);
    if (!dev || !dev->Open())
        return false;
    m_inPorts.Add(dev);
    return true;
}

// Appends at the end, so existing ports keep their numbers. A higher number that wrapped until now
// can change target: with 2 ports, port 2 meant port 0, and after the call it means the new one. A
// device that is already open gives false.
bool CMidiPorts::OpenMidiOutPortByName(const std::string& name)
{
    CMidiOutDev* dev = FindByName(m_outDevices, name);
    if (!dev || !dev->Open())
        return false;
    m_outPorts.Add(dev);
    return true;
}

// Stops input but keeps the handles and the port list, so Start can resume it without reopening.
void CMidiPorts::StopMidiInput()
{
    for (int i = 0; i < m_inDevices.GetCount(); ++i)
        if (m_inDevices[i]->IsOpen())
            m_inDevices[i]->Stop();
}

uint32_t CMidiPorts::GetMidiActivity(uint32_t residue) const
{
    return m_core ? m_core->Seq16GetActivity(residue) & 0xFFFF : 0;
}

bool CMidiPorts::SendShortMsgToPort(int port, uint32_t message) const
{
    // Tested here because GetMidiOutPort would wrap -1 to the last MIDI port.
    if (port < 0)
        return false;
    CMidiOutDev* dev = GetMidiOutPort(port);
    return dev && dev->SendShortMsg(message);
}

bool CMidiPorts::SendShortMsgToPort(int port, uint32_t status, uint32_t data) const
{
    return SendShortMsgToPort(port, (status & 0xFFFF00FFu) | ((data & 0xFF) << 8));
}

bool CMidiPorts::SendShortMsgToPort(int port, uint32_t status, uint32_t data1, uint32_t data2) const
{
    return SendShortMsgToPort(port, (status & 0xFF) | ((data1 & 0xFF) << 8) | ((data2 & 0xFF) << 16));
}

// Moves a key that leaves 0-127 by whole octaves to the nearest one in range, so the note name is
// kept. Key 2 with offset -5 gives -3, then 129 % 12 = 9. Key 120 with offset 10 gives 130, then
// 122 % 12 + 116 = 118. Adding 132, eleven octaves, keeps the remainder positive for sums down to
// -132.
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

// Velocity 0 means note-off and must stay 0. In the same way a sounding note never drops below 1:
// velocity 10 with offset -40 gives 1, not a note-off.
int OffsetNoteVelocity(int velocity, int velocityOffset)
{
    if (velocity == 0 || velocityOffset == 0)
        return velocity;
    return std::clamp(velocity + velocityOffset, 1, 127);
}

// Sends a patch event as up to three messages, a bank choice needing controllers besides the
// program change. The channel comes from the event itself, so set it beforehand.
bool SendPatchNow(const CEvent& patch, CMidiOutDev& device)
{
    CEvent msgs[3];
    int n = PatchEventToMessages(patch, msgs);
    // Results are gathered with &=, which does not short-circuit, so the remaining messages go out
    // even after one fails.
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

bool CMidiPorts::SendEventNow(int port, int channel, const CEvent& event, int keyOffset, int velocityOffset) const
{
    // A negative channel means the event's own.
    int ch = (channel >= 0 ? channel : event.GetChannel()) & 15;
    if (port < 0) {
        int audio = PortToAudioChannel(port);
        if (audio < 0)
            return false;
        // Commands for media devices do not exist here; the audio engine takes controllers.
        if (event.GetType() == CEvent::Control) {
            int number = event.GetParamNumber();
            // Controllers 91 and 94 go out on the event's own channel even when the caller gave
            // another.
            int c = (number == 91 || number == 94) ? event.GetChannel() : ch;
            if (CAudTransport* transport = m_audTransport)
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
        // The parameter must be selected before its value is sent, since data entry acts on the
        // last one selected. Both are split into 7-bit halves, high half first: value 8192 goes
        // out as 64 and 0.
        bool ok = dev->SendShortMsg(st, rpn ? 101 : 99, (param >> 7) & 127);
        ok &= dev->SendShortMsg(st, rpn ? 100 : 98, param & 127);
        ok &= dev->SendShortMsg(st, 6, (value >> 7) & 127);
        ok &= dev->SendShortMsg(st, 38, value & 127);
        return ok;
    }
    case CEvent::Note:
        return dev->SendShortMsg(status, static_cast<uint32_t>(OffsetNoteKey(event.GetKey(), keyOffset)),
                                 static_cast<uint32_t>(OffsetNoteVelocity(event.GetVelocity(), velocityOffset)));
    // The key offset applies to notes only; key aftertouch goes out with its key unchanged.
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
        // The event is const and SendPatchNow reads the channel from it, so the channel is set on
        // a copy.
        CEvent patch(event);
        patch.SetChannel(ch);
        return SendPatchNow(patch, *dev);
    }
    default:
        // Media commands have no device here; bank references need a playing song.
        return false;
    }
}

// Differs from SendEventNow for negative ports: the controller goes to the track's own audio track
// instead of the transport, and without such a track nothing is sent.
bool CMidiPorts::SendTrackEventNow(const CTrack& track, const CEvent& event, int keyOffset,
                                   int velocityOffset) const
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

// Reads the setting once, on first use, with -1 as the default. Until an ini path is known the
// read stays pending, so a path set later is still used.
int CMidiPorts::GetLocalOnPort()
{
    if (!m_localOnRead && !m_iniPath.empty()) {
        m_localOnPort = GetPrivateProfileInt("Options", "LocalOnPort", -1, Ini());
        m_localOnRead = true;
    }
    return m_localOnPort;
}

void CMidiPorts::SetLocalOnPort(int port, const CMidiEcho* applyWith)
{
    // The value and the flag are set before ApplyMidiEcho, which calls GetLocalOnPort and would
    // otherwise fetch the old setting from the ini file.
    m_localOnPort = port;
    m_localOnRead = true;
    if (applyWith)
        ApplyMidiEcho(*applyWith);
    WritePrivateProfileInt("Options", "LocalOnPort", port, Ini());
}

// Handle 0 stands for no port. Negative ports are turned away before the lookup can wrap them.
uint32_t CMidiPorts::HandleOfPort(int port) const
{
    if (port < 0)
        return 0;
    CMidiOutDev* dev = GetMidiOutPort(port);
    return dev ? dev->GetHandle() : 0;
}

// The core receives handles, not port numbers. Apply the echo again after ports are reopened, as
// their handles may have changed.
void CMidiPorts::ApplyMidiEcho(const CMidiEcho& echo)
{
    if (!m_core)
        return;
    m_core->Seq16SetEcho(echo.GetMode(), HandleOfPort(echo.GetPort()), echo.GetChannel(), echo.GetKeyOffset(),
                         echo.GetVelocityOffset(), HandleOfPort(GetLocalOnPort()),
                         static_cast<uint32_t>(echo.GetChannelMask()));
}

// Deleting a device closes it through the core, so the core must still exist here. After
// DestroyMidiDevices the lists are empty and nothing is freed twice.
CMidiPorts::~CMidiPorts()
{
    for (int i = 0; i < m_outDevices.GetCount(); ++i)
        delete m_outDevices[i];
    for (int i = 0; i < m_inDevices.GetCount(); ++i)
        delete m_inDevices[i];
}

// Expects empty device lists: each device gets its list position as its id, and both
// RescanMidiDevices and the fallback in OpenMidiOutPorts depend on the two being equal. A null
// path is stored as an empty one.
void CMidiPorts::CreateMidiDevices(ISeqCore& core, const char* iniPath)
{
    m_core = &core;
    m_iniPath = iniPath ? iniPath : "";
    // Output devices first, then input devices.
    for (int32_t i = 0; i < core.GetMidiOutDevCount(); ++i)
        m_outDevices.Add(new CMidiOutDev(core, i, core.GetMidiOutDevName(i)));
    for (int32_t i = 0; i < core.GetMidiInDevCount(); ++i)
        m_inDevices.Add(new CMidiInDev(core, i, core.GetMidiInDevName(i)));
}

// Controller 122 is Local Control, where 0 separates a keyboard from its own sounds and 127 joins
// them again. It goes to all 16 channels of each open output.
void CMidiPorts::SendLocalControl(int value) const
{
    for (int p = 0; p < m_outPorts.GetCount(); ++p) {
        CMidiOutDev* dev = m_outPorts[p];
        if (!dev->IsOpen())
            continue;
        for (uint32_t ch = 0; ch < 16; ++ch)
            dev->SendShortMsg(0xB0 | ch, 122, static_cast<uint32_t>(value));
    }
}

void CMidiPorts::OpenPortsAtEngineOpen()
{
    m_inPorts.RemoveAll();
    OpenMidiInPorts();
    m_outPorts.RemoveAll();
    OpenMidiOutPorts();
    // The count is kept until the next open or DestroyMidiDevices, so the mapping between negative
    // ports and audio channels stays fixed meanwhile.
    m_audioOutputs = m_audChannels ? m_audChannels->GetOutputCount() : 0;
    // Needs the outputs opened above. It is sent unless the ini file sets the option to 0.
    if (GetPrivateProfileInt("Options", "SendLocalOff", 1, Ini()) != 0)
        SendLocalControl(0);
}

void CMidiPorts::ClosePortsAtEngineClose()
{
    CloseMidiInPorts();
    // Must come before the outputs close, since SendLocalControl can reach only open ports. It is
    // off unless the ini file asks for it.
    if (GetPrivateProfileInt("Options", "SendLocalOn", 0, Ini()) != 0)
        SendLocalControl(127);
    CloseMidiOutPorts();
}

void CMidiPorts::DestroyMidiDevices()
{
    while (m_outDevices.GetCount() > 0) {
        CMidiOutDev* dev = m_outDevices[m_outDevices.GetCount() - 1];
        // Taken out of the list before it is deleted, so the list never holds a dead pointer.
        m_outDevices.Remove(dev);
        delete dev;
    }
    while (m_inDevices.GetCount() > 0) {
        CMidiInDev* dev = m_inDevices[m_inDevices.GetCount() - 1];
        m_inDevices.Remove(dev);
        delete dev;
    }
    m_core = nullptr;
    m_audioOutputs = 0;
    m_configuredIn = m_configuredOut = 0;
    // Makes the next GetLocalOnPort read the ini file again, which may be another one after
    // CreateMidiDevices.
    m_localOnRead = false;
}

// An empty hook turns the call off, as the run methods test it first.
void CMidiPorts::SetSoundFontPortsHook(MidiPortsHook hook) { m_soundFontHook = std::move(hook); }
void CMidiPorts::SetSurfacePortsHook(MidiPortsHook hook) { m_surfaceHook = std::move(hook); }

void CMidiPorts::RunSoundFontPortsHook() const
{
    // A copy, so that a hook may replace itself while it runs.
    if (MidiPortsHook hook = m_soundFontHook)
        hook();
}

void CMidiPorts::RunSurfacePortsHook() const
{
    if (MidiPortsHook hook = m_surfaceHook)
        hook();
}
