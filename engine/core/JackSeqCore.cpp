// The sequencer core on a JACK server (see JackSeqCore.h).
#include "engine/core/JackSeqCore.h"

#include "engine/core/JackServer.h"
#include "engine/core/JackThreadNames.h"
#include "platform/sys/SysClock.h"
#include "platform/sys/SysThread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <utility>

CJackSeqCore::CJackSeqCore(std::string clientName) : m_clientName(std::move(clientName))
{
    m_outSlotDev.fill(-1);
    m_inSlotDev.fill(-1);
}

CJackSeqCore::~CJackSeqCore()
{
    Seq16Close();
    m_freeRunStop.store(true);
    WakeFreeRun();
    if (m_freeRun.joinable())
        m_freeRun.join();
}

bool CJackSeqCore::Connect(const std::string& name, bool exact, jack_status_t* why)
{
    jack_status_t status;
    jack_client_t* client;
    {
        // Without a server the library says so in half a dozen lines each try; the program
        // says it once in its own words.
        CJackQuietScope quiet;
        const auto options = jack_options_t(JackNoStartServer | (exact ? JackUseExactName : 0));
        NameJackThreads();
        client = OpenJackClient(name.c_str(), options, &status);
    }
    if (why)
        *why = status;
    if (!client)
        return false;
    jack_set_process_callback(client, &CJackSeqCore::OnProcess, this);
    jack_on_shutdown(client, &CJackSeqCore::OnShutdown, this);
    jack_set_port_connect_callback(client, &CJackSeqCore::OnConnect, this);
    jack_set_port_registration_callback(client, &CJackSeqCore::OnPortRegistration, this);
    m_client = client;
    m_notifyClient.store(client);
    m_rate = jack_get_sample_rate(client);
    if (jack_activate(client) != 0) {
        m_notifyClient.store(nullptr);
        jack_client_close(client);
        m_client = nullptr;
        return false;
    }
    NameJackProcessThread(client, "jack process");
    return true;
}

bool CJackSeqCore::BackendOpen(std::vector<std::string>& outDevices, std::vector<std::string>& inDevices)
{
    // Never start a server behind the user's back (the program decides that before it opens the
    // engine): without one the core opens with no devices and runs on its own clock.
    outDevices.clear();
    inDevices.clear();
    m_ownOutDev = -1;
    m_firstSynthDev = -1;
    m_freeRunStop.store(false);
    m_freeRunning.store(true);
    m_freeRun = std::thread([this] { FreeRun(); });
    if (!Connect(m_clientName, false))
        return true;
    // The server's cycles take over from the core's own clock.
    HandToServer();
    // A server that comes back gets our clients under the names they have now.
    m_firstName = jack_get_client_name(m_client);
    m_firstRate = m_rate.load();
    {
        CMutexLock lock(m_connectionLock);
        m_ourClients = {m_firstName};
    }
    // Our outputs feed their inputs, and the other way round.
    ListMidiPorts(JackPortIsInput, m_outTargets);
    ListMidiPorts(JackPortIsOutput, m_inSources);
    // The built-in synthesizers, played like any device; their sound comes from clients of their own.
    m_firstSynthDev = static_cast<int32_t>(m_outTargets.size());
    for (int i = 0; i < m_synthCount; ++i)
        m_outTargets.push_back(SoundFontDeviceName(i));
    m_synths.clear();
    m_synths.resize(m_synthCount);
    // Last, our own output connected to nothing: with no synth chosen yet, a patchbay can still
    // route the song somewhere. Opened first, as it is on a fresh start, it is "out_1".
    m_ownOutDev = static_cast<int32_t>(m_outTargets.size());
    m_outTargets.push_back(m_firstName + ":out_1");
    outDevices = m_outTargets;
    inDevices = m_inSources;
    m_outPresent.assign(m_outTargets.size(), true);
    m_inPresent.assign(m_inSources.size(), true);
    return true;
}

void CJackSeqCore::ListMidiPorts(unsigned long flags, std::vector<std::string>& names) const
{
    names.clear();
    const std::string own = std::string(jack_get_client_name(m_client)) + ":";
    const char** ports = jack_get_ports(m_client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags);
    for (const char** p = ports; p && *p; ++p)
        if (std::strncmp(*p, own.c_str(), own.size()) != 0)
            names.emplace_back(*p);
    if (ports)
        jack_free(ports);
}

