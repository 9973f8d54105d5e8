// The sequencer core shared by every backend: the operations of ISeqCore and the process cycle
// that plays output blocks at their exact frames, timestamps input and echoes it. A backend only
// lists devices, opens ports and moves bytes in and out of a cycle.
#pragma once

#include "engine/core/SeqAudioClient.h"
#include "engine/core/SeqCommands.h"
#include "engine/core/SeqCore.h"
#include "engine/core/SeqRing.h"
#include "platform/sys/CritSec.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CSeqCoreBase : public ISeqCore {
public:
    static constexpr int MaxPorts = 64;
    static constexpr int MaxTracks = 4096;
    static constexpr int MaxCycleEvents = 8192;
    static constexpr int MaxPendingNoteOffs = 4096;
    static constexpr uint32_t InHandleBase = 0x1000;

    CSeqCoreBase();
    ~CSeqCoreBase() override;

    int32_t GetMidiOutDevCount() override;
    std::string GetMidiOutDevName(int32_t id) override;
    int32_t GetMidiInDevCount() override;
    std::string GetMidiInDevName(int32_t id) override;

    int32_t Seq16Open(SeqCallbackProc callback, void* context, CSysEvent* playData, CSysEvent* input) override;
    void Seq16Close() override;
    uint32_t Seq16GetPlayControl() override;
    uint32_t Seq16GetMidiInQueue() override;
    void* Seq16MapBlock(uint32_t handle, uint32_t size, int32_t flags) override;

    ESeqResult Seq16MidiOutOpen(uint32_t* handle, int32_t deviceId) override;
    ESeqResult Seq16MidiOutClose(uint32_t handle) override;
    ESeqResult Seq16MidiOutShortMsg(uint32_t handle, uint32_t message) override;
    ESeqResult Seq16MidiOutLongMsg(uint32_t handle, const uint8_t* bytes, uint32_t length) override;
    ESeqResult Seq16MidiOutCachePatches(uint32_t handle, int32_t bank, uint16_t* patches, int32_t flags) override;
    ESeqResult Seq16MidiOutCacheDrumPatches(uint32_t handle, int32_t patch, uint16_t* keys, int32_t flags) override;
    ESeqResult Seq16MidiInOpen(uint32_t* handle, int32_t deviceId) override;
    ESeqResult Seq16MidiInClose(uint32_t handle) override;
    ESeqResult Seq16MidiInStart(uint32_t handle) override;
    ESeqResult Seq16MidiInStop(uint32_t handle) override;
    uint32_t Seq16GetActivity(uint32_t reset) override;

    void Seq16SetClockSource(EClockSource source, const SeqSmpteClock* smpte) override;
    void Seq16SetTime(int32_t tick) override;
    void Seq16Start(int32_t tick) override;
    void Seq16Stop() override;
    void Seq16AckChase() override;
    int32_t Seq16GetChaseTime(int32_t* tick) override;
    int32_t Seq16IsExtStarted() override;
    int32_t Seq16IsExtStopped() override;
    int32_t Seq16GetSmpteTime() override;
    int32_t Seq16IsOutputDone() override;
    int64_t Seq16GetOutputDoneTime() override;
    void Seq16EnableOutput(int32_t on) override;

    void Seq16SetTrackState(int32_t track, int32_t silenced, int32_t keyOffset, int32_t velocityOffset) override;
    void Seq16LiveNote(int32_t track, int32_t hold, int32_t channel, int32_t param) override;
    void Seq16LiveKeyAft(int32_t track, int32_t hold, int32_t channel, int32_t param) override;
    void Seq16LiveController(int32_t track, int32_t hold, int32_t channel, int32_t param) override;
    void Seq16LiveRpn(int32_t track, int32_t hold, int32_t channel, int32_t param) override;
    void Seq16LiveNrpn(int32_t track, int32_t hold, int32_t channel, int32_t param) override;
    void Seq16LiveWheel(int32_t track, int32_t hold, int32_t channel, int32_t param) override;
    void Seq16LiveChanAft(int32_t track, int32_t hold, int32_t channel, int32_t param) override;

    void Seq16SetTempo(int32_t tempo) override;
    void Seq16SetTempoRatio(int32_t ratio) override;
    void Seq16SetTimebase(int32_t ppq) override;
    void Seq16SetSeekTime(int64_t tempoMapTime) override;
    void Seq16SetMeterBeats(int32_t beats) override;
    void Seq16SetMeterBeatLength(int32_t midiClocks) override;

    void Seq16MetronomeOn(int32_t clocksIntoMeasure, const SeqMetronome* metronome) override;
    void Seq16MetronomeOff() override;
    void Seq16CountIn(int32_t ticks) override;
    int32_t Seq16GetCountIn() override;

    uint32_t Seq16GetClockCount() override;
    uint32_t Seq16GetClockPeriod() override;
    uint32_t Seq16GetClockRate() override;

    void Seq16SetAudioActive(int32_t on) override;
    uint32_t Seq16GetTimeMasterParam() override;
    uint32_t Seq16GetTimeAdviseParam() override;
    void Seq16SetSampleRate(int32_t rate) override;
    void Seq16SetAudCoreAdvise(ISeqAudioClient* advise) override;
    void Seq16AudioClockReset() override;
    void Seq16AudioClockAdvance(int64_t counts) override;
    void Seq16AudioClockSetStart(int64_t counts) override;
    void Seq16AudioClockRewind(int64_t counts) override;
    void Seq16AudioClockSetTime(int64_t counts) override;
    void Seq16AudioClockRun() override;

    void Seq16SetSyncOut(int32_t sendClock, int32_t startNeverContinue, uint32_t device) override;
    void Seq16SetMtcOut(int32_t fps, int32_t dropFrame, int32_t offsetFrames, uint32_t device) override;
    void Seq16SetRecordFilter(uint32_t kindMask, uint32_t channelMask) override;
    void Seq16SetEcho(int32_t mode, uint32_t device, int32_t channel, int32_t keyOffset,
                      int32_t velocityOffset, uint32_t localOnDevice, uint32_t channelMask) override;
    void Seq16SetLoop(int32_t on, int32_t from, int32_t thru) override;
    int32_t Seq16GetLastNote(int32_t* key) override;

    ESeqResult Seq16SysxInQueueAlloc(int32_t buffers) override;
    int32_t Seq16SysxInQueueAddBuffers(int32_t buffers, uint32_t handle, int32_t size) override;
    ESeqResult Seq16SysxInQueueRemove(uint32_t handle) override;
    int32_t Seq16SysxInQueueGetBuffer(uint8_t* bytes, int32_t capacity) override;
    ESeqResult Seq16SysxInQueueFree() override;
    ESeqResult Seq16SysxOutQueueAlloc(int32_t ports, int32_t buffers) override;
    int32_t Seq16SysxOutQueueAddBuffers(int32_t buffers, uint32_t handle, int32_t size) override;
    ESeqResult Seq16SysxOutQueueFree() override;
    ESeqResult Seq16MfxOutput(int32_t count, const SeqBlockEntry* entries) override;

    // Worst process-cycle time in nanoseconds since the last reset (the whole cycle).
    int64_t GetWorstCycleNanos() const { return m_worstCycleNs.load(std::memory_order_relaxed); }
    void ResetCycleStats() { m_worstCycleNs.store(0, std::memory_order_relaxed); }
    // Messages a process cycle could not send because its event buffer (MaxCycleEvents) or byte
    // pool was full, since the core was made.
    uint64_t GetDroppedEventCount() const { return m_droppedEvents.load(std::memory_order_relaxed); }

    // Called on the cycle's thread as every process cycle begins (true) and ends (false); for
    // checks that the cycle keeps its rules (it allocates nothing). Null: none. Any thread may
    // set it; the cycle reads it once per cycle.
    using CycleObserver = void (*)(bool entering);
    void SetCycleObserver(CycleObserver observer) { m_cycleObserver.store(observer, std::memory_order_release); }

    // Microseconds per quarter note of a tempo in hundredths of BPM, as the tempo map has it.
    static int64_t UsPerQuarter(int32_t tempo);

