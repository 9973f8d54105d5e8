// Receiving system-exclusive input: the core fills 255-byte buffers handed to it for every input
// port; the input thread takes them back one at a time, passes each to the input observers and,
// while recording, records every whole message (F0 to F7, joined again when it spanned several
// buffers).
// Threads: the settings and the echo side belong to the user-interface thread; the input side
// (core, buffers given, message being joined) is shared with the input thread under the lock.
#pragma once

#include "platform/sys/CritSec.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMidiInputMonitor;
class CMidiPorts;
class CMidiRecorder;
class ISeqCore;

class CSysxRecorder {
public:
    static constexpr int BufferSize = 255;
    // Messages longer than this are not joined (a runaway stream without F7).
    static constexpr size_t MaxJoined = 1u << 20;

    // Records from and echoes to the engine's ports.
    explicit CSysxRecorder(const CMidiPorts& ports);

    // The settings "SysxRecordEnabled", "SysxRecordBuffers" and "SysxEchoEnabled" of the file.
    void ReadSettings(const char* iniPath);
    // Each setter takes the affected buffers back, sets the value (a count below 2 is 2), gives
    // the buffers again and writes the value to the settings file.
    void SetRecordEnabled(bool on);
    void SetRecordBuffers(int count);
    void SetEchoEnabled(bool on);
    bool IsRecordEnabled() const { return m_recordEnabled; }
    int GetRecordBuffers() const { return m_buffers; }
    bool IsEchoEnabled() const { return m_echoEnabled; }

    // User-interface thread: at engine open and close, when ports change and around settings.
    void OnStart(ISeqCore* core);
    void OnStop();
    void OnStartEcho(ISeqCore* core);
    void OnStopEcho();
    bool IsInputActive() const;

    // The observers that see each buffer after recording; set before input starts.
    void SetInputMonitor(std::shared_ptr<CMidiInputMonitor> monitor) { m_monitor = std::move(monitor); }

    // Input thread: the core reported a filled buffer at the tick; recorder is null while not recording.
    void OnData(int32_t tick, CMidiRecorder* recorder);

private:
    const CMidiPorts& m_ports;
    ISeqCore* Core() const;

    mutable CCritSec m_lock;  // the input side, below
    ISeqCore* m_core GUARDED_BY(m_lock) = nullptr;
    ISeqCore* m_echoCore = nullptr;
    bool m_inputActive GUARDED_BY(m_lock) = false;
    bool m_recordEnabled = true, m_echoEnabled = false;
    int m_buffers = 128;
    std::string m_iniPath;
    std::shared_ptr<CMidiInputMonitor> m_monitor;
    std::vector<uint8_t> m_message GUARDED_BY(m_lock);   // the message being joined; its capacity is kept
    int32_t m_messageTick GUARDED_BY(m_lock) = 0;
    bool m_joining GUARDED_BY(m_lock) = false;
};