bool CJackSeqCore::RescanDevices()
{
    if (!m_client || !m_alive.load() || m_outTargets.empty()) {
        // No server: nothing is there to open.
        m_outPresent.assign(m_outTargets.size(), false);
        m_inPresent.assign(m_inSources.size(), false);
        return false;
    }
    std::vector<std::string> outs, ins;
    ListMidiPorts(JackPortIsInput, outs);
    ListMidiPorts(JackPortIsOutput, ins);
    auto merge = [](std::vector<std::string>& known, const std::vector<std::string>& now, std::vector<bool>& present,
                    std::vector<std::string>& added) {
        const std::set<std::string> there(now.begin(), now.end());
        present.assign(known.size(), false);
        for (size_t i = 0; i < known.size(); ++i)
            present[i] = there.count(known[i]) > 0;
        const std::set<std::string> had(known.begin(), known.end());
        for (const std::string& name : now)
            if (!had.count(name)) {
                known.push_back(name);
                present.push_back(true);
                added.push_back(name);
            }
    };
    std::vector<std::string> newOuts, newIns;
    merge(m_outTargets, outs, m_outPresent, newOuts);
    merge(m_inSources, ins, m_inPresent, newIns);
    // The synthesizers and our own port are there whenever the server is.
    for (int32_t id = 0; id < static_cast<int32_t>(m_outPresent.size()); ++id)
        if (IsSynthDev(id) || id == m_ownOutDev)
            m_outPresent[static_cast<size_t>(id)] = true;
    AddDevices(newOuts, newIns);
    return !newOuts.empty() || !newIns.empty();
}

bool CJackSeqCore::IsMidiOutDevPresent(int32_t id)
{
    return id >= 0 && id < static_cast<int32_t>(m_outPresent.size()) && m_outPresent[static_cast<size_t>(id)];
}

bool CJackSeqCore::IsMidiInDevPresent(int32_t id)
{
    return id >= 0 && id < static_cast<int32_t>(m_inPresent.size()) && m_inPresent[static_cast<size_t>(id)];
}

void CJackSeqCore::BackendClose()
{
    m_freeRunStop.store(true);
    WakeFreeRun();
    if (m_freeRun.joinable())
        m_freeRun.join();
    m_freeRunning.store(false);
    if (m_client && m_alive.exchange(false)) {
        jack_deactivate(m_client);
        for (int s = 0; s < MaxPorts; ++s) {
            if (jack_port_t* p = m_outPorts[s].exchange(nullptr))
                jack_port_unregister(m_client, p);
            if (jack_port_t* p = m_inPorts[s].exchange(nullptr))
                jack_port_unregister(m_client, p);
        }
    }
    for (int s = 0; s < MaxPorts; ++s) {
        m_outPorts[s].store(nullptr);
        m_inPorts[s].store(nullptr);
        m_outSynth[s].store(nullptr);
        m_outSlotDev[s] = m_inSlotDev[s] = -1;
    }
    // The synthesizers' clients go before ours: they read the frame clock of ours.
    m_synths.clear();
    m_notifyClient.store(nullptr);
    if (m_client)
        jack_client_close(m_client);
    m_client = nullptr;
    CMutexLock lock(m_connectionLock);
    m_connections.clear();
    m_goneAt.clear();
    m_pendingLinks.clear();
    m_ourClients.clear();
}

void CJackSeqCore::WakeFreeRun()
{
    // Taking the lock orders the flag that was just stored before the clock's look at it.
    { std::lock_guard lock(m_freeRunLock); }
    m_freeRunWake.notify_all();
}

void CJackSeqCore::FreeRun()
{
    SetCurrentThreadName("core clock");
    constexpr uint32_t period = 256;
    auto next = std::chrono::steady_clock::now();
    bool wasRunning = false;
    while (!m_freeRunStop.load()) {
        if (!m_freeRunning.load()) {
            // While a server runs the cycles this thread sleeps until it goes: no wake-ups of an
            // idle program beyond the server's own.
            wasRunning = false;
            std::unique_lock lock(m_freeRunLock);
            m_freeRunWake.wait(lock, [this] { return m_freeRunning.load() || m_freeRunStop.load(); });
            continue;
        }
        if (!wasRunning) {
            wasRunning = true;
            next = std::chrono::steady_clock::now();
        }
        // A server cycle still running as the server goes keeps the cycle: this one is skipped.
        if (EnterCycle()) {
            if (m_freeRunning.load()) {
                const int64_t frame = m_freeFrame.load();
                Process(frame, period);
                m_freeFrame.store(frame + period);
                m_cycles.fetch_add(1, std::memory_order_release);
            }
            LeaveCycle();
        }
        next += std::chrono::microseconds(int64_t(period) * 1000000 / m_rate);
        std::this_thread::sleep_until(next);
    }
}