protected:
    // The slot of an output handle, -1 for none.
    int SlotOfOut(uint32_t handle) const;
    // Backend, non-real-time. BackendOpen connects and fills the device name lists.
    virtual bool BackendOpen(std::vector<std::string>& outDevices, std::vector<std::string>& inDevices) = 0;
    virtual void BackendClose() = 0;
    virtual bool BackendOpenOut(int slot, int32_t deviceId) = 0;
    virtual void BackendCloseOut(int slot) = 0;
    virtual bool BackendOpenIn(int slot, int32_t deviceId) = 0;
    virtual void BackendCloseIn(int slot) = 0;
    virtual uint32_t BackendSampleRate() = 0;
    // Returns once no process cycle that may have seen the old state is still running.
    virtual void WaitForCycle() = 0;
    // The frame the next cycle will start at (for clock queries outside the cycle).
    virtual int64_t BackendFrameNow() = 0;

    // Backend, real-time, called from inside Process in this order.
    virtual void CycleBegin(uint32_t nframes) = 0;
    virtual uint32_t CycleInputCount(int slot) = 0;
    virtual bool CycleInput(int slot, uint32_t index, uint32_t& offset, const uint8_t*& data, size_t& size) = 0;
    virtual void CycleWrite(int slot, uint32_t offset, const uint8_t* data, size_t size) = 0;
    // The bytes one message to the output could still have this cycle; no limit by default.
    virtual size_t CycleOutputRoom(int /*slot*/) { return SIZE_MAX; }
    // False while an output opened lately is not yet connected in the graph the server runs:
    // what the cycle sends to it would be lost. Forget takes such outputs as they are.
    virtual bool CycleOutputsConfirmed() { return true; }
    virtual void CycleForgetUnconfirmed() {}
    // Audio ports: registered for the audio engine (non-real-time; the number of stereo outputs
    // and mono inputs made), gone again, and each cycle's buffers (outputs zeroed by the core).
    virtual void BackendOpenAudio(int32_t /*outputs*/, int32_t /*inputs*/, SeqAudioPorts& got) { got = {}; }
    virtual void BackendCloseAudio() {}
    virtual void CycleAudioBuffers(uint32_t /*nframes*/, float* const*& outs, int& outCount, const float* const*& ins,
                                   int& inCount)
    {
        outs = nullptr;
        ins = nullptr;
        outCount = inCount = 0;
    }
    // Whether this cycle's audio inputs may hold another cycle's frames: the cycle ran late, so
    // what its inputs hold is not known to be the input of its own frames.
    virtual bool CycleAudioInputsLate() const { return false; }

    // One process cycle of nframes frames starting at the absolute frame cycleFrame.
    void Process(int64_t cycleFrame, uint32_t nframes);
    // Devices found after the open join the lists at their ends.
    void AddDevices(const std::vector<std::string>& outs, const std::vector<std::string>& ins);

    bool IsOpen() const { return m_open; }

