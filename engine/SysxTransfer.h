// Sending a song's system-exclusive bank to its port, paced so that slow devices keep up, and
// receiving a dump into a bank through an input observer.
#pragma once

#include <cstdint>

class CMidiInputMonitor;
class CMidiPorts;
class CSysxBank;

// Asked between packets and while waiting; false cancels.
class IOurSysxSend {
public:
    virtual ~IOurSysxSend() = default;
    virtual bool OnCheckContinue(int bytesSent) = 0;
};

// Asked over and over while a dump arrives; false ends the receiving with the status it wrote
// (0 done, anything else a failure that gives the bank back its old data).
class IOurSysxReceive {
public:
    virtual ~IOurSysxReceive() = default;
    virtual bool OnCheckContinue(int& status, int bytesReceived, uint64_t availableMemory) = 0;
};

class CSysxTransfer {
public:
    enum ESendResult { sendOk = 0, sendCancelled = 1, sendRefused = 2, sendNoDevice = 3 };
    enum EReceiveResult { receiveOk = 0, receiveEmpty = 2, receiveNotFramed = 3, receiveNoMemory = 4 };

    // The pacing of the engine's ports: "SysxSendPacketSize", "SysxSendDelayMsecs" and
    // "SysxDelayAfterF7" of the settings file.
    static void ReadSettings(CMidiPorts& ports, const char* iniPath);
    static void SetSettings(CMidiPorts& ports, int packetSize, int delayMsecs, bool delayAfterF7);
    static int GetPacketSize(const CMidiPorts& ports);
    static int GetDelayMsecs(const CMidiPorts& ports);
    static bool GetDelayAfterF7(const CMidiPorts& ports);

    // To the bank's port of the engine's ports.
    static int Send(CMidiPorts& ports, const CSysxBank& bank, IOurSysxSend* progress);
    // The dump arrives through the engine's input monitor; the request goes to every output port.
    static int Receive(const CMidiPorts& ports, CMidiInputMonitor& input, CSysxBank& bank, IOurSysxReceive* progress,
                       const uint8_t* request, int requestLength);
};