bool CJackSeqCore::BackendOpenOut(int slot, int32_t deviceId)
{
    if (deviceId < 0 || deviceId >= static_cast<int32_t>(m_outTargets.size()))
        return false;
    if (!m_alive.load()) {
        // A server that went away: the port is chosen all the same and comes with the next one
        // (a synthesizer needs a server to be made).
        if (IsSynthDev(deviceId))
            return false;
        m_outSlotDev[slot] = deviceId;
        return true;
    }
    if (!m_client)
        return false;
    if (IsSynthDev(deviceId)) {
        const int n = deviceId - m_firstSynthDev;
        auto& synth = m_synths[n];
        if (!synth) {
            std::string client = std::string(jack_get_client_name(m_client)) + "-synth";
            if (n > 0)
                client += "-" + std::to_string(n + 1);
            {
                // The synthesizer's own threads are named after the thread that starts them.
                CThreadNameScope named("synth");
                synth = CSoundFontSynth::Create(client, m_rate.load(), CSoundFontSynth::DefaultSoundFontPath(), nullptr,
                                                m_synthSamplesOnDemand);
            }
            if (!synth)
                return false;
            CMutexLock lock(m_connectionLock);
            m_ourClients.insert(client);
            synth->SetFrameClock(m_client);
        }
        // Sending and the start wait until the synthesizer has its General MIDI set.
        m_outUnconfirmed[slot].store(true, std::memory_order_release);
        m_outSynth[slot].store(synth.get(), std::memory_order_release);
        m_outSlotDev[slot] = deviceId;
        return true;
    }
    std::string name = "out_" + std::to_string(slot + 1);
    jack_port_t* port = jack_port_register(m_client, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!port)
        return false;
    if (deviceId != m_ownOutDev) {
        const ELink linked = LinkDevice(m_outTargets[deviceId], port, false, m_outWaiting[slot]);
        if (linked == ELink::Refused) {
            jack_port_unregister(m_client, port);
            return false;
        }
        if (linked == ELink::Made) {
            WaitUntilConnected(port);
            // Our own port waits for nobody: only a device's link is awaited by playback.
            m_outUnconfirmed[slot].store(true, std::memory_order_release);
        }
    }
    m_outPorts[slot].store(port, std::memory_order_release);
    m_outSlotDev[slot] = deviceId;
    return true;
}

void CJackSeqCore::BackendCloseOut(int slot)
{
    m_outUnconfirmed[slot].store(false, std::memory_order_release);
    m_outSlotDev[slot] = -1;
    m_outWaiting[slot].clear();
    if (CSoundFontSynth* synth = m_outSynth[slot].exchange(nullptr)) {
        WaitForCycle();  // a cycle may still be posting to it
        for (const auto& other : m_outSynth)
            if (other.load() == synth)
                return;
        for (auto& owned : m_synths)
            if (owned.get() == synth)
                owned.reset();
        return;
    }
    if (jack_port_t* p = m_outPorts[slot].exchange(nullptr)) {
        WaitForCycle();  // a cycle may still hold the port's buffer
        if (m_alive.load())
            jack_port_unregister(m_client, p);
    }
}

bool CJackSeqCore::BackendOpenIn(int slot, int32_t deviceId)
{
    if (deviceId < 0 || deviceId >= static_cast<int32_t>(m_inSources.size()))
        return false;
    if (!m_alive.load()) {
        // A server that went away: the port is chosen all the same and comes with the next one.
        m_inSlotDev[slot] = deviceId;
        return true;
    }
    if (!m_client)
        return false;
    std::string name = "in_" + std::to_string(slot + 1);
    jack_port_t* port = jack_port_register(m_client, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!port)
        return false;
    const ELink linked = LinkDevice(m_inSources[deviceId], port, true, m_inWaiting[slot]);
    if (linked == ELink::Refused) {
        jack_port_unregister(m_client, port);
        return false;
    }
    if (linked == ELink::Made)
        WaitUntilConnected(port);
    m_inPorts[slot].store(port, std::memory_order_release);
    m_inSlotDev[slot] = deviceId;
    return true;
}

CJackSeqCore::ELink CJackSeqCore::LinkDevice(const std::string& device, jack_port_t* ours, bool deviceIsSource,
                                             std::string& waiting)
{
    const std::string own = jack_port_name(ours);
    const int result = deviceIsSource ? jack_connect(m_client, device.c_str(), own.c_str())
                                      : jack_connect(m_client, own.c_str(), device.c_str());
    // Made by someone else already (a patchbay that restores its links as ports appear) counts.
    if (result == 0 || result == EEXIST) {
        waiting.clear();
        return ELink::Made;
    }
    if (jack_port_by_name(m_client, device.c_str()))
        return ELink::Refused;
    // A device whose client is away (restarting, say) stays chosen: linked once it is back.
    waiting = device;
    return ELink::Waiting;
}

void CJackSeqCore::BackendCloseIn(int slot)
{
    m_inSlotDev[slot] = -1;
    m_inWaiting[slot].clear();
    if (jack_port_t* p = m_inPorts[slot].exchange(nullptr)) {
        WaitForCycle();
        if (m_alive.load())
            jack_port_unregister(m_client, p);
    }
}

uint32_t CJackSeqCore::BackendSampleRate()
{
    return m_rate.load();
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
    if (m_alive.load())
        return static_cast<int64_t>(jack_frame_time(m_client)) + m_frameOffset.load();
    return m_freeFrame.load();
}

