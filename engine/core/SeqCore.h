// The sequencer core's interface: MIDI devices, output blocks played at their exact frame,
// input timestamped in ticks, clocking, loop, count-in, echo and metronome.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSoundFontSynth;
class ISeqAudioClient;
class CSysEvent;

// Called by the core from a non-real-time context with the context it was opened with; answers
// through a and b.
using SeqCallbackProc = int32_t (*)(void* context, uint32_t message, void* a, void* b);

// Blocks shared between the core and the program. Layouts are fixed: the program and the core
// write them from different threads, handing over through the ready flags and the selector. The
// program writes a block's ready flag last, with release order; the core clears it when done.
#pragma pack(push, 1)
struct SeqBlockEntry {
    int32_t tick;
    uint32_t message;   // top four bits: the entry kind
    int16_t track;
    uint32_t device;    // core handle of the output device
    uint16_t extra;     // note duration (kind 1) or parameter number (kinds 2, 3)
};
static_assert(sizeof(SeqBlockEntry) == 16);

struct SeqOutputBlock {
    static constexpr int MaxEntries = 4094;
    int32_t fromTick;
    int32_t toTick;
    int16_t seek;
    int16_t loopRestart;
    int16_t loopEnd;
    int16_t ready;
    int16_t reserved;
    uint16_t count;
    SeqBlockEntry entries[MaxEntries];
};
static_assert(sizeof(SeqOutputBlock) == 65524);

struct SeqPlayControl {
    uint32_t blockA;
    uint32_t blockB;
    uint32_t addressA;  // unused on 64-bit: the program keeps its own pointers
    uint32_t addressB;
    int16_t selector;   // 0 none, 1 the core plays A (B next), other: plays B (A next)
    int16_t stop;
    int32_t playTick;
};
static_assert(sizeof(SeqPlayControl) == 24);

struct SeqMidiInQueue {
    static constexpr int Capacity = 4096;
    struct Entry {
        int32_t time;
        uint32_t message;
    } entries[Capacity];
    int16_t writeIndex;
    int16_t readIndex;
};
static_assert(sizeof(SeqMidiInQueue) == 32772);
#pragma pack(pop)

// Entry kinds (top four bits of SeqBlockEntry::message).
enum ESeqEntryKind : uint32_t {
    SEQ_ENTRY_SHORT = 1, SEQ_ENTRY_RPN = 2, SEQ_ENTRY_NRPN = 3, SEQ_ENTRY_TEMPO = 4,
    SEQ_ENTRY_METER = 5, SEQ_ENTRY_AUDIO_CONTROLLER = 6,
};
// Input queue message words: top four bits 1 a loop pass, 2 system-exclusive input ready.
constexpr uint32_t SEQ_INPUT_LOOP_PASS = 0x10000000u;
constexpr uint32_t SEQ_INPUT_SYSX_READY = 0x20000000u;

// Callback messages.
constexpr uint32_t SEQ_CALLBACK_NOP = 0;
constexpr uint32_t SEQ_CALLBACK_SMPTE_TO_TICK = 1;
// a: a tick (in); b: its SMPTE time in microseconds since 00:00:00:00 (int64_t, out). Nonzero
// when answered; without an answer the core takes the tick's whole frame.
constexpr uint32_t SEQ_CALLBACK_TICK_TO_SMPTE_US = 2;

// Results of the device and queue operations: 0 on success, else why not.
enum ESeqResult : int32_t {
    seqOk = 0,
    seqFailed = 1,            // the device layer refused (a port that vanished), or already done
    seqBadDevice = 2,         // no such device, or the core is not open
    seqNoFreePort = 4,        // every port slot is taken
    seqBadHandle = 5,         // not an open port's handle
    seqQueueFull = 7,         // the queue to the process cycle has no room now
    seqNotSupported = 8,      // no device here does this
    seqBadParameter = 11,     // a null or empty buffer, a negative count
};

// What clocks playback: the core's own clock, or an outside master it follows.
enum EClockSource : int32_t {
    clockInternal = 0,
    clockMidi = 1,            // MIDI clock and song position from an input
    clockSmpte = 2,           // MIDI time code from an input
};

// Metronome record of Seq16MetronomeOn.
struct SeqMetronome {
    int32_t accentFirstBeat;
    int32_t usePcSpeaker;
    int32_t useMidiNote;
    int32_t channel;
    int32_t firstBeatKey;
    int32_t otherBeatsKey;
    int32_t firstBeatVelocity;
    int32_t otherBeatsVelocity;
    int32_t duration;   // ticks
    uint32_t device;    // core handle, 0 none
};

// SMPTE clock record of Seq16SetClockSource.
struct SeqSmpteClock {
    int32_t framesPerSecond;
    int32_t dropFrame;
    int32_t offsetFrames;
    int32_t rateBits;
};

// Handles are 32-bit; device and queue operations give 0 on success, open and queries nonzero.
class ISeqCore {
public:
    virtual ~ISeqCore() = default;

