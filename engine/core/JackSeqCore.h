// The sequencer core on a JACK server: one client, every MIDI port of another client is a
// device, and opening a device registers a port of ours connected to it. Without a server (none
// at open, or one that went away) the core's own clock runs the cycles, so that Now moves and
// nothing waits on a cycle; ReopenDeviceLayer brings a lost server's ports and connections back.
#pragma once

#include "engine/core/SeqCoreBase.h"
#include "engine/core/SoundFontSynth.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

class CJackSeqCore : public CSeqCoreBase {
public:
    explicit CJackSeqCore(std::string clientName = "hearthdesk");
    ~CJackSeqCore() override;

    int32_t GetOwnMidiOutDev() override { return m_ownOutDev; }
    bool IsDeviceLayerUp() override { return m_alive.load(); }
    bool ReopenDeviceLayer() override;
    std::vector<std::string> TakeDeviceLayerNotes() override;
    uint32_t GetDeviceChangeCount() override { return m_deviceChanges.load(std::memory_order_relaxed); }
    bool RescanDevices() override;
    bool IsMidiOutDevPresent(int32_t id) override;
    bool IsMidiInDevPresent(int32_t id) override;
    void SetSoundFontDeviceCount(int32_t count) override { m_synthCount = count < 0 ? 0 : count > 16 ? 16 : count; }
    // Synthesizers made from now on load whole files when false (for comparisons); on by default.
    void SetSoundFontSamplesOnDemand(bool on) { m_synthSamplesOnDemand = on; }
    int32_t GetMidiOutDevVoices(int32_t id) override;
    CSoundFontSynth* GetSoundFontSynth(int32_t id) override;
    // A program change for a synthesizer has its preset loaded first (the message waits for it).
    ESeqResult Seq16MidiOutShortMsg(uint32_t handle, uint32_t message) override;
    // The name of the n-th built-in synthesizer's device (from 0).
    static std::string SoundFontDeviceName(int n);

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
    size_t CycleOutputRoom(int slot) override;
    bool CycleOutputsConfirmed() override;
    void CycleForgetUnconfirmed() override;
    void BackendOpenAudio(int32_t outputs, int32_t inputs, SeqAudioPorts& got) override;
    void BackendCloseAudio() override;
    void CycleAudioBuffers(uint32_t nframes, float* const*& outs, int& outCount, const float* const*& ins,
                           int& inCount) override;
    bool CycleAudioInputsLate() const override;

public:
    int32_t GetAudioCaptureLatency(int input) override;
    // The full names of the audio ports (outputs left and right in turn, then inputs).
    std::vector<std::string> GetAudioPortNames(bool inputs);
    // Connects the audio outputs to the system's playback ports and its capture ports to the
    // inputs, in order, as far as both have ports: each side only when asked.
    void ConnectAudioToSystem(bool outputs, bool inputs);
    // Connects the audio outputs to the audio inputs of the named client, in order; false when
    // it has none or a connection fails.
    bool ConnectAudioTo(const std::string& client);

private:
    static int OnProcess(jack_nframes_t nframes, void* arg);
    static void OnShutdown(void* arg);
    static void OnConnect(jack_port_id_t a, jack_port_id_t b, int connect, void* arg);
    static void OnPortRegistration(jack_port_id_t port, int registered, void* arg);
    void WaitUntilConnected(jack_port_t* port);
    // Opens and activates a client with our callbacks under the name (exactly that one, or the
    // server's variant of it when taken); false without a server, why in *status.
    bool Connect(const std::string& name, bool exact, jack_status_t* status = nullptr);
    // Links a port of ours to a device (full port name): made (or there already; waiting is
    // cleared), waiting for a device that is not there now (its name then in waiting), or refused.
    enum class ELink { Made, Waiting, Refused };
    ELink LinkDevice(const std::string& device, jack_port_t* ours, bool deviceIsSource, std::string& waiting);
    // The links waiting for their devices and those a server that came back had (see below).
    void ConnectPendingLinks();
    // Closes every client of ours that a lost server left behind (see the definition).
    void ReleaseLostClients();
    // A port of ours or of one of our synthesizers' clients; m_connectionLock is held.
    bool IsOurPort(jack_client_t* client, jack_port_t* port) const REQUIRES(m_connectionLock);
    void AddNote(std::string text);
    // The MIDI ports of other clients the server has now (full names).
    void ListMidiPorts(unsigned long flags, std::vector<std::string>& names) const;
    // Runs the cycles on the core's own clock while no server does.
    void FreeRun();
    // Wakes the core's own clock to look at its flags again (a server gone, the core closing).
    void WakeFreeRun();
    // One cycle at a time, the server's or the core's own clock's: a cycle begins only when no
    // other runs (false: skip it) and its end orders it before the next.
    bool EnterCycle();
    void LeaveCycle();
    // The server takes the cycles over from the core's own clock (the server is up).
    void HandToServer();
    // Copies the audio inputs at the start of a server cycle and tells whether the cycle ran late.
    void TakeAudioInputs(jack_nframes_t serverFrame, jack_nframes_t nframes);