int CJackSeqCore::OnProcess(jack_nframes_t nframes, void* arg)
{
    auto* self = static_cast<CJackSeqCore*>(arg);
    // The real-time thread never waits: while the core's own clock is in a cycle (a server
    // coming back or going) this cycle sends nothing.
    if (!self->EnterCycle())
        return 0;
    if (!self->m_freeRunning.load(std::memory_order_acquire)) {
        const jack_nframes_t serverFrame = jack_last_frame_time(self->m_client);
        self->TakeAudioInputs(serverFrame, nframes);
        self->m_cycleServerFrame = serverFrame;
        const int64_t frame = static_cast<int64_t>(serverFrame) + self->m_frameOffset.load();
        self->Process(frame, nframes);
        // Should the server go, the core's own clock goes on from here.
        self->m_freeFrame.store(frame + nframes, std::memory_order_relaxed);
        self->m_cycles.fetch_add(1, std::memory_order_release);
    }
    self->LeaveCycle();
    return 0;
}

void CJackSeqCore::TakeAudioInputs(jack_nframes_t serverFrame, jack_nframes_t nframes)
{
    // A client the server runs late (a busy machine) is told the frame of the server's newer
    // cycle, and the clients that feed it may have run that cycle already or not: its inputs then
    // hold the frames of the cycle before or of the one after, and nothing tells which. So the
    // inputs are copied first thing, and the cycle counts as late when it began other than one
    // period after the last (a cycle run late for an earlier one begins further on, and the next
    // then repeats its frame), when it is the first regular one after a cycle that began further
    // on without that repeat (it may have been run late for the cycle before as well), or when the
    // server began the next cycle before the copy was done.
    m_cycleInsCopied = 0;
    const int ins = m_audInCount.load(std::memory_order_acquire);
    if (ins > 0 && nframes <= MaxFreeRunFrames && !m_audScratch.empty()) {
        for (int i = 0; i < ins; ++i) {
            float* copy = &m_audScratch[static_cast<size_t>(m_audScratchInputs + i) * MaxFreeRunFrames];
            jack_port_t* p = m_audIn[static_cast<size_t>(i)];
            const auto* from = p ? static_cast<const float*>(jack_port_get_buffer(p, nframes)) : nullptr;
            if (from)
                std::copy(from, from + nframes, copy);
            else
                std::fill(copy, copy + nframes, 0.0f);
        }
        m_cycleInsCopied = ins;
    }
    const jack_nframes_t step = serverFrame - m_lastServerFrame;
    const bool irregular = m_lastServerFrames > 0 && step != m_lastServerFrames;
    m_cycleInsLate = irregular || m_afterJump || jack_last_frame_time(m_client) != serverFrame;
    m_afterJump = irregular && step != 0;
    m_lastServerFrame = serverFrame;
    m_lastServerFrames = nframes;
}

bool CJackSeqCore::CycleAudioInputsLate() const { return m_cycleLive && m_cycleInsLate; }

bool CJackSeqCore::EnterCycle()
{
    return !m_inCycle.exchange(true, std::memory_order_acquire);
}

void CJackSeqCore::LeaveCycle()
{
    m_inCycle.store(false, std::memory_order_release);
}

void CJackSeqCore::HandToServer()
{
    // Between two cycles of the core's own clock, so that none of its cycles touches the
    // server's ports and the server's first cycle follows the last of them. The wait is at most
    // the rest of one cycle.
    while (!EnterCycle())
        std::this_thread::yield();
    m_alive.store(true);
    m_freeRunning.store(false);
    LeaveCycle();
}

void CJackSeqCore::OnShutdown(void* arg)
{
    // Called on a thread of the library once the server has gone: the ports and their buffers
    // are gone with it, and the core's own clock takes the cycles.
    auto* self = static_cast<CJackSeqCore*>(arg);
    {
        CMutexLock lock(self->m_connectionLock);
        self->m_lostAt = std::chrono::steady_clock::now();
    }
    self->m_notifyClient.store(nullptr);
    self->m_alive.store(false);
    self->m_freeRunning.store(true);
    self->m_deviceChanges.fetch_add(1, std::memory_order_relaxed);
    self->WakeFreeRun();
}

void CJackSeqCore::OnPortRegistration(jack_port_id_t, int, void* arg)
{
    // Only counted here (the library's thread): whoever lists the devices looks again.
    static_cast<CJackSeqCore*>(arg)->m_deviceChanges.fetch_add(1, std::memory_order_relaxed);
}

bool CJackSeqCore::IsOurPort(jack_client_t* client, jack_port_t* port) const
{
    if (jack_port_is_mine(client, port))
        return true;
    // The synthesizers' ports belong to clients of their own.
    const std::string name = jack_port_name(port);
    const std::string owner = name.substr(0, name.find(':'));
    return m_ourClients.count(owner) > 0;
}