    // Device enumeration (the devices found when the core opened).
    virtual int32_t GetMidiOutDevCount() = 0;
    virtual std::string GetMidiOutDevName(int32_t id) = 0;
    virtual int32_t GetMidiInDevCount() = 0;
    virtual std::string GetMidiInDevName(int32_t id) = 0;
    // The output device that is only a port of ours, connected to nothing, for a patchbay to
    // route (listed last); -1 when the backend has none.
    virtual int32_t GetOwnMidiOutDev() { return -1; }
    // False while the device layer is missing (no server, or one that went away): ports are
    // closed in effect and the core's own clock runs.
    virtual bool IsDeviceLayerUp() { return true; }
    // Brings a lost device layer back with the same ports and connections; true when it is up.
    // Without a layer to come back to it lets go of what the lost one left.
    virtual bool ReopenDeviceLayer() { return IsDeviceLayerUp(); }
    // What a reopen could not bring back (a connection whose peer never returned, a client under
    // another name), in words, since the last call.
    virtual std::vector<std::string> TakeDeviceLayerNotes() { return {}; }
    // Changes with every device that comes or goes (cheap: a look at a counter), so that a list
    // of devices on screen knows when to look again.
    virtual uint32_t GetDeviceChangeCount() { return 0; }
    // Devices that appeared since the core opened join the lists at their ends (the ids of the
    // others stay); true when any did.
    virtual bool RescanDevices() { return false; }
    // Whether a device of the lists is there now (one that went away keeps its id).
    virtual bool IsMidiOutDevPresent(int32_t /*id*/) { return true; }
    virtual bool IsMidiInDevPresent(int32_t /*id*/) { return true; }
    // How many built-in SoundFont synthesizers the next open lists as output devices ("SoundFont
    // synth", then "SoundFont synth 2", ...; before the core's own output).
    virtual void SetSoundFontDeviceCount(int32_t /*count*/) {}
    // The voices of an output device that is a synthesizer (0 for a plain MIDI port).
    virtual int32_t GetMidiOutDevVoices(int32_t /*id*/) { return 0; }
    // The synthesizer behind an output device while a port of it is open; null otherwise.
    virtual CSoundFontSynth* GetSoundFontSynth(int32_t /*id*/) { return nullptr; }

    // callback (null for none) is called with context.
    virtual int32_t Seq16Open(SeqCallbackProc callback, void* context, CSysEvent* playData, CSysEvent* input) = 0;
    virtual void Seq16Close() = 0;

    virtual uint32_t Seq16GetPlayControl() = 0;
    virtual uint32_t Seq16GetMidiInQueue() = 0;
    virtual void* Seq16MapBlock(uint32_t handle, uint32_t size, int32_t flags) = 0;

    virtual ESeqResult Seq16MidiOutOpen(uint32_t* handle, int32_t deviceId) = 0;
    virtual ESeqResult Seq16MidiOutClose(uint32_t handle) = 0;
    virtual ESeqResult Seq16MidiOutShortMsg(uint32_t handle, uint32_t message) = 0;
    virtual ESeqResult Seq16MidiOutLongMsg(uint32_t handle, const uint8_t* bytes, uint32_t length) = 0;
    virtual ESeqResult Seq16MidiOutCachePatches(uint32_t handle, int32_t bank, uint16_t* patches,
                                                int32_t flags) = 0;
    virtual ESeqResult Seq16MidiOutCacheDrumPatches(uint32_t handle, int32_t patch, uint16_t* keys,
                                                    int32_t flags) = 0;

    virtual ESeqResult Seq16MidiInOpen(uint32_t* handle, int32_t deviceId) = 0;
    virtual ESeqResult Seq16MidiInClose(uint32_t handle) = 0;
    virtual ESeqResult Seq16MidiInStart(uint32_t handle) = 0;
    virtual ESeqResult Seq16MidiInStop(uint32_t handle) = 0;

    // Bit 0: input came, bit 1: output went; since the last call with reset nonzero, which clears.
    virtual uint32_t Seq16GetActivity(uint32_t reset) = 0;

    virtual void Seq16SetClockSource(EClockSource source, const SeqSmpteClock* smpte) = 0;
    virtual void Seq16SetTime(int32_t tick) = 0;
    virtual void Seq16Start(int32_t tick) = 0;
    virtual void Seq16Stop() = 0;
    virtual void Seq16AckChase() = 0;
    virtual int32_t Seq16GetChaseTime(int32_t* tick) = 0;
    virtual int32_t Seq16IsExtStarted() = 0;
    virtual int32_t Seq16IsExtStopped() = 0;
    virtual int32_t Seq16GetSmpteTime() = 0;
    virtual int32_t Seq16IsOutputDone() = 0;
    // When the output last became done (GetPreciseCount's clock, at the end of the cycle that
    // sent its last event); 0 while it has not since the start.
    virtual int64_t Seq16GetOutputDoneTime() = 0;
    virtual void Seq16EnableOutput(int32_t on) = 0;