    std::string m_clientName;
    // The names our client and the server's rate had when the core opened: a server that comes
    // back gets the client under the same name.
    std::string m_firstName;
    uint32_t m_firstRate = 0;
    jack_client_t* m_client = nullptr;
    std::atomic<bool> m_alive{false};
    // True while the core's own clock drives the cycles instead of the server.
    std::atomic<bool> m_freeRunning{false};
    std::atomic<bool> m_freeRunStop{false};
    std::atomic<bool> m_inCycle{false};
    std::atomic<int64_t> m_freeFrame{0};
    // Added to the server's frames, so that the core's frames go on from where they were when a
    // new server (whose frames start again from 0) takes over.
    std::atomic<int64_t> m_frameOffset{0};
    std::thread m_freeRun;
    // The core's own clock sleeps on this while a server runs the cycles.
    std::mutex m_freeRunLock;
    std::condition_variable m_freeRunWake;
    std::atomic<uint64_t> m_cycles{0};
    std::atomic<uint32_t> m_rate{48000};  // the free-run clock reads it while a reconnect sets it
    std::array<std::atomic<jack_port_t*>, MaxPorts> m_outPorts{};
    std::array<std::atomic<jack_port_t*>, MaxPorts> m_inPorts{};
    // Outputs opened whose connection no cycle has seen yet.
    std::array<std::atomic<bool>, MaxPorts> m_outUnconfirmed{};
    std::array<void*, MaxPorts> m_outBuffers{};
    std::array<void*, MaxPorts> m_inBuffers{};
    // The device of each open slot (-1 none), to register the same ports again after a loss.
    std::array<int32_t, MaxPorts> m_outSlotDev{}, m_inSlotDev{};
    std::vector<std::string> m_outTargets, m_inSources;  // full port names of the devices
    // The built-in synthesizers: devices m_firstSynthDev.. of the list, each made when a port of
    // it first opens and gone when its last port closes. A slot that plays one has no JACK port.
    int32_t m_synthCount = 1;
    bool m_synthSamplesOnDemand = true;
    int32_t m_firstSynthDev = -1;
    std::vector<std::unique_ptr<CSoundFontSynth>> m_synths;
    std::array<std::atomic<CSoundFontSynth*>, MaxPorts> m_outSynth{};
    uint32_t m_cycleServerFrame = 0;  // the server's frame this cycle began at
    bool m_cycleLive = false;         // this cycle runs on the server
    bool IsSynthDev(int32_t id) const { return m_firstSynthDev >= 0 && id >= m_firstSynthDev && id < m_firstSynthDev + m_synthCount; }
    int32_t m_ownOutDev = -1;
    // Every connection of our ports as (source, destination) full names, kept up to date by the
    // server's notices, so that a server that comes back gets them again.
    // A server that stops removes its other clients first, and their links with them: links
    // lost shortly before the server went are brought back too.
    // Taken by the server's notices on the library's threads and by open, close and reopen.
    CMutex m_connectionLock;
    std::set<std::pair<std::string, std::string>> m_connections GUARDED_BY(m_connectionLock);
    std::map<std::pair<std::string, std::string>, std::chrono::steady_clock::time_point> m_goneAt
        GUARDED_BY(m_connectionLock);
    std::chrono::steady_clock::time_point m_lostAt GUARDED_BY(m_connectionLock);
    // Links whose other port was not there yet when the server came back (its client starts
    // after us): tried again at each ReopenDeviceLayer for half a minute.
    std::set<std::pair<std::string, std::string>> m_pendingLinks;
    std::chrono::steady_clock::time_point m_pendingSince;
    // The device an open slot's port waits for (full port name; empty when linked or none): one
    // that was away when the slot opened or when the server came back. Tried at each
    // ReopenDeviceLayer for as long as the slot is open. User-interface thread.
    std::array<std::string, MaxPorts> m_outWaiting, m_inWaiting;
    // The names of our clients (ours and the synthesizers'), whose links are kept.
    std::set<std::string> m_ourClients GUARDED_BY(m_connectionLock);
    // What could not be brought back after a loss, in words, until taken.
    CMutex m_notesLock;
    std::vector<std::string> m_notes GUARDED_BY(m_notesLock);
    // Bumped at every port registered or gone and at a loss or return of the server.
    std::atomic<uint32_t> m_deviceChanges{0};
    // Which devices of the lists the server has now (the synthesizers and our own port always).
    std::vector<bool> m_outPresent, m_inPresent;
    // The audio engine's ports: registered once, their buffers taken in each cycle; while the
    // core's own clock runs, the cycle gets silent buffers of its own instead.
    static constexpr int MaxAudioPorts = 64;
    static constexpr uint32_t MaxFreeRunFrames = 8192;  // the longest period JACK runs
    std::array<jack_port_t*, MaxAudioPorts> m_audOut{}, m_audIn{};
    std::atomic<int> m_audOutCount{0}, m_audInCount{0};
    std::array<float*, MaxAudioPorts> m_audOutBuf{};
    std::array<const float*, MaxAudioPorts> m_audInBuf{};
    std::vector<float> m_audScratch;
    int m_audScratchInputs = 0;  // the first input's place in it
    // The process thread's: the inputs this cycle copied at its start and whether it ran late,
    // whether the last cycle began further on than one period, and the server's frame and length
    // of the last cycle.
    int m_cycleInsCopied = 0;
    bool m_cycleInsLate = false;
    bool m_afterJump = false;
    jack_nframes_t m_lastServerFrame = 0;
    jack_nframes_t m_lastServerFrames = 0;
    // The client the server's notices belong to (they arrive on a thread of the library).
    std::atomic<jack_client_t*> m_notifyClient{nullptr};
};