void CJackSeqCore::OnConnect(jack_port_id_t a, jack_port_id_t b, int connect, void* arg)
{
    auto* self = static_cast<CJackSeqCore*>(arg);
    jack_client_t* client = self->m_notifyClient.load();
    if (!client)
        return;
    jack_port_t* pa = jack_port_by_id(client, a);
    jack_port_t* pb = jack_port_by_id(client, b);
    if (!pa || !pb)
        return;
    CMutexLock lock(self->m_connectionLock);
    if (!self->IsOurPort(client, pa) && !self->IsOurPort(client, pb))
        return;
    // The notice names the ports in either order: the source is the output.
    if (!(jack_port_flags(pa) & JackPortIsOutput))
        std::swap(pa, pb);
    std::pair<std::string, std::string> link(jack_port_name(pa), jack_port_name(pb));
    if (connect) {
        self->m_goneAt.erase(link);
        self->m_connections.insert(std::move(link));
    } else if (self->m_connections.erase(link)) {
        self->m_goneAt[link] = std::chrono::steady_clock::now();
    }
}

void CJackSeqCore::ConnectPendingLinks()
{
    for (int s = 0; s < MaxPorts; ++s) {
        if (jack_port_t* port = m_outPorts[s].load(); port && !m_outWaiting[s].empty())
            LinkDevice(std::string(m_outWaiting[s]), port, false, m_outWaiting[s]);
        if (jack_port_t* port = m_inPorts[s].load(); port && !m_inWaiting[s].empty())
            LinkDevice(std::string(m_inWaiting[s]), port, true, m_inWaiting[s]);
    }
    if (m_pendingLinks.empty())
        return;
    for (auto it = m_pendingLinks.begin(); it != m_pendingLinks.end();) {
        const int result = jack_connect(m_client, it->first.c_str(), it->second.c_str());
        it = result == 0 || result == EEXIST ? m_pendingLinks.erase(it) : std::next(it);
    }
    if (!m_pendingLinks.empty() && std::chrono::steady_clock::now() - m_pendingSince > std::chrono::seconds(30)) {
        // Their other ends never came back: the user is told which links are gone.
        for (const auto& [from, to] : m_pendingLinks)
            AddNote("The connection " + from + " -> " + to + " could not be restored: " +
                    (jack_port_by_name(m_client, from.c_str()) ? to : from) + " is not there.");
        m_pendingLinks.clear();
    }
}

void CJackSeqCore::AddNote(std::string text)
{
    CMutexLock lock(m_notesLock);
    m_notes.push_back(std::move(text));
}

std::vector<std::string> CJackSeqCore::TakeDeviceLayerNotes()
{
    CMutexLock lock(m_notesLock);
    return std::exchange(m_notes, {});
}

void CJackSeqCore::ReleaseLostClients()
{
    // Every client of a process must be closed before the first client of a new server opens in
    // it: the library then drops the clients it still holds behind their owners' backs, and a
    // client opened beside stale ones takes the stale ones' shared state (its ports come up
    // under another client's name). The synthesizers' clients go first: their callbacks read
    // the frame clock of ours. Closing what a dead server left makes the library complain in a
    // line or two each; the loss was told once already.
    CJackQuietScope quiet;
    for (auto& synth : m_synths)
        if (synth) {
            synth->SetFrameClock(nullptr);
            synth->CloseAudio();
        }
    if (jack_client_t* dead = m_client) {
        m_notifyClient.store(nullptr);
        // The close stops the client's process thread, which reads m_client until then.
        jack_client_close(dead);
        m_client = nullptr;
    }
    for (int s = 0; s < MaxPorts; ++s) {
        m_outPorts[s].store(nullptr);
        m_inPorts[s].store(nullptr);
    }
    for (auto& port : m_audOut)
        port = nullptr;
    for (auto& port : m_audIn)
        port = nullptr;
}