    virtual void Seq16SetTrackState(int32_t track, int32_t silenced, int32_t keyOffset,
                                    int32_t velocityOffset) = 0;
    virtual void Seq16LiveNote(int32_t track, int32_t hold, int32_t channel, int32_t param) = 0;
    virtual void Seq16LiveKeyAft(int32_t track, int32_t hold, int32_t channel, int32_t param) = 0;
    virtual void Seq16LiveController(int32_t track, int32_t hold, int32_t channel, int32_t param) = 0;
    virtual void Seq16LiveRpn(int32_t track, int32_t hold, int32_t channel, int32_t param) = 0;
    virtual void Seq16LiveNrpn(int32_t track, int32_t hold, int32_t channel, int32_t param) = 0;
    virtual void Seq16LiveWheel(int32_t track, int32_t hold, int32_t channel, int32_t param) = 0;
    virtual void Seq16LiveChanAft(int32_t track, int32_t hold, int32_t channel, int32_t param) = 0;

    virtual void Seq16SetTempo(int32_t tempo) = 0;            // hundredths of BPM
    virtual void Seq16SetTempoRatio(int32_t ratio) = 0;       // 64ths, 64 = 1:1
    virtual void Seq16SetTimebase(int32_t ppq) = 0;
    virtual void Seq16SetSeekTime(int64_t tempoMapTime) = 0;  // microseconds times PPQ
    virtual void Seq16SetMeterBeats(int32_t beats) = 0;
    virtual void Seq16SetMeterBeatLength(int32_t midiClocks) = 0;

    virtual void Seq16MetronomeOn(int32_t clocksIntoMeasure, const SeqMetronome* metronome) = 0;
    virtual void Seq16MetronomeOff() = 0;
    virtual void Seq16CountIn(int32_t ticks) = 0;
    virtual int32_t Seq16GetCountIn() = 0;

    virtual uint32_t Seq16GetClockCount() = 0;
    virtual uint32_t Seq16GetClockPeriod() = 0;
    virtual uint32_t Seq16GetClockRate() = 0;  // counts per microsecond

    virtual void Seq16SetAudioActive(int32_t on) = 0;
    virtual uint32_t Seq16GetTimeMasterParam() = 0;
    virtual uint32_t Seq16GetTimeAdviseParam() = 0;
    virtual void Seq16SetSampleRate(int32_t rate) = 0;
    // The audio engine, called in every cycle; the core registers the audio ports it asks for
    // (a stereo output is a pair of ports, an input one port) and tells it what it got. Null
    // takes the ports away again.
    virtual void Seq16SetAudCoreAdvise(ISeqAudioClient* advise) = 0;
    // The frames an input's sources lie behind us, as the device layer reports them now (the
    // latest of them when several are connected).
    virtual int32_t GetAudioCaptureLatency(int /*input*/) { return 0; }
    virtual void Seq16AudioClockReset() = 0;
    virtual void Seq16AudioClockAdvance(int64_t counts) = 0;
    virtual void Seq16AudioClockSetStart(int64_t counts) = 0;
    virtual void Seq16AudioClockRewind(int64_t counts) = 0;
    virtual void Seq16AudioClockSetTime(int64_t counts) = 0;
    virtual void Seq16AudioClockRun() = 0;

    virtual void Seq16SetSyncOut(int32_t sendClock, int32_t startNeverContinue, uint32_t device) = 0;
    // MIDI time code out while playing on the core's own clock: fps 24, 25 or 30 (0 none), 30 with
    // dropFrame for 29.97 drop-frame; offsetFrames is the SMPTE time of the song's start.
    virtual void Seq16SetMtcOut(int32_t fps, int32_t dropFrame, int32_t offsetFrames, uint32_t device) = 0;
    virtual void Seq16SetRecordFilter(uint32_t kindMask, uint32_t channelMask) = 0;
    virtual void Seq16SetEcho(int32_t mode, uint32_t device, int32_t channel, int32_t keyOffset,
                              int32_t velocityOffset, uint32_t localOnDevice, uint32_t channelMask) = 0;
    virtual void Seq16SetLoop(int32_t on, int32_t from, int32_t thru) = 0;

    virtual int32_t Seq16GetLastNote(int32_t* key) = 0;

    virtual ESeqResult Seq16SysxInQueueAlloc(int32_t buffers) = 0;
    // The number of buffers given to the port.
    virtual int32_t Seq16SysxInQueueAddBuffers(int32_t buffers, uint32_t handle, int32_t size) = 0;
    virtual ESeqResult Seq16SysxInQueueRemove(uint32_t handle) = 0;
    // Copies one filled buffer out; its length, or 0 when none is waiting.
    virtual int32_t Seq16SysxInQueueGetBuffer(uint8_t* bytes, int32_t capacity) = 0;
    virtual ESeqResult Seq16SysxInQueueFree() = 0;
    virtual ESeqResult Seq16SysxOutQueueAlloc(int32_t ports, int32_t buffers) = 0;
    // The number of buffers given to the port.
    virtual int32_t Seq16SysxOutQueueAddBuffers(int32_t buffers, uint32_t handle, int32_t size) = 0;
    virtual ESeqResult Seq16SysxOutQueueFree() = 0;

    virtual ESeqResult Seq16MfxOutput(int32_t count, const SeqBlockEntry* entries) = 0;
};
