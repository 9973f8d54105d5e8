// The sequencer core on a JACK server: one client, every MIDI port of another client is a
// device, and opening a device registers a port of ours connected to it.
#pragma once

#include "engine/core/SeqCoreBase.h"

#include <jack/jack.h>
#include <jack/midiport.h>

class CJackSeqCore : public CSeqCoreBase {
public:
    explicit CJackSeqCore(std::string clientName = "hearthdesk");
    ~CJackSeqCore() override;

protected:
    bool BackendOpen(std::vector<std::string>& outDevices, std::vector<std::string>& inDevices) override;
    void BackendClose() override;
    bool BackendOpenOut(int slot, int32_t deviceId) override;
    void BackendCloseOut(int slot) override;
    bool BackendOpenIn(int slot, int32_t deviceId) override;
    void BackendCloseIn(int slot) override;
    uint32_t BackendSampleRate() override;
    void WaitForCycle() override;
    int64_t BackendFrameNow() override;

    void CycleBegin(uint32_t nframes) override;
    uint32_t CycleInputCount(int slot) override;
    bool CycleInput(int slot, uint32_t index, uint32_t& offset, const uint8_t*& data, size_t& size) override;
    void CycleWrite(int slot, uint32_t offset, const uint8_t* data, size_t size) override;
    bool CycleOutputsConfirmed() override;
    void CycleForgetUnconfirmed() override;

private:
    static int OnProcess(jack_nframes_t nframes, void* arg);
    static void OnShutdown(void* arg);
    void WaitUntilConnected(jack_port_t* port);

    std::string m_clientName;
    jack_client_t* m_client = nullptr;
    std::atomic<bool> m_alive{false};
    std::atomic<uint64_t> m_cycles{0};
    std::array<std::atomic<jack_port_t*>, MaxPorts> m_outPorts{};
    std::array<std::atomic<jack_port_t*>, MaxPorts> m_inPorts{};
    // Outputs opened whose connection no cycle has seen yet.
    std::array<std::atomic<bool>, MaxPorts> m_outUnconfirmed{};
    std::array<void*, MaxPorts> m_outBuffers{};
    std::array<void*, MaxPorts> m_inBuffers{};
    std::vector<std::string> m_outTargets, m_inSources;  // full port names of the devices
};
