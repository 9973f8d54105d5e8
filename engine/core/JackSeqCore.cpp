// The sequencer core on a JACK server (see JackSeqCore.h).
#include "engine/core/JackSeqCore.h"

#include "platform/sys/SysClock.h"

#include <cstring>

CJackSeqCore::CJackSeqCore(std::string clientName) : m_clientName(std::move(clientName)) {}

CJackSeqCore::~CJackSeqCore()
{
    Seq16Close();
}

bool CJackSeqCore::BackendOpen(std::vector<std::string>& outDevices, std::vector<std::string>& inDevices)
{
    // Never start a server behind the user's back: without one the core opens with no devices
    // and the program runs without MIDI.
    jack_status_t status;
    m_client = jack_client_open(m_clientName.c_str(), JackNoStartServer, &status);
    outDevices.clear();
    inDevices.clear();
    if (!m_client)
        return true;
    jack_set_process_callback(m_client, &CJackSeqCore::OnProcess, this);
    jack_on_shutdown(m_client, &CJackSeqCore::OnShutdown, this);
    if (jack_activate(m_client) != 0) {
        jack_client_close(m_client);
        m_client = nullptr;
        return false;
    }
    m_alive.store(true);
    std::string own = std::string(jack_get_client_name(m_client)) + ":";
    auto list = [&](unsigned long flags, std::vector<std::string>& names) {
        names.clear();
        const char** ports = jack_get_ports(m_client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
        for (const char** p = ports; p && *p; ++p) {
            if (std::strncmp(*p, own.c_str(), own.size()) != 0)
                names.emplace_back(*p);
        }
        if (ports)
            jack_free(ports);
    };
    // Our outputs feed their inputs, and the other way round.
    list(JackPortIsInput, m_outTargets);
    list(JackPortIsOutput, m_inSources);
    outDevices = m_outTargets;
    inDevices = m_inSources;
    return true;
}

void CJackSeqCore::BackendClose()
{
    if (!m_client)
        return;
    m_alive.store(false);
    jack_deactivate(m_client);
    for (int s = 0; s < MaxPorts; ++s) {
        if (jack_port_t* p = m_outPorts[s].exchange(nullptr))
            jack_port_unregister(m_client, p);
        if (jack_port_t* p = m_inPorts[s].exchange(nullptr))
            jack_port_unregister(m_client, p);
    }
    jack_client_close(m_client);
    m_client = nullptr;
}

bool CJackSeqCore::BackendOpenOut(int slot, int32_t deviceId)
{
    if (!m_client || !m_alive.load() || deviceId < 0 || deviceId >= static_cast<int32_t>(m_outTargets.size()))
        return false;
    std::string name = "out_" + std::to_string(slot + 1);
    jack_port_t* port = jack_port_register(m_client, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!port)
        return false;
    if (jack_connect(m_client, jack_port_name(port), m_outTargets[deviceId].c_str()) != 0) {
        jack_port_unregister(m_client, port);
        return false;
    }
    WaitUntilConnected(port);
    m_outUnconfirmed[slot].store(true, std::memory_order_release);
    m_outPorts[slot].store(port, std::memory_order_release);
    return true;
}

void CJackSeqCore::BackendCloseOut(int slot)
{
    m_outUnconfirmed[slot].store(false, std::memory_order_release);
    if (jack_port_t* p = m_outPorts[slot].exchange(nullptr)) {
        WaitForCycle();  // a cycle may still hold the port's buffer
        jack_port_unregister(m_client, p);
    }
}

bool CJackSeqCore::BackendOpenIn(int slot, int32_t deviceId)
{
    if (!m_client || !m_alive.load() || deviceId < 0 || deviceId >= static_cast<int32_t>(m_inSources.size()))
        return false;
    std::string name = "in_" + std::to_string(slot + 1);
    jack_port_t* port = jack_port_register(m_client, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!port)
        return false;
    if (jack_connect(m_client, m_inSources[deviceId].c_str(), jack_port_name(port)) != 0) {
        jack_port_unregister(m_client, port);
        return false;
    }
    WaitUntilConnected(port);
    m_inPorts[slot].store(port, std::memory_order_release);
    return true;
}

void CJackSeqCore::BackendCloseIn(int slot)
{
    if (jack_port_t* p = m_inPorts[slot].exchange(nullptr)) {
        WaitForCycle();
        jack_port_unregister(m_client, p);
    }
}

uint32_t CJackSeqCore::BackendSampleRate()
{
    return m_client ? jack_get_sample_rate(m_client) : 48000;
}

void CJackSeqCore::WaitForCycle()
{
    if (!m_client || !m_alive.load())
        return;
    // Two cycle ends after the change, so a cycle that began before it has finished; a server
    // that stopped running cycles must not hang the caller.
    uint64_t start = m_cycles.load();
    for (int i = 0; i < 200 && m_cycles.load() < start + 2 && m_alive.load(); ++i)
        SleepMsec(1);
}

void CJackSeqCore::WaitUntilConnected(jack_port_t* port)
{
    // A busy server may answer the connection before its running graph has it; what a cycle
    // sends until then never reaches the other port, so the first notes of a play would be lost.
    // Wait until the running graph has the connection and no cycle that began before is left.
    for (int i = 0; i < 1000 && m_alive.load() && jack_port_connected(port) == 0; ++i)
        SleepMsec(1);
    WaitForCycle();
}

int64_t CJackSeqCore::BackendFrameNow()
{
    return m_client ? static_cast<int64_t>(jack_frame_time(m_client)) : 0;
}

int CJackSeqCore::OnProcess(jack_nframes_t nframes, void* arg)
{
    auto* self = static_cast<CJackSeqCore*>(arg);
    self->Process(static_cast<int64_t>(jack_last_frame_time(self->m_client)), nframes);
    self->m_cycles.fetch_add(1, std::memory_order_release);
    return 0;
}

void CJackSeqCore::OnShutdown(void* arg)
{
    static_cast<CJackSeqCore*>(arg)->m_alive.store(false);
}

void CJackSeqCore::CycleBegin(uint32_t nframes)
{
    for (int s = 0; s < MaxPorts; ++s) {
        jack_port_t* out = m_outPorts[s].load(std::memory_order_acquire);
        m_outBuffers[s] = out ? jack_port_get_buffer(out, nframes) : nullptr;
        if (m_outBuffers[s])
            jack_midi_clear_buffer(m_outBuffers[s]);
        jack_port_t* in = m_inPorts[s].load(std::memory_order_acquire);
        m_inBuffers[s] = in ? jack_port_get_buffer(in, nframes) : nullptr;
    }
}

uint32_t CJackSeqCore::CycleInputCount(int slot)
{
    return m_inBuffers[slot] ? jack_midi_get_event_count(m_inBuffers[slot]) : 0;
}

bool CJackSeqCore::CycleInput(int slot, uint32_t index, uint32_t& offset, const uint8_t*& data, size_t& size)
{
    jack_midi_event_t ev;
    if (!m_inBuffers[slot] || jack_midi_event_get(&ev, m_inBuffers[slot], index) != 0)
        return false;
    offset = ev.time;
    data = ev.buffer;
    size = ev.size;
    return true;
}

void CJackSeqCore::CycleWrite(int slot, uint32_t offset, const uint8_t* data, size_t size)
{
    if (m_outBuffers[slot])
        jack_midi_event_write(m_outBuffers[slot], offset, data, size);
}

bool CJackSeqCore::CycleOutputsConfirmed()
{
    // The cycle runs on the graph whose connections jack_port_connected reads here: a port
    // connected now reaches its peer in this very cycle.
    bool all = true;
    for (int s = 0; s < MaxPorts; ++s) {
        if (!m_outUnconfirmed[s].load(std::memory_order_acquire))
            continue;
        jack_port_t* out = m_outPorts[s].load(std::memory_order_acquire);
        if (!out || jack_port_connected(out) > 0)
            m_outUnconfirmed[s].store(false, std::memory_order_release);
        else
            all = false;
    }
    return all;
}

void CJackSeqCore::CycleForgetUnconfirmed()
{
    for (auto& unconfirmed : m_outUnconfirmed)
        unconfirmed.store(false, std::memory_order_release);
}