private:
    struct Immediate {
        uint32_t handle;
        uint32_t message;
        uint32_t longLength;  // bytes waiting at the head of the long-message FIFO
    };
    struct OutEvent {
        int64_t offset;
        uint32_t seq;
        int16_t slot;
        uint16_t size;
        uint32_t data;        // inline bytes when size <= 3, else offset into the cycle's byte pool
    };
    struct NoteOff {
        int64_t tick;
        uint32_t seq;
        int16_t slot;
        uint8_t status;
        uint8_t key;
        bool operator>(const NoteOff& o) const { return tick != o.tick ? tick > o.tick : seq > o.seq; }
    };
    struct LiveEntry {
        int64_t frame;
        SeqBlockEntry entry;
    };
    struct TrackState {
        int32_t silenced = 0, keyOffset = 0, velocityOffset = 0;
        // Controllers held live (bit n of word n / 64): the track's own events of them are skipped.
        uint64_t heldControllers[2] = {0, 0};
        bool IsHeld(int controller) const { return (heldControllers[(controller >> 6) & 1] >> (controller & 63)) & 1u; }
    };
    struct SysxFilled {
        int16_t buffer;
        int16_t length;
    };

    void PostCommand(const SeqCommand& c);
    // The cycle's side of each command (one overload a payload).
    void ApplyCommand(const SeqCommand& c, int64_t frame);
    void Apply(const SeqCmdSetTime& c, int64_t frame);
    void Apply(const SeqCmdStart& c, int64_t frame);
    void Apply(const SeqCmdStop& c, int64_t frame);
    void Apply(const SeqCmdEnableOutput& c, int64_t frame);
    void Apply(const SeqCmdTrackState& c, int64_t frame);
    void Apply(const SeqCmdLiveController& c, int64_t frame);
    void Apply(const SeqCmdTempo& c, int64_t frame);
    void Apply(const SeqCmdTempoRatio& c, int64_t frame);
    void Apply(const SeqCmdTimebase& c, int64_t frame);
    void Apply(const SeqCmdSeekTime& c, int64_t frame);
    void Apply(const SeqCmdMeterBeats& c, int64_t frame);
    void Apply(const SeqCmdMeterBeatLength& c, int64_t frame);
    void Apply(const SeqCmdMetronomeOn& c, int64_t frame);
    void Apply(const SeqCmdMetronomeOff& c, int64_t frame);
    void Apply(const SeqCmdCountIn& c, int64_t frame);
    void Apply(const SeqCmdSyncOut& c, int64_t frame);
    void Apply(const SeqCmdRecordFilter& c, int64_t frame);
    void Apply(const SeqCmdEcho& c, int64_t frame);
    void Apply(const SeqCmdLoop& c, int64_t frame);
    void Apply(const SeqCmdClockSource& c, int64_t frame);
    void Apply(const SeqCmdSmpteTarget& c, int64_t frame);
    void Apply(const SeqCmdMtcOut& c, int64_t frame);
    void RunMtcOut(int64_t cycleFrame, uint32_t nframes);
    ESeqResult QueueImmediate(uint32_t handle, uint32_t message, const uint8_t* bytes, uint32_t length);

    // Timeline arithmetic; "scaled" positions are frames times 1e6 x PPQ, so every tick lands on
    // the same frame as the tempo map's sample conversion.
    int64_t UsEff() const;
    __int128 ScaledOfTick(int64_t tick) const;
    int64_t FrameOfTick(int64_t tick) const;
    int64_t TickAtFrame(int64_t frame) const;
    void Reanchor(int64_t tick);

    void StartPlay(int32_t tick, int64_t frame);
    void StopPlay(int64_t frame);
    void RunPlay(int64_t cycleFrame, uint32_t nframes);
    void RunCountIn(int64_t cycleFrame, uint32_t nframes);
    void HandleInput(int64_t cycleFrame, uint32_t nframes);
    void HandleShortInput(int slot, int64_t frame, uint32_t offset, const uint8_t* d, size_t size);
    void HandleSysxInput(int slot, uint32_t offset, const uint8_t* d, size_t size);
    bool PlayEntry(const SeqBlockEntry& e, int64_t offset);
    void Emit(int slot, int64_t offset, const uint8_t* data, size_t size);
    void EmitShort(int slot, int64_t offset, uint32_t message);
    void EmitMetronomeClick(int64_t frame, int64_t cycleFrame, bool accent);
    void FlushNoteOffs(int64_t offset);
    void PushInput(int32_t time, uint32_t message);
    SeqOutputBlock* PlayingBlock();
    SeqOutputBlock* NextBlock();
    int SlotOfIn(uint32_t handle) const;

    // Owned shared blocks: control, A, B, input queue (handles 1 to 4).
    std::unique_ptr<SeqPlayControl> m_control;
    std::unique_ptr<SeqOutputBlock> m_blockA, m_blockB;
    std::unique_ptr<SeqMidiInQueue> m_inQueue;

    bool m_open = false;
    SeqCallbackProc m_callback = nullptr;
    void* m_callbackContext = nullptr;
    CSysEvent* m_playDataEvent = nullptr;
    CSysEvent* m_inputEvent = nullptr;
    std::vector<std::string> m_outNames, m_inNames;

    // Port slots, published to the process cycle through the atomics.
    CMutex m_portLock;                         // non-real-time callers only
    std::array<std::atomic<bool>, MaxPorts> m_outActive{};
    std::array<std::atomic<bool>, MaxPorts> m_inActive{};
    std::array<std::atomic<bool>, MaxPorts> m_inStarted{};
    std::array<std::atomic<bool>, MaxPorts> m_sysxEcho{};
    std::array<int32_t, MaxPorts> m_outDevice GUARDED_BY(m_portLock){};
    std::array<int32_t, MaxPorts> m_inDevice GUARDED_BY(m_portLock){};

    // Producer side of the rings, shared by every non-real-time thread.
    std::mutex m_producerLock;
    CSeqRing<SeqCommand, 1024> m_commands;
    CSeqRing<Immediate, 4096> m_immediates;
    std::vector<uint8_t> m_longFifo;           // 64 KiB, indexes below
    std::atomic<size_t> m_longWrite{0}, m_longRead{0};
    CSeqRing<LiveEntry, 4096> m_liveRing;

    // Process-cycle state.
    std::vector<OutEvent> m_events;
    std::vector<uint8_t> m_eventBytes;
    size_t m_eventCount = 0, m_eventByteCount = 0;
    uint32_t m_seq = 0;
    std::vector<NoteOff> m_noteOffs;           // a heap, earliest first
    size_t m_noteOffCount = 0;
    std::vector<LiveEntry> m_livePending;
    size_t m_liveCount = 0;
    std::array<TrackState, MaxTracks> m_tracks{};
    uint32_t m_sampleRate = 48000;

    bool m_playing = false, m_outputEnabled = true, m_stalled = false, m_stalledAtLoop = false;
    int32_t m_timebase = 120, m_tempo = 10000, m_ratio = 64;
    int64_t m_seekTime = 0;
    int32_t m_nowTick = 0;
    int64_t m_anchorTick = 0;
    __int128 m_anchorScaled = 0;
    int m_playingBlock = 0;                    // 1 A, 2 B, 0 none
    uint32_t m_cursor = 0;
    int32_t m_beats = 4, m_beatClocks = 24;
    int32_t m_loopOn = 0, m_loopFrom = 0, m_loopThru = 0;

    bool m_metroOn = false, m_metroFromCountIn = false;
    SeqMetronome m_metro{};
    int64_t m_metroBaseTick = 0;               // a tick where a measure starts
    int64_t m_nextClick = 0;
    bool m_countingIn = false;
    int64_t m_countInTotal = 0;
    __int128 m_countInScaled = 0;
    std::atomic<int32_t> m_countInLeft{0};

    int32_t m_syncClock = 0, m_syncStartNeverContinue = 0;
    int m_syncSlot = -1;
    // Time code out: rate, the song start's SMPTE time, and while playing the quarter frame to send
    // next with the audio frame and SMPTE time (microseconds) playback started at.
    int32_t m_mtcOutFps = 0, m_mtcOutDrop = 0, m_mtcOutOffset = 0;
    int m_mtcOutSlot = -1;
    bool m_mtcOutRunning = false;
    int64_t m_mtcOutNext = 0, m_mtcOutStartFrame = 0, m_mtcOutStartUs = 0;
    int64_t m_nextClockTick = 0;

    uint32_t m_filterKinds = 0xFFFFFFFFu, m_filterChannels = 0xFFFFFFFFu;
    int32_t m_echoMode = 0, m_echoChannel = -1, m_echoKey = 0, m_echoVelocity = 0;
    int m_echoSlot = -1, m_localOnSlot = -1;
    uint32_t m_echoChannels = 0xFFFFFFFFu;

    // External clock (MIDI clock follower).
    EClockSource m_clockSource = clockInternal;
    SeqSmpteClock m_smpte{};
    bool m_extArmed = false, m_extStartPending = false;
    int64_t m_extClockTick = 0, m_extLastClockFrame = -1;
    std::atomic<int32_t> m_extStarted{0}, m_extStopped{0}, m_chaseNew{0}, m_chaseTick{0};
    std::atomic<int32_t> m_smpteQuarterFrames{0};
    std::atomic<int32_t> m_smpteFramesPerSecond{30}, m_smpteDrop{0};
    int32_t m_mtcPieces[8]{};
    // Time code follower: the last quarter frame's count and the audio frame it came at; the
    // SMPTE frame and tick playback starts at once the program has chased to it.
    int64_t m_mtcQuarterFrames = -1, m_mtcAt = 0;
    bool m_smpteTargetSet = false, m_smpteLocked = false, m_mtcAfterFullFrame = false;
    int64_t m_smpteStartFrame = 0;   // audio frame of the chased SMPTE frame, while locked
    int64_t m_smpteTargetTick = 0, m_smpteTargetFrames = 0, m_smpteTargetUs = 0;
    std::atomic<int32_t> m_smpteNew{0};
    void RunSmpteFollower(int64_t cycleFrame, uint32_t nframes);
    // Real frames since 00:00:00:00 of a time code label (drop-frame labels skip some).
    int32_t MtcLabelFrames(int hours, int minutes, int seconds, int frames) const;
    void OnMtcJump();
    int64_t SmpteFps100() const;
    static int64_t SmpteFps100Of(int32_t fps, int32_t drop);

    std::atomic<int32_t> m_outputDone{1};
    std::atomic<int64_t> m_outputDoneTime{0};
    // On the cycle thread: notes the time the output becomes done.
    void SetOutputDone(bool done);
    // A start that waits for the outputs' connections, and how long they have been awaited.
    bool m_startPending = false;
    int32_t m_startTick = 0;
    int64_t m_unconfirmedFrames = 0;
    std::atomic<uint32_t> m_activity{0};
    std::atomic<int32_t> m_lastNote{-1};
    std::atomic<int32_t> m_lastNoteNew{0};
    std::atomic<int64_t> m_worstCycleNs{0};
    std::atomic<uint64_t> m_droppedEvents{0};
    std::atomic<int64_t> m_lastCycleFrame{0};
    std::atomic<CycleObserver> m_cycleObserver{nullptr};

    // System-exclusive input buffers.
    std::vector<uint8_t> m_sysxPool;
    int32_t m_sysxBufferSize = 255, m_sysxBufferCount = 0;
    int32_t m_sysxNextUnassigned = 0;
    std::array<std::atomic<bool>, MaxPorts> m_sysxInOn{};
    std::array<std::unique_ptr<CSeqRing<int16_t, 1024>>, MaxPorts> m_sysxFree;
    CSeqRing<SysxFilled, 1024> m_sysxFilled;
    std::array<int16_t, MaxPorts> m_sysxCurrent{};   // buffer being filled, -1 none
    std::array<int16_t, MaxPorts> m_sysxCurrentLength{};

    // Audio clock (kept for the time master; no audio engine drives it yet).
    std::atomic<int64_t> m_audioClock{0};
    std::atomic<int32_t> m_audioActive{0};
    std::atomic<ISeqAudioClient*> m_audClient{nullptr};
    bool m_audioStarted = false;  // the cycle's: playback began in it
};
