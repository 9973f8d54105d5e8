// Receiving system-exclusive input (see SysxRecorder.h).
#include "engine/SysxRecorder.h"

#include "engine/MidiInDev.h"
#include "engine/MidiInputMonitor.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "engine/MidiRecorder.h"
#include "engine/core/SeqCore.h"
#include "platform/profile/PrivateProfile.h"

#include <algorithm>

// Runs system-exclusive input and echo on the core's buffer queues. OnStart and OnStartEcho
// allocate a queue and hand buffers to the ports; OnStop and OnStopEcho take them back, and each
// setter changes its value between such a stop and start. OnData takes one filled buffer per call,
// joins the pieces into a message, gives a finished one to the recorder and passes the raw piece
// to the monitor. The lock covers the core pointer, the active flag and the joining state, which
// both threads use.
CSysxRecorder::CSysxRecorder(const CMidiPorts& ports) : m_ports(ports)
{
    // The joining buffer never grows on the input thread for messages of ordinary size.
    m_message.reserve(64 * 1024);
}

ISeqCore* CSysxRecorder::Core() const
{
    CCritSecLock lock(m_lock);
    return m_core;
}

bool CSysxRecorder::IsInputActive() const
{
    CCritSecLock lock(m_lock);
    return m_inputActive;
}

void CSysxRecorder::ReadSettings(const char* iniPath)
{
    m_iniPath = iniPath ? iniPath : "";
    m_recordEnabled = GetPrivateProfileInt("Options", "SysxRecordEnabled", 1, m_iniPath.c_str()) != 0;
    m_buffers = std::max(GetPrivateProfileInt("Options", "SysxRecordBuffers", 128, m_iniPath.c_str()), 2);
    m_echoEnabled = GetPrivateProfileInt("Options", "SysxEchoEnabled", 0, m_iniPath.c_str()) != 0;
}

void CSysxRecorder::SetRecordEnabled(bool on)
{
    if (on == m_recordEnabled)
        return;
    ISeqCore* core = Core();
    // OnStop keeps m_core, and OnStart tests the flag, so the flag changes between the two.
    OnStop();
    m_recordEnabled = on;
    OnStart(core);
    WritePrivateProfileInt("Options", "SysxRecordEnabled", on ? 1 : 0, m_iniPath.c_str());
}

void CSysxRecorder::SetRecordBuffers(int count)
{
    count = std::max(count, 2);
    if (count == m_buffers)
        return;
    ISeqCore* core = Core();
    ISeqCore* echoCore = m_echoCore;
    OnStop();
    OnStopEcho();
    // Both queues are down here, since their allocations and buffer counts are taken from this
    // value.
    m_buffers = count;
    OnStart(core);
    OnStartEcho(echoCore);
    WritePrivateProfileInt("Options", "SysxRecordBuffers", count, m_iniPath.c_str());
}

void CSysxRecorder::SetEchoEnabled(bool on)
{
    if (on == m_echoEnabled)
        return;
    ISeqCore* echoCore = m_echoCore;
    // This must run before the flag changes: with echo already marked off, OnStopEcho returns
    // without freeing the queue.
    OnStopEcho();
    m_echoEnabled = on;
    OnStartEcho(echoCore);
    WritePrivateProfileInt("Options", "SysxEchoEnabled", on ? 1 : 0, m_iniPath.c_str());
}

void CSysxRecorder::OnStart(ISeqCore* core)
{
    int ports = m_ports.GetMidiInPortCount();
    // Under the lock: the input thread reads the core in OnData.
    CCritSecLock lock(m_lock);
    // Stored even when recording is off, so that SetRecordEnabled can later start input on the
    // same core.
    m_core = core;
    if (!core || !m_recordEnabled || ports <= 0)
        return;
    if (m_inputActive)
        return;
    // The input queue is sized for the ports together: 3 ports with 128 buffers each ask for 384.
    if (core->Seq16SysxInQueueAlloc(ports * m_buffers) != seqOk)
        return;
    m_inputActive = true;
    m_joining = false;
    for (int port = 0; port < ports; ++port) {
        CMidiInDev* dev = m_ports.GetMidiInPort(port);
        if (!dev || core->Seq16SysxInQueueAddBuffers(m_buffers, dev->GetHandle(), BufferSize) < 1)
            break;
    }
}

void CSysxRecorder::OnStop()
{
    CCritSecLock lock(m_lock);
    if (!m_inputActive || !m_core)
        return;
    // The flag goes first, then each port's buffers are removed, and the queue they belong to is
    // freed last.
    m_inputActive = false;
    for (int port = 0; port < m_ports.GetMidiInPortCount(); ++port)
        if (CMidiInDev* dev = m_ports.GetMidiInPort(port))
            m_core->Seq16SysxInQueueRemove(dev->GetHandle());
    m_core->Seq16SysxInQueueFree();
    m_joining = false;
}

void CSysxRecorder::OnStartEcho(ISeqCore* core)
{
    m_echoCore = core;
    int ports = m_ports.GetMidiOutPortCount();
    if (!core || !m_echoEnabled || ports <= 0)
        return;
    if (core->Seq16SysxOutQueueAlloc(ports, m_buffers) != seqOk)
        return;
    for (int port = 0; port < ports; ++port) {
        CMidiOutDev* dev = m_ports.GetMidiOutPort(port);
        if (!dev || core->Seq16SysxOutQueueAddBuffers(m_buffers, dev->GetHandle(), BufferSize) < 1)
            break;
    }
}

void CSysxRecorder::OnStopEcho()
{
    if (!m_echoEnabled || !m_echoCore)
        return;
    CCritSecLock lock(m_lock);
    m_echoCore->Seq16SysxOutQueueFree();
}

void CSysxRecorder::OnData(int32_t tick, CMidiRecorder* recorder)
{
    CCritSecLock lock(m_lock);
    if (!m_inputActive || !m_core)
        return;
    uint8_t buffer[BufferSize];
    int32_t length = m_core->Seq16SysxInQueueGetBuffer(buffer, BufferSize);
    if (length <= 0)
        return;
    // The core cuts a message into whole buffers in order, so its pieces arrive one after another.
    if (buffer[0] == 0xF0) {
        // An F0 drops an unfinished message. A 300-byte message comes as 255 and 45 bytes; it is
        // recorded at the tick of the first piece.
        m_message.clear();
        m_messageTick = tick;
        m_joining = true;
    }
    if (m_joining) {
        if (m_message.size() + static_cast<size_t>(length) > MaxJoined) {
            // The rest of an overlong message is skipped until the next F0, though the monitor
            // still gets each piece.
            m_joining = false;
        } else {
            try {
                m_message.insert(m_message.end(), buffer, buffer + length);
            } catch (...) {
                m_joining = false;
            }
        }
    }
    if (m_joining && buffer[length - 1] == 0xF7) {
        m_joining = false;
        if (recorder)
            recorder->RecordSysx(m_messageTick, m_message.data(), static_cast<int>(m_message.size()));
    }
    // Observers run with m_lock held, so they must not wait for a thread that needs it.
    if (m_monitor)
        m_monitor->NotifyLongMsg(buffer, static_cast<uint32_t>(length));
}