bool CJackSeqCore::ReopenDeviceLayer()
{
    if (m_alive.load()) {
        ConnectPendingLinks();
        return true;
    }
    // Only a server that went away comes back here; a core that never had one has no ports to
    // bring back (the program opens its engine again for that).
    if (m_outTargets.empty() || !IsOpen())
        return false;
    ReleaseLostClients();
    // Our client under the name it had. A server that has just started may refuse the first
    // client for a moment; one that is not there is not waited for.
    jack_status_t status{};
    bool connected = Connect(m_firstName, true, &status);
    if (!connected && (status & JackServerFailed))
        return false;
    for (int i = 0; i < 10 && !connected && !(status & (JackNameNotUnique | JackServerFailed)); ++i) {
        SleepMsec(50);
        connected = Connect(m_firstName, true, &status);
    }
    if (!connected && (status & JackNameNotUnique)) {
        // The name is taken (another program took it meanwhile): under another one, said so.
        connected = Connect(m_firstName, false);
        if (connected)
            AddNote("The program's JACK client came back as \"" + std::string(jack_get_client_name(m_client)) +
                    "\": the name \"" + m_firstName + "\" is taken. Connections made to its old name by name are lost.");
    }
    if (!connected)
        return false;
    const uint32_t rate = m_rate.load();
    if (rate != m_firstRate)
        AddNote("The JACK server came back at " + std::to_string(rate) + " Hz instead of " +
                std::to_string(m_firstRate) + " Hz: audio plays at the wrong speed until the program starts again.");
    std::set<std::pair<std::string, std::string>> links;
    {
        CMutexLock lock(m_connectionLock);
        links = m_connections;
        for (const auto& [link, when] : m_goneAt)
            if (when + std::chrono::seconds(2) >= m_lostAt)
                links.insert(link);
        m_connections.clear();
        m_goneAt.clear();
    }
    // The same ports under the same names, then every connection they had.
    const std::string own = jack_get_client_name(m_client);
    auto reregister = [&](const std::string& name, const char* type, unsigned long flags) {
        jack_port_t* port = jack_port_register(m_client, name.c_str(), type, flags, 0);
        if (!port)
            AddNote("The port " + own + ":" + name + " could not be registered again: what went through it is silent.");
        return port;
    };
    for (int s = 0; s < MaxPorts; ++s) {
        if (m_outSlotDev[s] >= 0 && !m_outSynth[s].load())
            m_outPorts[s].store(reregister("out_" + std::to_string(s + 1), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput));
        if (m_inSlotDev[s] >= 0)
            m_inPorts[s].store(reregister("in_" + std::to_string(s + 1), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput));
    }
    // The audio engine's ports under their names (no cycle runs on the server yet).
    for (int i = 0; i < m_audOutCount.load(); ++i)
        m_audOut[static_cast<size_t>(i)] = reregister("audio_out_" + std::to_string(i / 2 + 1) + (i % 2 ? "_R" : "_L"),
                                                      JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    for (int i = 0; i < m_audInCount.load(); ++i)
        m_audIn[static_cast<size_t>(i)] = reregister("audio_in_" + std::to_string(i + 1), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
    // The synthesizers' clients under their names, once ours is there to give them its clock.
    for (auto& synth : m_synths) {
        if (!synth)
            continue;
        synth->SetFrameClock(m_client);
        std::string why;
        if (!synth->ReconnectAudio(&why))
            AddNote("The SoundFont synth's JACK client \"" + synth->GetClientName() + "\" did not come back (" + why +
                    "): the synth is silent.");
    }
    m_pendingLinks = std::move(links);
    m_pendingSince = std::chrono::steady_clock::now();
    // Each chosen device is linked whenever it comes back, however long its client takes and
    // whenever it went: the link the user chose in the port dialog is not one to give up on.
    for (int s = 0; s < MaxPorts; ++s) {
        const int32_t out = m_outSlotDev[s], in = m_inSlotDev[s];
        if (jack_port_t* port = m_outPorts[s].load(); port && out >= 0 && out != m_ownOutDev && !IsSynthDev(out)) {
            m_outWaiting[s] = m_outTargets[static_cast<size_t>(out)];
            m_pendingLinks.erase({jack_port_name(port), m_outWaiting[s]});
        }
        if (jack_port_t* port = m_inPorts[s].load(); port && in >= 0) {
            m_inWaiting[s] = m_inSources[static_cast<size_t>(in)];
            m_pendingLinks.erase({m_inWaiting[s], jack_port_name(port)});
        }
    }
    ConnectPendingLinks();
    // The server's cycles take over once the core's own clock has finished its cycle, going on
    // from its frame.
    m_frameOffset.store(m_freeFrame.load() + 256 - static_cast<int64_t>(jack_frame_time(m_client)));
    HandToServer();
    m_deviceChanges.fetch_add(1, std::memory_order_relaxed);
    for (int s = 0; s < MaxPorts; ++s)
        if (jack_port_t* p = m_outPorts[s].load())
            WaitUntilConnected(p);
    return true;
}

void CJackSeqCore::CycleBegin(uint32_t nframes)
{
    m_cycleLive = m_alive.load(std::memory_order_acquire);
    if (!m_cycleLive) {
        // No server: nothing comes in and what goes out goes nowhere.
        m_outBuffers.fill(nullptr);
        m_inBuffers.fill(nullptr);
        return;
    }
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
    if (CSoundFontSynth* synth = m_outSynth[slot].load(std::memory_order_acquire)) {
        if (m_cycleLive)
            synth->Post(m_cycleServerFrame + offset, data, size);
        return;
    }
    if (m_outBuffers[slot])
        jack_midi_event_write(m_outBuffers[slot], offset, data, size);
}

size_t CJackSeqCore::CycleOutputRoom(int slot)
{
    if (m_outSynth[slot].load(std::memory_order_acquire) || !m_outBuffers[slot])
        return SIZE_MAX;
    return jack_midi_max_event_size(m_outBuffers[slot]);
}

bool CJackSeqCore::CycleOutputsConfirmed()
{
    // The cycle runs on the graph whose connections jack_port_connected reads here: a port
    // connected now reaches its peer in this very cycle.
    if (!m_alive.load(std::memory_order_acquire))
        return true;  // no server: nothing to wait for, and its ports are gone
    bool all = true;
    for (int s = 0; s < MaxPorts; ++s) {
        // A synthesizer loading the presets a song is about to choose holds the start and what
        // is sent: sent now, those program changes would read the samples on its audio thread.
        if (CSoundFontSynth* synth = m_outSynth[s].load(std::memory_order_acquire); synth && synth->IsPreloading())
            all = false;
        if (!m_outUnconfirmed[s].load(std::memory_order_acquire))
            continue;
        if (CSoundFontSynth* synth = m_outSynth[s].load(std::memory_order_acquire)) {
            if (synth->IsReady())
                m_outUnconfirmed[s].store(false, std::memory_order_release);
            else
                all = false;
            continue;
        }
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
    // A synthesizer still loading its set is waited for however long it takes: its load ends.
    for (int s = 0; s < MaxPorts; ++s)
        if (!m_outSynth[s].load(std::memory_order_acquire))
            m_outUnconfirmed[s].store(false, std::memory_order_release);
}

ESeqResult CJackSeqCore::Seq16MidiOutShortMsg(uint32_t handle, uint32_t message)
{
    const int slot = SlotOfOut(handle);
    if (slot >= 0)
        if (CSoundFontSynth* synth = m_outSynth[slot].load(std::memory_order_acquire))
            synth->AboutToSend(message);
    return CSeqCoreBase::Seq16MidiOutShortMsg(handle, message);
}

std::string CJackSeqCore::SoundFontDeviceName(int n)
{
    return n == 0 ? std::string("SoundFont synth") : "SoundFont synth " + std::to_string(n + 1);
}

int32_t CJackSeqCore::GetMidiOutDevVoices(int32_t id)
{
    if (!IsSynthDev(id))
        return 0;
    if (const auto& synth = m_synths[id - m_firstSynthDev])
        return synth->GetPolyphony();
    return CSoundFontSynth::DefaultPolyphony();
}

CSoundFontSynth* CJackSeqCore::GetSoundFontSynth(int32_t id)
{
    return IsSynthDev(id) ? m_synths[id - m_firstSynthDev].get() : nullptr;
}

// ---- the audio engine's ports ----------------------------------------------------------------

void CJackSeqCore::BackendOpenAudio(int32_t outputs, int32_t inputs, SeqAudioPorts& got)
{
    got = {};
    if (!m_client || !m_alive.load())
        return;
    int outs = 0, ins = 0;
    for (int o = 0; o < outputs && 2 * o + 1 < MaxAudioPorts; ++o) {
        const std::string base = "audio_out_" + std::to_string(o + 1);
        jack_port_t* l = jack_port_register(m_client, (base + "_L").c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_port_t* r = l ? jack_port_register(m_client, (base + "_R").c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0) : nullptr;
        if (!r) {
            if (l)
                jack_port_unregister(m_client, l);
            break;
        }
        m_audOut[static_cast<size_t>(2 * o)] = l;
        m_audOut[static_cast<size_t>(2 * o + 1)] = r;
        ++outs;
    }
    for (int i = 0; i < inputs && i < MaxAudioPorts; ++i) {
        const std::string name = "audio_in_" + std::to_string(i + 1);
        jack_port_t* p = jack_port_register(m_client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (!p)
            break;
        m_audIn[static_cast<size_t>(i)] = p;
        ++ins;
    }
    // Scratch for the ports opened only, a longest period each (outputs, then inputs): touched
    // here, so that the cycle never faults a page in, and small where few ports are used.
    m_audScratch.assign(static_cast<size_t>(MaxFreeRunFrames) * static_cast<size_t>(outs * 2 + ins), 0.0f);
    m_audScratchInputs = outs * 2;
    m_audOutCount.store(outs * 2, std::memory_order_release);
    m_audInCount.store(ins, std::memory_order_release);
    got.stereoOutputs = outs;
    got.monoInputs = ins;
    got.captureLatency = GetAudioCaptureLatency(0);
    if (outs > 0) {
        jack_latency_range_t range{};
        jack_port_get_latency_range(m_audOut[0], JackPlaybackLatency, &range);
        got.playbackLatency = static_cast<int32_t>(range.max);
    }
}

void CJackSeqCore::BackendCloseAudio()
{
    const int outs = m_audOutCount.exchange(0);
    const int ins = m_audInCount.exchange(0);
    WaitForCycle();
    for (int i = 0; i < outs; ++i)
        if (jack_port_t* p = std::exchange(m_audOut[static_cast<size_t>(i)], nullptr); p && m_alive.load())
            jack_port_unregister(m_client, p);
    for (int i = 0; i < ins; ++i)
        if (jack_port_t* p = std::exchange(m_audIn[static_cast<size_t>(i)], nullptr); p && m_alive.load())
            jack_port_unregister(m_client, p);
}

int32_t CJackSeqCore::GetAudioCaptureLatency(int input)
{
    if (!m_client || !m_alive.load() || input < 0 || input >= m_audInCount.load() || !m_audIn[static_cast<size_t>(input)])
        return 0;
    jack_latency_range_t range{};
    jack_port_get_latency_range(m_audIn[static_cast<size_t>(input)], JackCaptureLatency, &range);
    return static_cast<int32_t>(range.max);
}

std::vector<std::string> CJackSeqCore::GetAudioPortNames(bool inputs)
{
    std::vector<std::string> names;
    const int n = inputs ? m_audInCount.load() : m_audOutCount.load();
    for (int i = 0; i < n; ++i)
        if (jack_port_t* p = inputs ? m_audIn[static_cast<size_t>(i)] : m_audOut[static_cast<size_t>(i)])
            names.emplace_back(jack_port_name(p));
    return names;
}

void CJackSeqCore::ConnectAudioToSystem(bool outputs, bool inputs)
{
    if (!m_client || !m_alive.load())
        return;
    auto link = [this](unsigned long flags, bool inputs) {
        const char** system = jack_get_ports(m_client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | flags);
        const std::vector<std::string> ours = GetAudioPortNames(inputs);
        for (size_t i = 0; system && system[i] && i < ours.size(); ++i) {
            if (inputs)
                jack_connect(m_client, system[i], ours[i].c_str());
            else
                jack_connect(m_client, ours[i].c_str(), system[i]);
        }
        if (system)
            jack_free(system);
    };
    if (outputs)
        link(JackPortIsInput, false);
    if (inputs)
        link(JackPortIsOutput, true);
}

bool CJackSeqCore::ConnectAudioTo(const std::string& client)
{
    if (!m_client || !m_alive.load())
        return false;
    const std::string pattern = "^" + client + ":";
    const char** ports = jack_get_ports(m_client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput);
    const std::vector<std::string> ours = GetAudioPortNames(false);
    bool ok = ports && ports[0] && !ours.empty();
    for (size_t i = 0; ok && ports[i] && i < ours.size(); ++i)
        ok = jack_connect(m_client, ours[i].c_str(), ports[i]) == 0;
    if (ports)
        jack_free(ports);
    return ok;
}

void CJackSeqCore::CycleAudioBuffers(uint32_t nframes, float* const*& outs, int& outCount, const float* const*& ins,
                                     int& inCount)
{
    outCount = m_audOutCount.load(std::memory_order_acquire);
    inCount = m_audInCount.load(std::memory_order_acquire);
    outs = m_audOutBuf.data();
    ins = m_audInBuf.data();
    if (outCount == 0 && inCount == 0)
        return;
    if (nframes > MaxFreeRunFrames || m_audScratch.empty()) {
        outCount = inCount = 0;
    } else if (!m_cycleLive) {
        // The core's own clock: the server's buffers are gone, the cycle mixes into scratch.
        {
            for (int i = 0; i < outCount; ++i)
                m_audOutBuf[static_cast<size_t>(i)] = &m_audScratch[static_cast<size_t>(i) * MaxFreeRunFrames];
            for (int i = 0; i < inCount; ++i) {
                float* b = &m_audScratch[static_cast<size_t>(m_audScratchInputs + i) * MaxFreeRunFrames];
                std::fill(b, b + nframes, 0.0f);
                m_audInBuf[static_cast<size_t>(i)] = b;
            }
        }
    } else {
        // A port the server refused again after a loss mixes into scratch.
        for (int i = 0; i < outCount; ++i) {
            jack_port_t* p = m_audOut[static_cast<size_t>(i)];
            m_audOutBuf[static_cast<size_t>(i)] = p ? static_cast<float*>(jack_port_get_buffer(p, nframes))
                                                    : &m_audScratch[static_cast<size_t>(i) * MaxFreeRunFrames];
        }
        // The inputs as the cycle's start copied them (TakeAudioInputs); silence for one it did not.
        for (int i = 0; i < inCount; ++i) {
            float* copy = &m_audScratch[static_cast<size_t>(m_audScratchInputs + i) * MaxFreeRunFrames];
            if (i >= m_cycleInsCopied)
                std::fill(copy, copy + nframes, 0.0f);
            m_audInBuf[static_cast<size_t>(i)] = copy;
        }
    }
    outs = m_audOutBuf.data();
    ins = m_audInBuf.data();
}
