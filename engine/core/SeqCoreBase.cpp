// The sequencer core shared by every backend (see SeqCoreBase.h).
#include "engine/core/SeqCoreBase.h"

#include "platform/sys/DropFrame.h"
#include "platform/sys/SysClock.h"
#include "platform/sys/SysEvent.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>

namespace {

// Handle values start at 1 because 0 is what Seq16GetPlayControl and Seq16GetMidiInQueue answer
// while the core is closed. The two block handles reach the program through the play control,
// which the constructor fills in.
constexpr uint32_t HANDLE_CONTROL = 1, HANDLE_BLOCK_A = 2, HANDLE_BLOCK_B = 3, HANDLE_INQUEUE = 4;
// The write and read counters of this ring run on without being wrapped; only the index is taken
// modulo this size. The fill level is then simply write minus read, and the size must stay a power
// of two for the index to remain continuous if a counter overflows.
constexpr size_t LONG_FIFO_SIZE = 65536;
// Bytes for one cycle's messages longer than three bytes. Process empties the pool at the start of
// each cycle, and an event refers to its bytes by their position in it.
constexpr size_t CYCLE_BYTE_POOL = 65536;

// The fields shared with the program are plain int16_t, so atomic_ref supplies the ordering. This
// acquire pairs with a release store: whoever sees a block's ready flag set also sees the entries
// written before it. The const_cast is needed because atomic_ref is made here over a non-const
// type.
int16_t LoadI16(const int16_t& v) { return std::atomic_ref<int16_t>(const_cast<int16_t&>(v)).load(std::memory_order_acquire); }
void StoreI16(int16_t& v, int16_t x) { std::atomic_ref<int16_t>(v).store(x, std::memory_order_release); }

// C++ division truncates toward zero, so a negative inexact quotient is moved down by one: -7 / 2
// gives -3 with a remainder, and the result becomes -4. Positions before an anchor then round the
// same way as those after it. The operands are 128 bits wide because frame * 1000000 * timebase
// can outgrow 64 bits. The divisor must not be zero.
int64_t FloorDiv(__int128 a, __int128 b)
{
    __int128 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return static_cast<int64_t>(q);
}
// Rounds to nearest with halves going up, also below zero: 7 / 2 gives 4 and -7 / 2 gives -3. It
// relies on a positive divisor.
int64_t RoundDiv(__int128 a, __int128 b) { return FloorDiv(a + b / 2, b); }

// Key offsets keep the pitch class when the key leaves 0..127; velocities stay 1..127 unless 0.
uint8_t OffsetKey(int key, int offset)
{
    if (offset == 0)
        return static_cast<uint8_t>(key);
    // 132 and 12 are both multiples of an octave, so folding keeps the note name. Key 2 with
    // offset -5 gives -3, then 129 % 12 = 9 in the lowest octave. A key of 130 gives 122 % 12 +
    // 116 = 118, in the top twelve keys 116..127. The low fold needs k to be at least -132 to stay
    // non-negative.
    int k = key + offset;
    if (k < 0)
        k = (k + 132) % 12;
    else if (k >= 128)
        k = (k - 8) % 12 + 116;
    return static_cast<uint8_t>(k);
}
uint8_t OffsetVelocity(int velocity, int offset)
{
    // A note-on with velocity 0 is a release in MIDI, so it must stay 0 whatever the offset. For
    // the same reason the clamp below stops at 1: a large negative offset must not turn a soft
    // note into a release.
    if (velocity == 0 || offset == 0)
        return static_cast<uint8_t>(velocity);
    return static_cast<uint8_t>(std::clamp(velocity + offset, 1, 127));
}

// Bits of the record filter's event-kind mask (a set bit records the kind): note off 1, note on 2,
// key aftertouch 4, controller 8, patch 0x10, channel aftertouch 0x20, pitch wheel 0x40.
uint32_t KindBit(uint8_t status)
{
    switch (status & 0xF0) {
    case 0x80: return 0x01;
    case 0x90: return 0x02;
    case 0xA0: return 0x04;
    case 0xB0: return 0x08;
    case 0xC0: return 0x10;
    case 0xD0: return 0x20;
    case 0xE0: return 0x40;
    // System messages get no bit, so no record mask lets them through.
    default: return 0;
    }
}

// Gives the length including the status byte, which lets EmitShort cut a packed 32-bit message to
// what belongs on the wire. System-exclusive data has no fixed length: 0xF0 counts as 1 here, so
// such messages must go through Emit with their own size.
size_t MessageSize(uint8_t status)
{
    switch (status & 0xF0) {
    case 0xC0: case 0xD0: return 2;
    case 0xF0:
        switch (status) {
        case 0xF1: case 0xF3: return 2;
        case 0xF2: return 3;
        default: return 1;
        }
    default: return 3;
    }
}

}  // namespace

// The tempo is in hundredths of a beat per minute: 12000 is 120 BPM and gives 500000 microseconds.
// Adding half the tempo first rounds to nearest. The lowest tempo, 2, gives 3000000000, which no
// longer fits a signed 32-bit integer, hence the 64-bit result.
int64_t CSeqCoreBase::UsPerQuarter(int32_t tempo)
{
    if (tempo < 2)
        tempo = 2;
    return static_cast<int64_t>((6000000000ull + static_cast<uint64_t>(tempo / 2)) / static_cast<uint64_t>(tempo));
}

// The event list, byte pool, release heap and live list get their full size here. The cycle fills
// them by count and never grows them, so it needs no allocation for them; when one is full, the
// code that fills it drops, defers or ends the event instead.
CSeqCoreBase::CSeqCoreBase()
    : m_control(std::make_unique<SeqPlayControl>()),
      m_blockA(std::make_unique<SeqOutputBlock>()),
      m_blockB(std::make_unique<SeqOutputBlock>()),
      m_inQueue(std::make_unique<SeqMidiInQueue>()),
      m_longFifo(LONG_FIFO_SIZE),
      m_events(MaxCycleEvents),
      m_eventBytes(CYCLE_BYTE_POOL),
      m_noteOffs(MaxPendingNoteOffs),
      m_livePending(4096)
{
    // Zeroed shared memory is a meaningful state: selector 0 means no block is chosen, a ready
    // flag of 0 means the block is not filled, and equal queue indexes mean no input is waiting.
    std::memset(m_control.get(), 0, sizeof(SeqPlayControl));
    std::memset(m_blockA.get(), 0, sizeof(SeqOutputBlock));
    std::memset(m_blockB.get(), 0, sizeof(SeqOutputBlock));
    std::memset(m_inQueue.get(), 0, sizeof(SeqMidiInQueue));
    m_control->blockA = HANDLE_BLOCK_A;
    m_control->blockB = HANDLE_BLOCK_B;
    for (auto& r : m_sysxFree)
        r = std::make_unique<CSeqRing<int16_t, 1024>>();
    // -1 stands for no buffer, since 0 is a valid buffer number.
    m_sysxCurrent.fill(-1);
}

CSeqCoreBase::~CSeqCoreBase() = default;

// ---- devices -------------------------------------------------------------------------------

int32_t CSeqCoreBase::GetMidiOutDevCount() { return static_cast<int32_t>(m_outNames.size()); }
int32_t CSeqCoreBase::GetMidiInDevCount() { return static_cast<int32_t>(m_inNames.size()); }
std::string CSeqCoreBase::GetMidiOutDevName(int32_t id)
{
    return id >= 0 && id < GetMidiOutDevCount() ? m_outNames[id] : std::string();
}
std::string CSeqCoreBase::GetMidiInDevName(int32_t id)
{
    return id >= 0 && id < GetMidiInDevCount() ? m_inNames[id] : std::string();
}

// New devices go at the end so that existing ids, which are positions in these lists and are
// remembered by open ports, keep naming the same device.
void CSeqCoreBase::AddDevices(const std::vector<std::string>& outs, const std::vector<std::string>& ins)
{
    m_outNames.insert(m_outNames.end(), outs.begin(), outs.end());
    m_inNames.insert(m_inNames.end(), ins.begin(), ins.end());
}

// Returns 1 on success and 0 when already open or when the backend fails. The callback and events
// are stored before BackendOpen so that they are in place if cycles begin there. The two events
// are kept as pointers and signalled from the process cycle, so they must outlive the open core.
int32_t CSeqCoreBase::Seq16Open(SeqCallbackProc callback, void* context, CSysEvent* playData, CSysEvent* input)
{
    if (m_open)
        return 0;
    m_callback = callback;
    m_callbackContext = context;
    m_playDataEvent = playData;
    m_inputEvent = input;
    m_outNames.clear();
    m_inNames.clear();
    if (!BackendOpen(m_outNames, m_inNames))
        return 0;
    m_sampleRate = BackendSampleRate();
    m_open = true;
    return 1;
}

void CSeqCoreBase::Seq16Close()
{
    if (!m_open)
        return;
    {
        CMutexLock lock(m_portLock);
        for (int s = 0; s < MaxPorts; ++s) {
            m_outActive[s].store(false);
            m_inActive[s].store(false);
            m_inStarted[s].store(false);
        }
    }
    // A cycle that saw a port active before its flag was cleared may still be using it. Waiting
    // here lets that cycle end before the backend takes the ports away. The device numbers stay
    // set until then, which keeps the slots from being given out again.
    WaitForCycle();
    // The audio client gets its own detach and wait, so no cycle can still be rendering into the
    // audio buffers when the backend closes them.
    if (m_audClient.exchange(nullptr)) {
        WaitForCycle();
        BackendCloseAudio();
    }
    BackendClose();
    {
        CMutexLock lock(m_portLock);
        for (int s = 0; s < MaxPorts; ++s) {
            m_outDevice[s] = 0;
            m_inDevice[s] = 0;
        }
    }
    m_open = false;
}

uint32_t CSeqCoreBase::Seq16GetPlayControl() { return m_open ? HANDLE_CONTROL : 0; }
uint32_t CSeqCoreBase::Seq16GetMidiInQueue() { return m_open ? HANDLE_INQUEUE : 0; }

// The program gets a direct pointer to the core's own memory, not a copy, and the core remains its
// owner. A request for less than the whole structure is accepted and one for more is refused with
// null.
void* CSeqCoreBase::Seq16MapBlock(uint32_t handle, uint32_t size, int32_t)
{
    switch (handle) {
    case HANDLE_CONTROL: return size <= sizeof(SeqPlayControl) ? m_control.get() : nullptr;
    case HANDLE_BLOCK_A: return size <= sizeof(SeqOutputBlock) ? m_blockA.get() : nullptr;
    case HANDLE_BLOCK_B: return size <= sizeof(SeqOutputBlock) ? m_blockB.get() : nullptr;
    case HANDLE_INQUEUE: return size <= sizeof(SeqMidiInQueue) ? m_inQueue.get() : nullptr;
    default: return nullptr;
    }
}

// An output handle is its slot plus one, so handle 3 is slot 2 and 0 can mean "no device". The -1
// for anything out of range is stored as it is by several Apply methods, and Emit ignores it.
int CSeqCoreBase::SlotOfOut(uint32_t handle) const
{
    if (handle < 1 || handle > static_cast<uint32_t>(MaxPorts))
        return -1;
    return static_cast<int>(handle - 1);
}
int CSeqCoreBase::SlotOfIn(uint32_t handle) const
{
    // InHandleBase itself names no port: the first input slot has the handle InHandleBase + 1.
    if (handle <= InHandleBase || handle > InHandleBase + MaxPorts)
        return -1;
    return static_cast<int>(handle - InHandleBase - 1);
}

ESeqResult CSeqCoreBase::Seq16MidiOutOpen(uint32_t* handle, int32_t deviceId)
{
    if (!handle || !m_open || deviceId < 0 || deviceId >= GetMidiOutDevCount())
        return seqBadDevice;
    CMutexLock lock(m_portLock);
    for (int s = 0; s < MaxPorts; ++s) {
        // A slot is free only when it is neither active nor tied to a device. During a close the
        // active flag drops first while the device number still reserves the slot.
        if (m_outActive[s].load() || m_outDevice[s] != 0)
            continue;
        if (!BackendOpenOut(s, deviceId))
            return seqFailed;
        // Stored plus one so that 0 can mark a free slot: device 0 is kept as 1.
        m_outDevice[s] = deviceId + 1;
        // Set last, with release: a cycle that sees the port active also sees the result of
        // BackendOpenOut.
        m_outActive[s].store(true, std::memory_order_release);
        *handle = static_cast<uint32_t>(s + 1);
        return seqOk;
    }
    return seqNoFreePort;
}

ESeqResult CSeqCoreBase::Seq16MidiOutClose(uint32_t handle)
{
    int s = SlotOfOut(handle);
    CMutexLock lock(m_portLock);
    if (s < 0 || m_outDevice[s] == 0)
        return seqBadHandle;
    // What was sent just before closing (local control on, for one) still goes out.
    for (int i = 0; i < 50 && !m_immediates.Empty(); ++i)
        WaitForCycle();
    // Order matters here. The flag stops new cycles from using the slot, the wait lets a running
    // one finish, and only then may the backend close the port. The drain above covers the queue
    // shared by the ports and gives up after 50 waits, so a start held back by an unconnected
    // output cannot block the close for good.
    m_outActive[s].store(false, std::memory_order_release);
    m_sysxEcho[s].store(false);
    WaitForCycle();
    BackendCloseOut(s);
    m_outDevice[s] = 0;
    return seqOk;
}

// Puts a message in line for the next cycle. A long message is split in two: its bytes go to the
// long FIFO and an entry with their count goes to m_immediates. The cycle takes both in the same
// order, so the entry's length alone tells it where the message ends. The lock makes callers on
// several threads act as one producer.
ESeqResult CSeqCoreBase::QueueImmediate(uint32_t handle, uint32_t message, const uint8_t* bytes, uint32_t length)
{
    int s = SlotOfOut(handle);
    if (s < 0 || !m_outActive[s].load(std::memory_order_acquire))
        return seqBadHandle;
    std::lock_guard lock(m_producerLock);
    if (length > 0) {
        // Write minus read is the number of bytes waiting. With write 65600 and read 65000, 600
        // are in use and 64936 are free, and the next byte lands at index 64.
        size_t w = m_longWrite.load(std::memory_order_relaxed);
        if (length > LONG_FIFO_SIZE - (w - m_longRead.load(std::memory_order_acquire)))
            return seqQueueFull;
        // The entry queue is checked before any byte is committed. Bytes in the FIFO without an
        // entry would shift the start of each long message after them.
        if (m_immediates.Size() >= 4096)
            return seqQueueFull;
        for (uint32_t i = 0; i < length; ++i)
            m_longFifo[(w + i) % LONG_FIFO_SIZE] = bytes[i];
        // The bytes are published before the entry is pushed, so a cycle that finds the entry also
        // finds its bytes.
        m_longWrite.store(w + length, std::memory_order_release);
    }
    return m_immediates.Push({handle, message, length}) ? seqOk : seqQueueFull;
}

ESeqResult CSeqCoreBase::Seq16MidiOutShortMsg(uint32_t handle, uint32_t message)
{
    return QueueImmediate(handle, message, nullptr, 0);
}

ESeqResult CSeqCoreBase::Seq16MidiOutLongMsg(uint32_t handle, const uint8_t* bytes, uint32_t length)
{
    // An empty message is refused because a length of 0 in the queue marks a short message. The
    // bytes are copied before the call returns, so the caller may reuse its buffer.
    if (!bytes || length == 0)
        return seqBadParameter;
    return QueueImmediate(handle, 0, bytes, length);
}

// No device here keeps patches; callers treat the nonzero answer as "not supported".
ESeqResult CSeqCoreBase::Seq16MidiOutCachePatches(uint32_t, int32_t, uint16_t*, int32_t) { return seqNotSupported; }
ESeqResult CSeqCoreBase::Seq16MidiOutCacheDrumPatches(uint32_t, int32_t, uint16_t*, int32_t) { return seqNotSupported; }

ESeqResult CSeqCoreBase::Seq16MidiInOpen(uint32_t* handle, int32_t deviceId)
{
    if (!handle || !m_open || deviceId < 0 || deviceId >= GetMidiInDevCount())
        return seqBadDevice;
    CMutexLock lock(m_portLock);
    for (int s = 0; s < MaxPorts; ++s) {
        if (m_inActive[s].load() || m_inDevice[s] != 0)
            continue;
        if (!BackendOpenIn(s, deviceId))
            return seqFailed;
        m_inDevice[s] = deviceId + 1;
        // An opened input stays silent until Seq16MidiInStart. HandleInput still reads its events
        // in the meantime but drops them, so nothing old is waiting when it starts.
        m_inStarted[s].store(false);
        m_inActive[s].store(true, std::memory_order_release);
        *handle = InHandleBase + static_cast<uint32_t>(s + 1);
        return seqOk;
    }
    return seqNoFreePort;
}

ESeqResult CSeqCoreBase::Seq16MidiInClose(uint32_t handle)
{
    int s = SlotOfIn(handle);
    CMutexLock lock(m_portLock);
    if (s < 0 || m_inDevice[s] == 0)
        return seqBadHandle;
    // The flags go down before the wait, so that after it no cycle is reading this input and the
    // backend can close it.
    m_inStarted[s].store(false);
    m_inActive[s].store(false, std::memory_order_release);
    m_sysxInOn[s].store(false);
    WaitForCycle();
    BackendCloseIn(s);
    m_inDevice[s] = 0;
    return seqOk;
}

ESeqResult CSeqCoreBase::Seq16MidiInStart(uint32_t handle)
{
    int s = SlotOfIn(handle);
    if (s < 0 || !m_inActive[s].load())
        return seqBadHandle;
    m_inStarted[s].store(true, std::memory_order_release);
    return seqOk;
}

ESeqResult CSeqCoreBase::Seq16MidiInStop(uint32_t handle)
{
    int s = SlotOfIn(handle);
    if (s < 0 || !m_inActive[s].load())
        return seqBadHandle;
    m_inStarted[s].store(false, std::memory_order_release);
    return seqOk;
}

// Bit 1 reports input and bit 2 output. Reading and clearing happen in one exchange, so activity
// noted by a cycle in between is not lost.
uint32_t CSeqCoreBase::Seq16GetActivity(uint32_t reset)
{
    return reset ? m_activity.exchange(0) : m_activity.load();
}

// ---- commands: applied by the process cycle in the order they were given ---------------------

void CSeqCoreBase::PostCommand(const SeqCommand& c)
{
    std::lock_guard lock(m_producerLock);
    m_commands.Push(c);
}

void CSeqCoreBase::Seq16SetClockSource(EClockSource source, const SeqSmpteClock* smpte)
{
    SeqCmdClockSource c{source, smpte ? *smpte : SeqSmpteClock{}};
    m_extStarted.store(0);
    m_extStopped.store(0);
    PostCommand(c);
}
void CSeqCoreBase::Seq16SetTime(int32_t tick) { PostCommand(SeqCmdSetTime{tick}); }
void CSeqCoreBase::Seq16Start(int32_t tick)
{
    // The last run's finish is cleared at the call itself rather than when the cycle reaches the
    // command, so it does not answer for the new run.
    m_outputDone.store(0);
    m_outputDoneTime.store(0);
    // A new run waits for the master afresh: the last run's stop is not this one's.
    m_extStarted.store(0);
    m_extStopped.store(0);
    PostCommand(SeqCmdStart{tick});
}
void CSeqCoreBase::Seq16Stop()
{
    PostCommand(SeqCmdStop{});
    // A cycle already running may still read the output blocks; a play that follows at once
    // refills them, so the stop returns once that cycle is over (the next one stops first).
    WaitForCycle();
}
// Seq16GetChaseTime keeps reporting the same chase until this is called.
void CSeqCoreBase::Seq16AckChase() { m_chaseNew.store(0); }
int32_t CSeqCoreBase::Seq16GetChaseTime(int32_t* tick)
{
    // Following time code: the program's callback turns the position (with a quarter second to
    // seek in) into the next sixteenth's tick and frame, where playback will start.
    if (m_smpteNew.exchange(0) && m_callback) {
        // Works out the chase on the caller's thread, since the cycle only raises m_smpteNew. At
        // 25 frames per second and 4000 quarter frames, the position is frame 1000 and the lead is
        // 25 / 4 = 6, so the program is asked about frame 1006. The lead is at least one frame.
        int32_t fps = m_smpteFramesPerSecond.load();
        int32_t frames = m_smpteQuarterFrames.load() / 4 + std::max(fps / 4, 1);
        int32_t t = 0;
        m_callback(m_callbackContext, SEQ_CALLBACK_SMPTE_TO_TICK, &frames, &t);
        // A sixteenth seldom starts on a whole frame: start on its exact time when the program
        // can say it.
        int64_t us = 0;
        if (!m_callback(m_callbackContext, SEQ_CALLBACK_TICK_TO_SMPTE_US, &t, &us))
            us = static_cast<int64_t>(frames) * 100000000 / std::max<int64_t>(SmpteFps100Of(m_smpteFramesPerSecond.load(), m_smpteDrop.load()), 1);
        // Without an exact answer the time comes from the frame number and the rate in hundredths:
        // frame 1006 at 2500 is 40240000 microseconds. The target is posted before the chase is
        // shown, so it is already queued for the follower when the program acts on the tick.
        PostCommand(SeqCmdSmpteTarget{t, frames, us});
        m_chaseTick.store(t);
        m_chaseNew.store(1);
    }
    if (!m_chaseNew.load())
        return 0;
    if (tick)
        *tick = m_chaseTick.load();
    return 1;
}
int32_t CSeqCoreBase::Seq16IsExtStarted() { return m_extStarted.load(); }
int32_t CSeqCoreBase::Seq16IsExtStopped() { return m_extStopped.load(); }
int32_t CSeqCoreBase::Seq16GetSmpteTime() { return m_smpteQuarterFrames.load(); }
int32_t CSeqCoreBase::Seq16IsOutputDone() { return m_outputDone.load(); }
int64_t CSeqCoreBase::Seq16GetOutputDoneTime() { return m_outputDoneTime.load(); }

// The time is stored only when the flag goes from 0 to 1. The cycle calls this again and again
// while nothing is left to play, and the first moment of that stretch is the one kept.
void CSeqCoreBase::SetOutputDone(bool done)
{
    // The time is taken before the flag shows: a reader that sees the output done sees its time.
    if (done && m_outputDone.load() == 0)
        m_outputDoneTime.store(GetPreciseCount());
    m_outputDone.store(done ? 1 : 0);
}
void CSeqCoreBase::Seq16EnableOutput(int32_t on) { PostCommand(SeqCmdEnableOutput{on}); }

void CSeqCoreBase::Seq16SetTrackState(int32_t track, int32_t silenced, int32_t keyOffset, int32_t velocityOffset)
{
    PostCommand(SeqCmdTrackState{track, silenced, keyOffset, velocityOffset});
}
// Live track values are the program's to show; the core plays what the blocks hold.
void CSeqCoreBase::Seq16LiveNote(int32_t, int32_t, int32_t, int32_t) {}
void CSeqCoreBase::Seq16LiveKeyAft(int32_t, int32_t, int32_t, int32_t) {}
void CSeqCoreBase::Seq16LiveController(int32_t track, int32_t hold, int32_t, int32_t param)
{
    // Any channel: the track's events may play on channels of their own.
    PostCommand(SeqCmdLiveController{track, hold, param});
}
void CSeqCoreBase::Seq16LiveRpn(int32_t, int32_t, int32_t, int32_t) {}
void CSeqCoreBase::Seq16LiveNrpn(int32_t, int32_t, int32_t, int32_t) {}
void CSeqCoreBase::Seq16LiveWheel(int32_t, int32_t, int32_t, int32_t) {}
void CSeqCoreBase::Seq16LiveChanAft(int32_t, int32_t, int32_t, int32_t) {}

void CSeqCoreBase::Seq16SetTempo(int32_t tempo) { PostCommand(SeqCmdTempo{tempo}); }
void CSeqCoreBase::Seq16SetTempoRatio(int32_t ratio) { PostCommand(SeqCmdTempoRatio{ratio}); }
void CSeqCoreBase::Seq16SetTimebase(int32_t ppq) { PostCommand(SeqCmdTimebase{ppq}); }
// The time is microseconds multiplied by the timebase, so that a tick's time stays exact: one
// second at 480 ticks per quarter is 480000000. StartPlay divides the timebase out again.
void CSeqCoreBase::Seq16SetSeekTime(int64_t tempoMapTime) { PostCommand(SeqCmdSeekTime{tempoMapTime}); }
void CSeqCoreBase::Seq16SetMeterBeats(int32_t beats) { PostCommand(SeqCmdMeterBeats{beats}); }
void CSeqCoreBase::Seq16SetMeterBeatLength(int32_t midiClocks) { PostCommand(SeqCmdMeterBeatLength{midiClocks}); }

void CSeqCoreBase::Seq16MetronomeOn(int32_t clocksIntoMeasure, const SeqMetronome* m)
{
    if (!m)
        return;
    // The settings are copied into the command, so the caller's structure need not live on.
    PostCommand(SeqCmdMetronomeOn{clocksIntoMeasure, *m});
}
void CSeqCoreBase::Seq16MetronomeOff() { PostCommand(SeqCmdMetronomeOff{}); }
void CSeqCoreBase::Seq16CountIn(int32_t ticks)
{
    // Shown at once, so a program that polls right after this call does not read 0 and take the
    // count-in for finished before the cycle has begun it.
    m_countInLeft.store(std::max(ticks, 0));
    PostCommand(SeqCmdCountIn{ticks});
}
int32_t CSeqCoreBase::Seq16GetCountIn() { return m_countInLeft.load(); }

// The clock counts microseconds of the device layer's frame clock.
uint32_t CSeqCoreBase::Seq16GetClockCount()
{
    // The result is cut to 32 bits and wraps after 4294967296 microseconds, a little under 72
    // minutes, so callers should compare differences. The 128-bit product keeps a large frame
    // number from overflowing.
    int64_t frame = m_open ? BackendFrameNow() : 0;
    return static_cast<uint32_t>(static_cast<__int128>(frame) * 1000000 / std::max<uint32_t>(m_sampleRate, 1));
}
uint32_t CSeqCoreBase::Seq16GetClockPeriod() { return 1; }
uint32_t CSeqCoreBase::Seq16GetClockRate() { return 1; }

void CSeqCoreBase::Seq16SetAudioActive(int32_t on) { m_audioActive.store(on); }
uint32_t CSeqCoreBase::Seq16GetTimeMasterParam() { return 0; }
uint32_t CSeqCoreBase::Seq16GetTimeAdviseParam() { return 0; }
void CSeqCoreBase::Seq16SetSampleRate(int32_t) {}
void CSeqCoreBase::Seq16SetAudCoreAdvise(ISeqAudioClient* advise)
{
    CMutexLock lock(m_portLock);
    // The old client is taken away first and a running cycle allowed to end, so OnAudioCycle is
    // not running for it when the audio ports close. It is then told that it has no ports left. A
    // null argument stops here and simply detaches.
    if (ISeqAudioClient* old = m_audClient.exchange(nullptr)) {
        WaitForCycle();
        BackendCloseAudio();
        old->OnAudioPorts(SeqAudioPorts{0, 0, static_cast<int32_t>(m_sampleRate), 0, 0});
    }
    if (!advise)
        return;
    SeqAudioPorts got;
    BackendOpenAudio(advise->GetWantedOutputs(), advise->GetWantedInputs(), got);
    // The new client learns its ports and rate before it is published, so its first OnAudioCycle
    // comes after OnAudioPorts. The pointer is used from the cycle until it is replaced or the
    // core closes, so the client must live that long.
    got.sampleRate = static_cast<int32_t>(BackendSampleRate());
    advise->OnAudioPorts(got);
    m_audClient.store(advise);
}
void CSeqCoreBase::Seq16AudioClockReset() { m_audioClock.store(0); }
// The given count replaces the clock's value here and in the calls below; nothing is added to or
// taken from the old one.
void CSeqCoreBase::Seq16AudioClockAdvance(int64_t counts) { m_audioClock.store(counts); }
void CSeqCoreBase::Seq16AudioClockSetStart(int64_t counts) { m_audioClock.store(counts); }
void CSeqCoreBase::Seq16AudioClockRewind(int64_t counts) { m_audioClock.store(counts); }
void CSeqCoreBase::Seq16AudioClockSetTime(int64_t counts) { m_audioClock.store(counts); }
void CSeqCoreBase::Seq16AudioClockRun() {}

void CSeqCoreBase::Seq16SetMtcOut(int32_t fps, int32_t dropFrame, int32_t offsetFrames, uint32_t device)
{
    PostCommand(SeqCmdMtcOut{fps, dropFrame, offsetFrames, device});
}
void CSeqCoreBase::Apply(const SeqCmdMtcOut& c, int64_t)
{
    // A rate other than 24, 25 or 30 turns time code output off through an fps of 0, and
    // drop-frame counts only together with 30. Sending stops until StartPlay works out a new
    // starting point, because the old one was counted in the former rate.
    bool known = c.fps == 24 || c.fps == 25 || c.fps == 30;
    m_mtcOutFps = known ? c.fps : 0;
    m_mtcOutDrop = known && c.fps == 30 && c.dropFrame ? 1 : 0;
    m_mtcOutOffset = std::max(c.offsetFrames, 0);
    m_mtcOutSlot = SlotOfOut(c.device);
    m_mtcOutRunning = false;
}

// Quarter frames on their exact audio frames: SMPTE time runs with real time from the start.
void CSeqCoreBase::RunMtcOut(int64_t cycleFrame, uint32_t nframes)
{
    if (!m_mtcOutRunning)
        return;
    // Quarter frames per hundred seconds, which keeps 29.97 a whole number: 25 frames per second
    // gives 2500 * 4 = 10000. Quarter frame n then lies at n * 100000000 / q4 microseconds, so n =
    // 100 is at one second.
    const __int128 q4 = SmpteFps100Of(m_mtcOutFps, m_mtcOutDrop) * 4;
    const int64_t end = cycleFrame + nframes;
    // Bounds the work of one cycle. Quarter frames left over go out in the next cycle at its first
    // frame, since a negative offset is raised to 0 below.
    for (int guard = 0; guard < 64; ++guard) {
        __int128 num = (static_cast<__int128>(m_mtcOutNext) * 100000000 - static_cast<__int128>(m_mtcOutStartUs) * q4)
                       * m_sampleRate;
        __int128 den = q4 * 1000000;
        // Rounded up, so a quarter frame is not sent before its time. At 25 frames per second and
        // 48000 Hz, quarter frame 1 falls 480 audio frames after quarter frame 0.
        int64_t frame = m_mtcOutStartFrame + static_cast<int64_t>((num + den - 1) / den);
        if (frame >= end)
            break;
        // Each set of eight pieces names the (even) frame it began on, as labels at the nominal rate.
        int64_t setFrame = m_mtcOutNext / 8 * 2;
        // Drop-frame numbering skips label numbers but no real frames, so the running count must
        // become labels before it is split. In that numbering frame 1800 carries label 1802, which
        // reads as one minute, zero seconds, frame 2.
        int64_t labels = setFrame;
        if (m_mtcOutDrop)
            labels = DropFramesToLabels(setFrame);
        int f = static_cast<int>(labels % m_mtcOutFps), s = static_cast<int>(labels / m_mtcOutFps % 60);
        int m = static_cast<int>(labels / m_mtcOutFps / 60 % 60), h = static_cast<int>(labels / m_mtcOutFps / 3600 % 24);
        // The two-bit rate code that MIDI time code carries beside the high hour bit: 24, 25,
        // 29.97 drop and 30 frames per second.
        int rate = m_mtcOutFps == 24 ? 0 : m_mtcOutFps == 25 ? 1 : m_mtcOutDrop ? 2 : 3;
        int piece = static_cast<int>(m_mtcOutNext % 8);
        // Each field is sent as a low and a high nibble, lowest field first. For hour 17 at 25
        // frames per second the last two pieces are 1 and (17 >> 4) | (1 << 1) = 3. The piece
        // number goes above the nibble in the data byte.
        int values[8] = {f & 15, f >> 4, s & 15, s >> 4, m & 15, m >> 4, h & 15, (h >> 4) | (rate << 1)};
        EmitShort(m_mtcOutSlot, std::max<int64_t>(frame - cycleFrame, 0),
                  0xF1u | static_cast<uint32_t>(piece << 4 | values[piece]) << 8);
        ++m_mtcOutNext;
    }
}

void CSeqCoreBase::Seq16SetSyncOut(int32_t sendClock, int32_t startNeverContinue, uint32_t device)
{
    PostCommand(SeqCmdSyncOut{sendClock, startNeverContinue, device});
}
void CSeqCoreBase::Seq16SetRecordFilter(uint32_t kindMask, uint32_t channelMask)
{
    PostCommand(SeqCmdRecordFilter{kindMask, channelMask});
}
void CSeqCoreBase::Seq16SetEcho(int32_t mode, uint32_t device, int32_t channel, int32_t keyOffset,
                                int32_t velocityOffset, uint32_t localOnDevice, uint32_t channelMask)
{
    PostCommand(SeqCmdEcho{mode, device, channel, keyOffset, velocityOffset, localOnDevice, channelMask});
}
void CSeqCoreBase::Seq16SetLoop(int32_t on, int32_t from, int32_t thru) { PostCommand(SeqCmdLoop{on, from, thru}); }

int32_t CSeqCoreBase::Seq16GetLastNote(int32_t* key)
{
    // A null key is a way to forget the last note without reading it. Otherwise each new note is
    // reported once, as the flag is taken by the exchange.
    if (!key) {
        m_lastNoteNew.store(0);
        return 0;
    }
    if (!m_lastNoteNew.exchange(0))
        return 0;
    *key = m_lastNote.load();
    return 1;
}

// ---- system-exclusive input buffers ----------------------------------------------------------

ESeqResult CSeqCoreBase::Seq16SysxInQueueAlloc(int32_t buffers)
{
    // Buffer numbers travel as int16_t, hence the upper limit. An existing pool must be released
    // with Seq16SysxInQueueFree first, since the cycle may be writing into it.
    if (buffers < 1 || buffers > 32767 || !m_sysxPool.empty())
        return seqFailed;
    m_sysxPool.assign(static_cast<size_t>(buffers) * 255, 0);
    m_sysxBufferCount = buffers;
    m_sysxBufferSize = 255;
    m_sysxNextUnassigned = 0;
    return seqOk;
}

// The number of buffers given to the port.
int32_t CSeqCoreBase::Seq16SysxInQueueAddBuffers(int32_t buffers, uint32_t handle, int32_t size)
{
    int s = SlotOfIn(handle);
    if (s < 0 || m_sysxPool.empty() || size < 1)
        return 0;
    // One size serves the ports together, and the last call sets it. It is capped at 255 because
    // buffers lie 255 bytes apart in the pool whatever size is used.
    m_sysxBufferSize = std::min(size, 255);
    int added = 0;
    // Buffers are handed out in number order across ports, each once. The loop ends early when the
    // pool is used up or the port's ring is full, so the answer can be less than was asked for.
    while (added < buffers && m_sysxNextUnassigned < m_sysxBufferCount
           && m_sysxFree[s]->Push(static_cast<int16_t>(m_sysxNextUnassigned))) {
        ++m_sysxNextUnassigned;
        ++added;
    }
    // Switched on only after the buffers are in the ring, so a cycle that sees the port on finds
    // something to fill.
    if (added > 0)
        m_sysxInOn[s].store(true, std::memory_order_release);
    return added;
}

ESeqResult CSeqCoreBase::Seq16SysxInQueueRemove(uint32_t handle)
{
    int s = SlotOfIn(handle);
    if (s < 0)
        return seqBadHandle;
    m_sysxInOn[s].store(false, std::memory_order_release);
    // The cycle also pops from this ring, so it may be emptied only after a cycle that still saw
    // the port on has ended.
    WaitForCycle();
    int16_t b;
    while (m_sysxFree[s]->Pop(b)) {}
    m_sysxCurrent[s] = -1;
    return seqOk;
}

int32_t CSeqCoreBase::Seq16SysxInQueueGetBuffer(uint8_t* bytes, int32_t capacity)
{
    SysxFilled f;
    if (m_sysxPool.empty() || !m_sysxFilled.Pop(f))
        return 0;
    // A message part longer than the caller's room is cut, and the rest is gone because the buffer
    // is given back. A null pointer also consumes the part and returns the length.
    int32_t n = std::min<int32_t>(f.length, capacity);
    if (bytes && n > 0)
        std::memcpy(bytes, &m_sysxPool[static_cast<size_t>(f.buffer) * 255], static_cast<size_t>(n));
    // The buffer goes back to the first port still receiving, so none is lost while ports change.
    for (int s = 0; s < MaxPorts; ++s) {
        if (m_sysxInOn[s].load() && m_sysxFree[s]->Push(f.buffer))
            break;
    }
    return n;
}

ESeqResult CSeqCoreBase::Seq16SysxInQueueFree()
{
    for (int s = 0; s < MaxPorts; ++s)
        m_sysxInOn[s].store(false);
    // The buffers live in the pool's vector, which is cleared below. No cycle may still be copying
    // into it, so the ports go off first and a running cycle is waited for.
    WaitForCycle();
    for (int s = 0; s < MaxPorts; ++s) {
        int16_t b;
        while (m_sysxFree[s]->Pop(b)) {}
        m_sysxCurrent[s] = -1;
    }
    SysxFilled f;
    while (m_sysxFilled.Pop(f)) {}
    m_sysxPool.clear();
    m_sysxBufferCount = 0;
    return seqOk;
}

// Output buffers mark the ports that echo system-exclusive input.
ESeqResult CSeqCoreBase::Seq16SysxOutQueueAlloc(int32_t ports, int32_t buffers)
{
    return ports >= 0 && buffers > 0 ? seqOk : seqFailed;
}
int32_t CSeqCoreBase::Seq16SysxOutQueueAddBuffers(int32_t buffers, uint32_t handle, int32_t)
{
    int s = SlotOfOut(handle);
    if (s < 0 || buffers < 1 || !m_outActive[s].load())
        return 0;
    // No buffers are kept: the echo is copied into the cycle's own event pool. The count is
    // returned as if it had been taken.
    m_sysxEcho[s].store(true);
    return buffers;
}
ESeqResult CSeqCoreBase::Seq16SysxOutQueueFree()
{
    for (auto& e : m_sysxEcho)
        e.store(false);
    return seqOk;
}

ESeqResult CSeqCoreBase::Seq16MfxOutput(int32_t count, const SeqBlockEntry* entries)
{
    if (count < 0 || (count > 0 && !entries))
        return seqBadParameter;
    std::lock_guard lock(m_producerLock);
    // Read once for the whole call, so entries keep their spacing even if the clock moves on
    // during the loop.
    int64_t base = BackendFrameNow();
    for (int32_t i = 0; i < count && i < 4096; ++i) {
        // Here an entry's tick is a delay in milliseconds, at least 1: a tick of 10 at 48000 Hz is
        // 480 frames from now. If the ring fills up, the entries already pushed stay queued and
        // still play.
        int64_t frame = base + static_cast<int64_t>(std::max(entries[i].tick, 1)) * m_sampleRate / 1000;
        if (!m_liveRing.Push({frame, entries[i]}))
            return seqQueueFull;
    }
    return seqOk;
}

// ---- the timeline ------------------------------------------------------------------------------

int64_t CSeqCoreBase::UsEff() const
{
    // A ratio of 64 is normal speed: 128 turns 500000 microseconds into 250000 and doubles the
    // pace. The result is at least 1 because TickAtFrame divides by it.
    int64_t u = UsPerQuarter(m_tempo);
    // An outside master sets the pace: the tempo ratio is the internal clock's alone.
    return (m_ratio == 64 || m_clockSource != clockInternal) ? u : std::max<int64_t>(1, u * 64 / std::max(m_ratio, 1));
}

// Positions are kept as frames * 1000000 * timebase, which makes one tick a whole number. At 120
// BPM, 48000 Hz and 480 ticks per quarter, a tick is 500000 * 48000 units and a frame is
// 480000000, so a tick lasts 50 frames. Nothing is rounded here, so repeated tempo changes add up
// no error.
__int128 CSeqCoreBase::ScaledOfTick(int64_t tick) const
{
    return m_anchorScaled + static_cast<__int128>(tick - m_anchorTick) * UsEff() * m_sampleRate;
}

int64_t CSeqCoreBase::FrameOfTick(int64_t tick) const
{
    return RoundDiv(ScaledOfTick(tick), static_cast<__int128>(1000000) * m_timebase);
}

// The inverse of FrameOfTick, also rounded to nearest: with 50 frames to a tick, frame 26 after
// the anchor is already tick 1.
int64_t CSeqCoreBase::TickAtFrame(int64_t frame) const
{
    __int128 d = static_cast<__int128>(frame) * 1000000 * m_timebase - m_anchorScaled;
    return m_anchorTick + RoundDiv(d, static_cast<__int128>(UsEff()) * m_sampleRate);
}

// Moves the anchor along the current tempo line without bending it. It must run before the tempo
// or ratio changes, because ScaledOfTick still has to use the old pace for the stretch already
// played.
void CSeqCoreBase::Reanchor(int64_t tick)
{
    m_anchorScaled = ScaledOfTick(tick);
    m_anchorTick = tick;
}

// 1 is block A, 2 is block B and 0 is none. The next block is simply the other one, and with none
// playing there is no next either.
SeqOutputBlock* CSeqCoreBase::PlayingBlock()
{
    return m_playingBlock == 1 ? m_blockA.get() : m_playingBlock == 2 ? m_blockB.get() : nullptr;
}
SeqOutputBlock* CSeqCoreBase::NextBlock()
{
    return m_playingBlock == 1 ? m_blockB.get() : m_playingBlock == 2 ? m_blockA.get() : nullptr;
}

// ---- the process cycle -----------------------------------------------------------------------

void CSeqCoreBase::ApplyCommand(const SeqCommand& c, int64_t frame)
{
    std::visit([this, frame](const auto& command) { Apply(command, frame); }, c);
}

void CSeqCoreBase::Apply(const SeqCmdSetTime& c, int64_t)
{
    // While playing, the position comes from the clock and RunPlay writes it, so a set time counts
    // only when stopped.
    if (!m_playing) {
        m_nowTick = c.tick;
        std::atomic_ref<int32_t>(m_control->playTick).store(c.tick, std::memory_order_release);
    }
}
// The cycle starts playback once every output is connected (see Process).
void CSeqCoreBase::Apply(const SeqCmdStart& c, int64_t)
{
    m_startPending = true;
    m_startTick = c.tick;
}
void CSeqCoreBase::Apply(const SeqCmdStop&, int64_t frame)
{
    // Also cancels a start that was still waiting for its outputs.
    m_startPending = false;
    StopPlay(frame);
}
void CSeqCoreBase::Apply(const SeqCmdEnableOutput& c, int64_t) { m_outputEnabled = c.on != 0; }
void CSeqCoreBase::Apply(const SeqCmdTrackState& c, int64_t)
{
    if (c.track < 0 || c.track >= MaxTracks)
        return;
    TrackState& ts = m_tracks[c.track];
    ts.silenced = c.silenced;
    ts.keyOffset = c.keyOffset;
    ts.velocityOffset = c.velocityOffset;
}
void CSeqCoreBase::Apply(const SeqCmdLiveController& c, int64_t)
{
    if (c.track < 0 || c.track >= MaxTracks || c.controller < 0 || c.controller > 127)
        return;
    // One bit for each of the 128 controllers, in two words: controller 74 is bit 10 of word 1.
    // While its bit is set, PlayEntry leaves out that controller from the track's blocks, so the
    // live value stands.
    uint64_t bit = uint64_t{1} << (c.controller & 63);
    uint64_t& word = m_tracks[c.track].heldControllers[c.controller >> 6];
    word = c.hold ? (word | bit) : (word & ~bit);
}
void CSeqCoreBase::Apply(const SeqCmdTempo& c, int64_t frame)
{
    // The stretch up to this frame is fixed at the old pace first. Changing the tempo alone would
    // reinterpret the time since the last anchor and make the position jump.
    if (c.tempo >= 2) {
        if (m_playing)
            Reanchor(TickAtFrame(frame));
        m_tempo = c.tempo;
    }
}
void CSeqCoreBase::Apply(const SeqCmdTempoRatio& c, int64_t frame)
{
    if (c.ratio >= 1) {
        if (m_playing)
            Reanchor(TickAtFrame(frame));
        m_ratio = c.ratio;
    }
}
void CSeqCoreBase::Apply(const SeqCmdTimebase& c, int64_t)
{
    // Refused while playing because the anchor is scaled by the timebase. The minimum of 24 leaves
    // at least one tick for each MIDI clock.
    if (c.ppq >= 24 && !m_playing)
        m_timebase = c.ppq;
}
void CSeqCoreBase::Apply(const SeqCmdSeekTime& c, int64_t) { m_seekTime = c.tempoMapTime; }
void CSeqCoreBase::Apply(const SeqCmdMeterBeats& c, int64_t)
{
    if (c.beats > 0)
        m_beats = c.beats;
}
void CSeqCoreBase::Apply(const SeqCmdMeterBeatLength& c, int64_t)
{
    if (c.midiClocks > 0)
        m_beatClocks = c.midiClocks;
}
void CSeqCoreBase::Apply(const SeqCmdMetronomeOn& c, int64_t frame)
{
    m_metro = c.metronome;
    m_metro.usePcSpeaker = 0;  // no speaker here: the click is a MIDI note or nothing
    // Ticks in one MIDI clock, of which a quarter note has 24: 480 / 24 = 20.
    int64_t tpc = std::max(m_timebase / 24, 1);
    int64_t now = m_playing ? TickAtFrame(frame) : m_nowTick;
    // During a count-in the metronome runs on a timeline of its own whose tick 0 is the count-in's
    // beginning. StartPlay later moves it onto the song.
    if (m_countingIn)
        now = FloorDiv(static_cast<__int128>(frame) * 1000000 * m_timebase - m_countInScaled,
                       static_cast<__int128>(UsEff()) * m_sampleRate);
    // Steps back to where the current measure began. The next click is the first beat from there
    // that is not already past: at tick 1000, 30 clocks in, with 20 ticks a clock and beats of
    // 480, the base is 400 and the next click is 400 + 2 * 480 = 1360.
    m_metroBaseTick = now - static_cast<int64_t>(c.clocksIntoMeasure) * tpc;
    int64_t beat = std::max<int64_t>(static_cast<int64_t>(m_beatClocks) * tpc, 1);
    int64_t into = now - m_metroBaseTick;
    m_nextClick = m_metroBaseTick + (into + beat - 1) / beat * beat;
    m_metroOn = true;
    m_metroFromCountIn = false;
}
void CSeqCoreBase::Apply(const SeqCmdMetronomeOff&, int64_t) { m_metroOn = false; }
void CSeqCoreBase::Apply(const SeqCmdCountIn& c, int64_t frame)
{
    m_countInTotal = std::max(c.ticks, 0);
    m_countingIn = m_countInTotal > 0;
    // The count-in begins on this cycle's first frame, held in the same scaled units as the
    // playing anchor.
    m_countInScaled = static_cast<__int128>(frame) * 1000000 * m_timebase;
}
void CSeqCoreBase::Apply(const SeqCmdSyncOut& c, int64_t)
{
    m_syncClock = c.sendClock;
    m_syncStartNeverContinue = c.startNeverContinue;
    m_syncSlot = SlotOfOut(c.device);
}
void CSeqCoreBase::Apply(const SeqCmdRecordFilter& c, int64_t)
{
    m_filterKinds = c.kindMask;
    m_filterChannels = c.channelMask;
}
void CSeqCoreBase::Apply(const SeqCmdEcho& c, int64_t)
{
    m_echoMode = c.mode;
    m_echoSlot = SlotOfOut(c.device);
    m_echoChannel = c.channel;
    m_echoKey = c.keyOffset;
    m_echoVelocity = c.velocityOffset;
    m_localOnSlot = SlotOfOut(c.localOnDevice);
    m_echoChannels = c.channelMask;
}
void CSeqCoreBase::Apply(const SeqCmdLoop& c, int64_t)
{
    m_loopOn = c.on;
    m_loopFrom = c.from;
    m_loopThru = c.thru;
}
void CSeqCoreBase::Apply(const SeqCmdClockSource& c, int64_t)
{
    m_clockSource = c.source;
    m_smpte = c.smpte;
    m_smpteFramesPerSecond.store(c.smpte.framesPerSecond > 0 ? c.smpte.framesPerSecond : 30);
    m_smpteDrop.store(c.smpte.dropFrame);
    // Whatever was learnt from the former source is dropped. With the quarter-frame count at -1,
    // the next complete time code counts as a jump and is chased afresh.
    m_extArmed = false;
    m_smpteTargetSet = false;
    m_mtcQuarterFrames = -1;
}
void CSeqCoreBase::Apply(const SeqCmdSmpteTarget& c, int64_t)
{
    m_smpteTargetTick = c.tick;
    m_smpteTargetFrames = c.frames;
    m_smpteTargetUs = c.microseconds;
    m_smpteTargetSet = true;
}

void CSeqCoreBase::StartPlay(int32_t tick, int64_t frame)
{
    // The program chooses the first block through the selector before it starts. The choice is
    // copied here, and from now on the core turns the blocks over and writes the selector back.
    int16_t sel = LoadI16(m_control->selector);
    m_playingBlock = sel == 0 ? 0 : sel == 1 ? 1 : 2;
    m_cursor = 0;
    m_stalled = false;
    m_nowTick = tick;
    if (m_clockSource == clockMidi || m_clockSource == clockSmpte) {
        // Following an outside master: playback waits for its start.
        m_extArmed = true;
        // Nothing plays yet when this branch returns. An outside MIDI clock starts playback in
        // HandleShortInput and time code does so in RunSmpteFollower, both only while m_extArmed
        // is set. The last clock frame of -1 keeps the first clock from being measured against one
        // of an earlier run.
        m_extStartPending = false;
        m_extClockTick = tick;
        m_extLastClockFrame = -1;
        m_smpteTargetSet = false;
        if (m_mtcQuarterFrames >= 0 && frame - m_mtcAt > static_cast<int64_t>(m_sampleRate) / 10)
            m_mtcQuarterFrames = -1;  // the last run's time code went silent: wait for it anew
        if (m_clockSource == clockSmpte && m_mtcQuarterFrames >= 0)
            m_smpteNew.store(1);  // time code already running: chase it at once
        return;
    }
    // Anchor so that every tick plays on the frame the tempo map's sample conversion gives,
    // counted from this frame.
    __int128 d = static_cast<__int128>(1000000) * m_timebase;
    // The start tick's exact place can fall between frames, and the difference is kept in the
    // anchor. If the tempo map puts the start at frame 100.3 and a later note at 150.0, the anchor
    // lies 0.3 frames after this frame and the note comes out 49.7 + 0.3 = 50 frames later, the
    // same as 150 - 100.
    __int128 exact = static_cast<__int128>(m_seekTime) * m_sampleRate;
    __int128 rounded = static_cast<__int128>(RoundDiv(exact, d)) * d;
    m_anchorTick = tick;
    m_anchorScaled = static_cast<__int128>(frame) * d + (exact - rounded);
    m_playing = true;
    m_audioStarted = true;
    int64_t tpc = std::max(m_timebase / 24, 1);
    if (m_metroOn) {
        // A count-in's clicks run on into the song: its tick 0 lies count-in ticks before the start.
        if (m_metroFromCountIn) {
            // With a count-in of 1920 ticks and a start at 3840 the shift is 1920, so the click
            // due at count-in tick 1920 becomes the one on tick 3840. The measure base moves
            // along, which keeps the accents in place.
            int64_t shift = static_cast<int64_t>(tick) - m_countInTotal;
            m_metroBaseTick += shift;
            m_nextClick += shift;
            m_metroFromCountIn = false;
        }
        // Beats that lie before the start are skipped, or they would sound together on the first
        // frame.
        int64_t beat = std::max<int64_t>(static_cast<int64_t>(m_beatClocks) * tpc, 1);
        while (m_nextClick < tick)
            m_nextClick += beat;
    }
    // The first MIDI clock falls on the first multiple of a clock at or after the start: tick 50
    // with 20 ticks a clock gives 60.
    m_nextClockTick = (static_cast<int64_t>(tick) + tpc - 1) / tpc * tpc;
    // 0xFA tells the follower to play from the beginning and 0xFB from where it stands. The second
    // is used only when starting elsewhere than tick 0 and the program has not asked for start
    // alone.
    if (m_syncClock && m_syncSlot >= 0)
        EmitShort(m_syncSlot, 0, (tick == 0 || m_syncStartNeverContinue) ? 0xFA : 0xFB);
    if (m_mtcOutFps && m_mtcOutSlot >= 0) {
        // The start tick's SMPTE time: its tempo-map time plus the song's offset.
        const int64_t q4 = SmpteFps100Of(m_mtcOutFps, m_mtcOutDrop) * 4;
        // The seek time divided by the timebase is microseconds, and the offset's frames are added
        // at the same rate: 25 frames at 25 per second add 1000000.
        m_mtcOutStartUs = m_seekTime / std::max(m_timebase, 1)
                          + static_cast<int64_t>(m_mtcOutOffset) * 100000000 / (q4 / 4);
        m_mtcOutStartFrame = frame;
        // Rounded up to the first quarter frame at or after the start: 1005000 microseconds at 25
        // frames per second is quarter frame 100.5, so sending begins with 101.
        m_mtcOutNext = static_cast<int64_t>((static_cast<__int128>(m_mtcOutStartUs) * q4 + 99999999) / 100000000);
        m_mtcOutRunning = true;
    }
    // Wakes the program so that it can prepare the following block in time.
    if (m_playDataEvent)
        m_playDataEvent->Set();
}

void CSeqCoreBase::StopPlay(int64_t frame)
{
    // The followers are disarmed even when nothing plays, so a start still waiting for its master
    // is cancelled as well.
    m_mtcOutRunning = false;
    m_extArmed = false;
    m_smpteLocked = false;
    if (!m_playing)
        return;
    // Taken while the anchor still describes the run. The releases still pending are then sent at
    // once, since no later cycle would reach their ticks and the notes would hang.
    m_nowTick = static_cast<int32_t>(TickAtFrame(frame));
    m_playing = false;
    FlushNoteOffs(0);
    if (m_syncClock && m_syncSlot >= 0)
        EmitShort(m_syncSlot, 0, 0xFC);
    m_playingBlock = 0;
}

// Copies the message into this cycle's list; nothing reaches a port until Process has sorted the
// list. The caller's bytes may therefore be temporary. A message for an unknown or inactive port
// is left out silently.
void CSeqCoreBase::Emit(int slot, int64_t offset, const uint8_t* data, size_t size)
{
    if (slot < 0 || slot >= MaxPorts || size == 0 || !m_outActive[slot].load(std::memory_order_acquire))
        return;
    if (m_eventCount >= m_events.size()) {
        m_droppedEvents.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    OutEvent& e = m_events[m_eventCount];
    // Events that are overdue have a negative offset and go out on the cycle's first frame. The
    // sequence number keeps events with equal offsets in the order they were made.
    e.offset = std::max<int64_t>(offset, 0);
    e.seq = m_seq++;
    e.slot = static_cast<int16_t>(slot);
    e.size = static_cast<uint16_t>(std::min<size_t>(size, 65535));
    // Up to three bytes travel inside the event and data holds them; for longer ones data is a
    // position in the byte pool. Process tells the two apart by the size alone.
    if (size <= 3) {
        uint32_t w = 0;
        std::memcpy(&w, data, size);
        e.data = w;
    } else {
        if (m_eventByteCount + size > m_eventBytes.size()) {
            m_droppedEvents.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        e.data = static_cast<uint32_t>(m_eventByteCount);
        std::memcpy(&m_eventBytes[m_eventByteCount], data, size);
        m_eventByteCount += size;
    }
    // Counted only now, so an event given up for lack of pool room leaves its place to the next
    // one.
    ++m_eventCount;
}

void CSeqCoreBase::EmitShort(int slot, int64_t offset, uint32_t message)
{
    // The status is the lowest byte: 0x00643C90 goes out as 90 3C 64. MessageSize drops the bytes
    // a shorter message does not use.
    uint8_t b[3] = {static_cast<uint8_t>(message), static_cast<uint8_t>(message >> 8),
                    static_cast<uint8_t>(message >> 16)};
    Emit(slot, offset, b, MessageSize(b[0]));
}

// Ends the sounding notes together, whatever their ticks, so the heap's order does not matter.
// Used at a stop and at a loop's end, where the remembered ticks would no longer be reached in
// time.
void CSeqCoreBase::FlushNoteOffs(int64_t offset)
{
    for (size_t i = 0; i < m_noteOffCount; ++i) {
        const NoteOff& n = m_noteOffs[i];
        EmitShort(n.slot, offset, static_cast<uint32_t>(n.status) | (static_cast<uint32_t>(n.key) << 8));
    }
    m_noteOffCount = 0;
}

void CSeqCoreBase::EmitMetronomeClick(int64_t frame, int64_t cycleFrame, bool accent)
{
    if (!m_metro.useMidiNote)
        return;
    int slot = SlotOfOut(m_metro.device);
    if (slot < 0)
        return;
    // The first-beat key and velocity need both a click on a measure's start and the accent
    // switched on.
    bool first = accent && m_metro.accentFirstBeat;
    uint8_t ch = static_cast<uint8_t>(m_metro.channel & 15);
    uint8_t key = static_cast<uint8_t>((first ? m_metro.firstBeatKey : m_metro.otherBeatsKey) & 127);
    uint8_t vel = static_cast<uint8_t>((first ? m_metro.firstBeatVelocity : m_metro.otherBeatsVelocity) & 127);
    EmitShort(slot, frame - cycleFrame, (0x90u | ch) | (key << 8) | (static_cast<uint32_t>(vel) << 16));
    // The click's release is timed in frames, so it holds through count-in and loops alike.
    int64_t len = static_cast<int64_t>(std::max(m_metro.duration, 1)) * UsEff() * m_sampleRate
                  / (static_cast<int64_t>(1000000) * m_timebase);
    // The release goes to the live list under a frame number, worked out from the duration at the
    // present tempo: 60 ticks of 50 frames are 3000 frames. A track of -1 keeps PlayEntry from
    // applying a track's mute or offsets. If the list is full, the release is sent right after the
    // click rather than lost.
    SeqBlockEntry off{0, (SEQ_ENTRY_SHORT << 28) | (0x80u | ch) | (static_cast<uint32_t>(key) << 8), -1,
                      m_metro.device, 0};
    if (m_liveCount < m_livePending.size())
        m_livePending[m_liveCount++] = {frame + std::max<int64_t>(len, 1), off};
    else
        EmitShort(slot, frame - cycleFrame, off.message & 0xFFFFFF);
}

// Turns one block or live entry into events. The top four bits of the message are its kind. An
// entry without a valid track is played as it stands, with no mute, held controllers or offsets.
// Tempo and meter entries send nothing but change the state the timeline and metronome use.
bool CSeqCoreBase::PlayEntry(const SeqBlockEntry& e, int64_t offset)
{
    uint32_t kind = e.message >> 28;
    int slot = SlotOfOut(e.device);
    const TrackState* ts = (e.track >= 0 && e.track < MaxTracks) ? &m_tracks[e.track] : nullptr;
    switch (kind) {
    case SEQ_ENTRY_SHORT: {
        if (ts && ts->silenced)
            return true;
        uint8_t status = static_cast<uint8_t>(e.message);
        uint8_t d1 = static_cast<uint8_t>(e.message >> 8);
        uint8_t d2 = static_cast<uint8_t>(e.message >> 16);
        uint8_t type = status & 0xF0;
        if (ts && type == 0xB0 && ts->IsHeld(d1))
            return true;
        // Releases and key aftertouch are moved like the note itself, so that they reach the key
        // that sounded. Only a note-on has its velocity changed.
        if (ts && (type == 0x90 || type == 0xA0 || type == 0x80)) {
            d1 = OffsetKey(d1, ts->keyOffset);
            if (type == 0x90)
                d2 = OffsetVelocity(d2, ts->velocityOffset);
        }
        EmitShort(slot, offset, status | (static_cast<uint32_t>(d1) << 8) | (static_cast<uint32_t>(d2) << 16));
        // A block note carries its length in extra, and its release is remembered here instead of
        // being an entry of its own. The key is stored after the offset, so a later change of the
        // track's offset still releases the right key.
        if (type == 0x90 && d2 > 0 && slot >= 0) {
            if (m_noteOffCount < m_noteOffs.size()) {
                m_noteOffs[m_noteOffCount++] = {static_cast<int64_t>(e.tick) + e.extra, m_seq++,
                                                static_cast<int16_t>(slot),
                                                static_cast<uint8_t>(0x80 | (status & 15)), d1};
                // std::greater makes this a min-heap: the earliest release is at index 0, where
                // RunPlay looks for it.
                std::push_heap(m_noteOffs.begin(), m_noteOffs.begin() + static_cast<long>(m_noteOffCount),
                               std::greater<NoteOff>());
            } else {
                // No room to remember the release: end the note at once rather than hang it.
                EmitShort(slot, offset, (0x80u | (status & 15)) | (static_cast<uint32_t>(d1) << 8));
            }
        }
        return true;
    }
    case SEQ_ENTRY_RPN:
    case SEQ_ENTRY_NRPN: {
        if (ts && ts->silenced)
            return true;
        uint32_t st = 0xB0 | ((e.message >> 16) & 15);
        uint32_t value = e.message & 0x3FFF;
        uint32_t param = e.extra & 0x3FFF;
        bool rpn = kind == SEQ_ENTRY_RPN;
        // The parameter number goes first, high then low seven bits, and the value follows on
        // controllers 6 and 38, because a receiver applies data to the parameter last chosen. A
        // value of 256 is sent as 2 and 0. The events share one offset, and their sequence numbers
        // keep this order.
        EmitShort(slot, offset, st | ((rpn ? 101u : 99u) << 8) | ((param >> 7) << 16));
        EmitShort(slot, offset, st | ((rpn ? 100u : 98u) << 8) | ((param & 127) << 16));
        EmitShort(slot, offset, st | (6u << 8) | ((value >> 7) << 16));
        EmitShort(slot, offset, st | (38u << 8) | ((value & 127) << 16));
        return true;
    }
    case SEQ_ENTRY_TEMPO:
        // Following MIDI clock, the pace is the one measured between the clocks.
        if (m_clockSource == clockMidi)
            return true;
        // The anchor is moved to the entry's own tick, not to the cycle's frame, so the new tempo
        // takes over exactly where the song has it. It must come before the new tempo is stored.
        Reanchor(e.tick);
        m_tempo = std::max<int32_t>(static_cast<int32_t>(e.message & 0x0FFFFFFF), 2);
        return true;
    case SEQ_ENTRY_METER: {
        // A change of meter starts a measure; the same meter restated (at a loop's start) does not.
        int32_t beats = std::max<int32_t>((e.message >> 8) & 0xFF, 1);
        // The low byte is the beat's length in MIDI clocks and the next byte the beats in a
        // measure: 0x060C is six beats of twelve clocks. Both are at least 1 because the metronome
        // divides by their product.
        int32_t clocks = std::max<int32_t>(e.message & 0xFF, 1);
        if (beats != m_beats || clocks != m_beatClocks) {
            m_metroBaseTick = e.tick;
            if (m_metroOn)
                m_nextClick = std::max<int64_t>(m_nextClick, e.tick);
        }
        m_beats = beats;
        m_beatClocks = clocks;
        return true;
    }
    default:
        // Audio-track controllers belong to the audio engine.
        return true;
    }
}

// Plays from the blocks, the pending releases, the metronome and the sync clock in tick order
// until the end of the cycle.
void CSeqCoreBase::RunPlay(int64_t cycleFrame, uint32_t nframes)
{
    const int64_t end = cycleFrame + nframes;
    int64_t tpc = std::max(m_timebase / 24, 1);
    // Each pass deals with the earliest thing due and then looks again, since an entry can change
    // the tempo and a block's end can move the timeline. The limit keeps damaged data from holding
    // the cycle forever; what is left is taken up in the next cycle.
    for (int guard = 0; guard < 1000000; ++guard) {
        // Stalled means that a block ended before its successor was ready. While waiting no block
        // is read, but releases, clicks and the sync clock go on.
        SeqOutputBlock* late = m_stalled ? NextBlock() : nullptr;
        bool waiting = m_stalled && (!m_outputEnabled || !late || LoadI16(late->ready) == 0);
        if (m_stalled && !waiting) {
            // The next block came late: loops restart from now, other blocks carry on the clock.
            if (m_stalledAtLoop || late->loopRestart) {
                // Tick and frame are tied together anew here, so the time spent waiting is not
                // skipped over in the loop. Other blocks keep the old anchor, and entries that
                // became overdue go out on the first frame.
                m_anchorScaled = static_cast<__int128>(cycleFrame) * 1000000 * m_timebase;
                m_anchorTick = late->fromTick;
                PushInput(late->fromTick, SEQ_INPUT_LOOP_PASS);
            }
            SeqOutputBlock* old = PlayingBlock();
            // Clearing the flag hands the finished block back to the program for refilling; after
            // that the core must not read it again until the program sets it.
            if (old)
                StoreI16(old->ready, 0);
            m_playingBlock = m_playingBlock == 1 ? 2 : 1;
            StoreI16(m_control->selector, static_cast<int16_t>(m_playingBlock));
            m_cursor = 0;
            m_stalled = false;
            if (m_playDataEvent)
                m_playDataEvent->Set();
        }
        SeqOutputBlock* block = (m_outputEnabled && !waiting) ? PlayingBlock() : nullptr;
        if (block && LoadI16(block->ready) == 0)
            block = nullptr;
        // Candidates in tick order: tempo/meter entries and releases before other entries.
        int64_t entryTick = INT64_MAX;
        bool entryFirst = false;
        // A count beyond the block's room is the program's fault; never read past the entries.
        uint32_t count = block ? std::min<uint32_t>(block->count, SeqOutputBlock::MaxEntries) : 0;
        if (block && m_cursor < count) {
            const SeqBlockEntry& e = block->entries[m_cursor];
            entryTick = e.tick;
            uint32_t k = e.message >> 28;
            entryFirst = k == SEQ_ENTRY_TEMPO || k == SEQ_ENTRY_METER;
        }
        // The block's end becomes due only once its entries are used up. It has a tick of its own
        // because a block can cover silence after its last entry.
        int64_t blockEndTick = (block && m_cursor >= count) ? block->toTick : INT64_MAX;
        int64_t offTick = m_noteOffCount ? m_noteOffs[0].tick : INT64_MAX;
        int64_t clickTick = m_metroOn ? m_nextClick : INT64_MAX;
        int64_t clockTick = (m_syncClock && m_syncSlot >= 0) ? m_nextClockTick : INT64_MAX;
        // INT64_MAX marks a source with nothing due. At equal ticks the order of the branches
        // below decides: tempo and meter, then releases, the block's end, other entries, the click
        // and the clock. A note repeated on the same key at tick 480 is thus released before it is
        // struck again.
        int64_t t = std::min({entryTick, blockEndTick, offTick, clickTick, clockTick});
        if (t == INT64_MAX)
            break;
        // Following MIDI clock, never run ahead of the master: the next clock's tick waits for it.
        if (m_clockSource == clockMidi && t >= m_extClockTick)
            break;
        int64_t frame = FrameOfTick(t);
        // Nothing has been consumed yet, so the next cycle finds the same candidate and plays it
        // on its own frame.
        if (frame >= end)
            break;
        int64_t offset = frame - cycleFrame;
        if (entryTick == t && entryFirst) {
            PlayEntry(block->entries[m_cursor++], offset);
        } else if (offTick == t) {
            NoteOff n = m_noteOffs[0];
            std::pop_heap(m_noteOffs.begin(), m_noteOffs.begin() + static_cast<long>(m_noteOffCount),
                          std::greater<NoteOff>());
            --m_noteOffCount;
            EmitShort(n.slot, offset, static_cast<uint32_t>(n.status) | (static_cast<uint32_t>(n.key) << 8));
        } else if (blockEndTick == t) {
            SeqOutputBlock* next = NextBlock();
            bool loopEnd = block->loopEnd != 0;
            // Pending releases have ticks beyond the loop's end. After the jump back they would
            // come far too late, so the notes end here.
            if (loopEnd)
                FlushNoteOffs(offset);
            if (next && LoadI16(next->ready) != 0) {
                if (loopEnd || next->loopRestart) {
                    int64_t to = next->fromTick;
                    // The end tick and the restart tick are given the same exact position, so a
                    // loop from 0 to 1920 puts tick 0 where 1920 would have been, with no gap and
                    // no rounding from pass to pass.
                    m_anchorScaled = ScaledOfTick(t);
                    m_anchorTick = to;
                    PushInput(to, SEQ_INPUT_LOOP_PASS);
                    if (m_metroOn) {
                        // Measures keep their song ticks: the next beat at or after the restart.
                        int64_t beat = std::max<int64_t>(static_cast<int64_t>(m_beatClocks) * tpc, 1);
                        int64_t into = to - m_metroBaseTick;
                        // Integer division rounds toward zero, which is already upward for
                        // negative distances, so only the other case needs the added beat - 1.
                        // With the base at 1920, beats of 480 and a restart at 1420, -500 / 480 is
                        // -1 and the click falls on 1440.
                        m_nextClick = m_metroBaseTick + (into >= 0 ? (into + beat - 1) / beat : into / beat) * beat;
                    }
                    m_nextClockTick = (to + tpc - 1) / tpc * tpc;
                }
                // The ready flag is released before the selector changes, and m_playingBlock
                // already names the new block when the selector is written.
                StoreI16(block->ready, 0);
                m_playingBlock = m_playingBlock == 1 ? 2 : 1;
                StoreI16(m_control->selector, static_cast<int16_t>(m_playingBlock));
                m_cursor = 0;
            } else {
                // The anchor is left alone, so the clock runs on while waiting. Whether this was a
                // loop's end is kept, because it decides how the late block is joined.
                m_stalled = true;
                m_stalledAtLoop = loopEnd;
            }
            if (m_playDataEvent)
                m_playDataEvent->Set();
        } else if (entryTick == t) {
            PlayEntry(block->entries[m_cursor++], offset);
        } else if (clickTick == t) {
            int64_t beat = static_cast<int64_t>(m_beatClocks) * tpc;
            int64_t into = t - m_metroBaseTick;
            // A click is accented when its distance from the measure's start is a whole number of
            // measures: with four beats of 480, multiples of 1920.
            bool accent = beat > 0 && (into % (beat * m_beats)) == 0;
            EmitMetronomeClick(frame, cycleFrame, accent);
            // The step is at least one tick, or the same click would be found again on the next
            // pass.
            m_nextClick = t + std::max<int64_t>(beat, 1);
        } else if (clockTick == t) {
            EmitShort(m_syncSlot, offset, 0xF8);
            m_nextClockTick = t + tpc;
        }
    }
    // The published position is that of the cycle's end. Under an outside MIDI clock it is held at
    // the next expected clock, since the measured pace may run a little ahead.
    int64_t nowTick = TickAtFrame(end);
    if (m_clockSource == clockMidi)
        nowTick = std::min(nowTick, m_extClockTick);
    std::atomic_ref<int32_t>(m_control->playTick).store(static_cast<int32_t>(nowTick), std::memory_order_release);
    SeqOutputBlock* block = PlayingBlock();
    // Output is done when the current block is used up, the next one holds no entries and no
    // release is pending. An empty next block does not delay it.
    bool blocksDone = !block || LoadI16(block->ready) == 0 || m_cursor >= block->count;
    SeqOutputBlock* next = NextBlock();
    if (next && LoadI16(next->ready) != 0 && next->count > 0)
        blocksDone = false;
    SetOutputDone(blocksDone && m_noteOffCount == 0);
}

void CSeqCoreBase::RunCountIn(int64_t cycleFrame, uint32_t nframes)
{
    int64_t end = cycleFrame + nframes;
    __int128 perTick = static_cast<__int128>(UsEff()) * m_sampleRate;
    __int128 d = static_cast<__int128>(1000000) * m_timebase;
    int64_t tpc = std::max(m_timebase / 24, 1);
    // Ticks completed by the cycle's end, rounded down. A click must lie below this, so its frame
    // is within or before the cycle.
    int64_t elapsedEnd = FloorDiv(static_cast<__int128>(end) * d - m_countInScaled, perTick);
    // A click exactly at the count-in's end is left for the song, whose first beat it is: 1920
    // ticks with beats of 480 click at 0, 480, 960 and 1440. StartPlay carries m_nextClick over.
    while (m_metroOn && m_nextClick < std::min(elapsedEnd, m_countInTotal)) {
        int64_t frame = RoundDiv(m_countInScaled + m_nextClick * perTick, d);
        int64_t beat = static_cast<int64_t>(m_beatClocks) * tpc;
        bool accent = ((m_nextClick - m_metroBaseTick) % (beat * m_beats)) == 0;
        EmitMetronomeClick(frame, cycleFrame, accent);
        m_nextClick += std::max<int64_t>(beat, 1);
    }
    int64_t left = m_countInTotal - std::max<int64_t>(elapsedEnd, 0);
    if (left <= 0) {
        left = 0;
        m_countingIn = false;
        // Tells StartPlay that the click positions are still count-in ticks and must be shifted
        // into the song.
        m_metroFromCountIn = m_metroOn;
    }
    m_countInLeft.store(static_cast<int32_t>(left));
}

void CSeqCoreBase::PushInput(int32_t time, uint32_t message)
{
    SeqMidiInQueue& q = *m_inQueue;
    // The cycle is the one that writes this index, so it needs no ordering to read it back. The
    // program's read index is loaded with acquire, so the entry being reused has really been read.
    int16_t w = std::atomic_ref<int16_t>(q.writeIndex).load(std::memory_order_relaxed);
    int16_t r = std::atomic_ref<int16_t>(q.readIndex).load(std::memory_order_acquire);
    // One place always stays empty, since equal indexes mean an empty queue and a full one could
    // not be told from it.
    int16_t nw = static_cast<int16_t>((w + 1) % SeqMidiInQueue::Capacity);
    if (nw == r)
        return;  // full: the program is not draining; dropping beats overwriting unread input
    q.entries[w] = {time, message};
    // Published after the entry is written, so the program does not see the new index before the
    // data behind it. The event is signalled last.
    std::atomic_ref<int16_t>(q.writeIndex).store(nw, std::memory_order_release);
    if (m_inputEvent)
        m_inputEvent->Set();
}

// Takes one short message from an input. Clock messages steer the MIDI clock follower, song
// position and quarter frames set the place to follow, and channel messages are recorded and
// echoed. Further system messages are ignored.
void CSeqCoreBase::HandleShortInput(int slot, int64_t frame, uint32_t offset, const uint8_t* d, size_t size)
{
    uint8_t status = d[0];
    if (status >= 0xF8) {
        // Real-time messages drive the follower of an outside MIDI clock.
        if (m_clockSource != clockMidi)
            return;
        // In the follower m_extClockTick is the song tick that belongs to the next clock to
        // arrive, and each clock moves it on by tpc.
        int64_t tpc = std::max(m_timebase / 24, 1);
        if (status == 0xFA || status == 0xFB) {
            // Start plays from the song's beginning, continue from the last song position. The
            // first clock after either is that position; playback begins on it once the program
            // has sought there (it is told through the chase time when it is elsewhere).
            if (status == 0xFA)
                m_extClockTick = 0;
            m_extStopped.store(0);
            m_extLastClockFrame = -1;
            if (m_extArmed && !m_playing) {
                m_extStartPending = true;
                // Compares the master's place with the program's. When they differ, the chase asks
                // the program to seek and refill its blocks before the first clock can start
                // playback.
                if (m_extClockTick != m_nowTick) {
                    m_chaseTick.store(static_cast<int32_t>(m_extClockTick));
                    m_chaseNew.store(1);
                }
            }
        } else if (status == 0xFC) {
            m_extStopped.store(1);
            m_extStarted.store(0);
            m_extStartPending = false;
            if (m_playing) {
                // Stop where the master stopped: on its last clock, not wherever the pace led.
                StopPlay(frame);
                // m_extClockTick already points at the clock after the last one received: after
                // the clock at 960 with 20 ticks a clock it is 980, so 960 is the stopping place.
                // This replaces the position StopPlay took from the measured pace.
                m_nowTick = static_cast<int32_t>(std::max<int64_t>(m_extClockTick - tpc, 0));
                std::atomic_ref<int32_t>(m_control->playTick).store(m_nowTick, std::memory_order_release);
            }
        } else if (status == 0xF8) {
            int64_t clockTick = m_extClockTick;
            if (m_playing) {
                // Each clock is tpc ticks: take the pace from the distance between clocks.
                if (m_extLastClockFrame >= 0 && frame > m_extLastClockFrame) {
                    // Twenty-four clocks make a quarter. Clocks 1000 frames apart at 48000 Hz give
                    // 500000 microseconds and so a tempo of 12000, or 120 BPM. The tempo is held
                    // between 2 and 100000.
                    int64_t us = (frame - m_extLastClockFrame) * 1000000 * 24 / std::max<uint32_t>(m_sampleRate, 1);
                    m_tempo = static_cast<int32_t>(std::clamp<int64_t>(6000000000LL / std::max<int64_t>(us, 1), 2, 100000));
                }
                // Each clock ties its tick to the frame it arrived on, so errors in the measured
                // pace do not add up beyond one clock.
                m_anchorScaled = static_cast<__int128>(frame) * 1000000 * m_timebase;
                m_anchorTick = clockTick;
            } else if (m_extStartPending) {
                // Playback begins only when the program stands exactly on this clock's tick. The
                // selector is read now because the chase may have refilled the blocks since
                // StartPlay.
                if (clockTick == m_nowTick) {
                    int16_t sel = LoadI16(m_control->selector);
                    m_playingBlock = sel == 0 ? 0 : sel == 1 ? 1 : 2;
                    m_cursor = 0;
                    m_anchorTick = clockTick;
                    m_anchorScaled = static_cast<__int128>(frame) * 1000000 * m_timebase;
                    m_playing = true;
                    m_audioStarted = true;
                    m_extArmed = false;
                    m_extStartPending = false;
                    m_nextClockTick = INT64_MAX;
                    m_extStarted.store(1);
                    if (m_playDataEvent)
                        m_playDataEvent->Set();
                } else {
                    // The program has not reached the master's position yet: chase where it will be.
                    m_chaseTick.store(static_cast<int32_t>(clockTick + tpc));
                    m_chaseNew.store(1);
                }
            }
            // The position also advances while a start is pending, so the follower keeps up with a
            // master that is already running.
            if (m_playing || m_extStartPending)
                m_extClockTick = clockTick + tpc;
            m_extLastClockFrame = frame;
        }
        (void)offset;
        return;
    }
    if (status == 0xF2 && size >= 3 && m_clockSource == clockMidi && !m_playing) {
        // The position is a 14-bit count of sixteenths, low seven bits first: bytes 8 and 0 mean 8
        // sixteenths, or 960 ticks at 480 per quarter. It is taken only while stopped.
        int32_t sixteenths = d[1] | (d[2] << 7);
        m_chaseTick.store(sixteenths * (m_timebase / 4));
        m_extClockTick = sixteenths * (m_timebase / 4);
        m_chaseNew.store(1);
        return;
    }
    if (status == 0xF1 && size >= 2) {
        int piece = (d[1] >> 4) & 7;
        m_mtcPieces[piece] = d[1] & 15;
        // The first piece after a full frame is the time that frame named; every other one
        // moves on a quarter frame.
        if (m_mtcQuarterFrames >= 0 && !(m_mtcAfterFullFrame && piece == 0))
            ++m_mtcQuarterFrames;
        // The exception holds for one piece only; afterwards each piece counts again.
        m_mtcAfterFullFrame = false;
        if (piece == 7) {
            // The eight pieces name the frame at which the first was sent: seven quarter frames ago.
            int fr = m_mtcPieces[0] | (m_mtcPieces[1] << 4);
            int se = m_mtcPieces[2] | (m_mtcPieces[3] << 4);
            int mi = m_mtcPieces[4] | (m_mtcPieces[5] << 4);
            // Only the lowest bit of the last piece belongs to the hour; the bits above it carry
            // the frame rate.
            int hr = m_mtcPieces[6] | ((m_mtcPieces[7] & 1) << 4);
            // At 25 frames per second a set naming one second and frame 0 gives 25 * 4 + 7 = 107
            // quarter frames at the moment its last piece arrives.
            int64_t qf = static_cast<int64_t>(MtcLabelFrames(hr, mi, se, fr)) * 4 + 7;
            // The count kept from piece to piece should agree with the time named. A difference of
            // more than one frame, or no count yet, means the master has moved.
            bool jumped = m_mtcQuarterFrames < 0 || std::llabs(qf - m_mtcQuarterFrames) > 4;
            m_mtcQuarterFrames = qf;
            if (jumped)
                OnMtcJump();
        }
        if (m_mtcQuarterFrames >= 0) {
            // The count and the frame it arrived on belong together: RunSmpteFollower measures
            // from this pair. The time also shows whether the code has gone silent.
            m_mtcAt = frame;
            m_smpteQuarterFrames.store(static_cast<int32_t>(m_mtcQuarterFrames));
            if (m_clockSource == clockSmpte)
                m_extStopped.store(0);
        }
        return;
    }
    if (status < 0x80 || status >= 0xF0)
        return;
    uint32_t msg = status | (size > 1 ? static_cast<uint32_t>(d[1]) << 8 : 0)
                   | (size > 2 ? static_cast<uint32_t>(d[2]) << 16 : 0);
    uint8_t type = status & 0xF0;
    uint8_t ch = status & 15;
    if (type == 0x90 && size > 2 && d[2] > 0) {
        m_lastNote.store(d[1]);
        m_lastNoteNew.store(1);
    }
    // Input is stamped with the song position of its own frame while playing, and with the resting
    // position otherwise.
    int64_t tick = m_playing ? TickAtFrame(frame) : m_nowTick;
    // Both masks must agree: one has a bit for the kind of event and the other for the channel.
    if ((m_filterKinds & KindBit(status)) && (m_filterChannels & (1u << ch)))
        PushInput(static_cast<int32_t>(tick), msg);
    // Echo to the chosen output, but never back into an instrument whose own keyboard sounds it.
    if (m_echoMode != 0 && m_echoSlot >= 0 && m_echoSlot != m_localOnSlot && (m_echoChannels & (1u << ch))) {
        // A channel outside 0..15 means the echo keeps the channel the event came in on.
        uint8_t outCh = (m_echoChannel >= 0 && m_echoChannel <= 15) ? static_cast<uint8_t>(m_echoChannel) : ch;
        uint8_t b1 = size > 1 ? d[1] : 0, b2 = size > 2 ? d[2] : 0;
        if (type == 0x80 || type == 0x90 || type == 0xA0)
            b1 = OffsetKey(b1, m_echoKey);
        if (type == 0x90)
            b2 = OffsetVelocity(b2, m_echoVelocity);
        uint8_t out[3] = {static_cast<uint8_t>(type | outCh), b1, b2};
        Emit(m_echoSlot, offset, out, size);
    }
    (void)slot;
}

int32_t CSeqCoreBase::MtcLabelFrames(int hours, int minutes, int seconds, int frames) const
{
    int fps = m_smpte.framesPerSecond > 0 ? m_smpte.framesPerSecond : 30;
    // Counts frame labels from midnight: one hour at 30 per second is 108000. Drop-frame time
    // leaves label numbers out, so there the count is ahead of the real frames and must be
    // converted.
    int64_t labels = ((static_cast<int64_t>(hours) * 60 + minutes) * 60 + seconds) * fps + frames;
    if (!m_smpte.dropFrame)
        return static_cast<int32_t>(labels);
    return static_cast<int32_t>(DropLabelsToFrames64(labels));
}

// Only a follower still waiting to start reacts. The old target is dropped and Seq16GetChaseTime,
// on the program's side, works out a new one. While playing, a jump is noticed in RunSmpteFollower
// instead.
void CSeqCoreBase::OnMtcJump()
{
    if (m_clockSource == clockSmpte && m_extArmed && !m_playing) {
        m_smpteTargetSet = false;
        m_smpteNew.store(1);
    }
}

void CSeqCoreBase::HandleSysxInput(int slot, uint32_t offset, const uint8_t* d, size_t size)
{
    // A full time code frame (F0 7F id 01 01 hh mm ss ff F7) locates the time code follower.
    if (size >= 10 && d[1] == 0x7F && d[3] == 0x01 && d[4] == 0x01) {
        // The mask on the hour byte removes the rate bits above it. A full frame names the present
        // moment, so unlike the eight pieces it needs no seven quarter frames added.
        int64_t qf = static_cast<int64_t>(MtcLabelFrames(d[5] & 0x1F, d[6] & 0x3F, d[7] & 0x3F, d[8] & 0x1F)) * 4;
        m_mtcQuarterFrames = qf;
        m_mtcAfterFullFrame = true;
        // This method gets only the offset within the cycle, so the absolute frame is rebuilt from
        // the cycle's first frame.
        m_mtcAt = m_lastCycleFrame.load(std::memory_order_relaxed) + offset;
        m_smpteQuarterFrames.store(static_cast<int32_t>(qf));
        if (m_clockSource == clockSmpte)
            m_extStopped.store(0);
        OnMtcJump();
    }
    for (int s = 0; s < MaxPorts; ++s) {
        if (m_sysxEcho[s].load(std::memory_order_relaxed))
            Emit(s, offset, d, size);
    }
    if (!m_sysxInOn[slot].load(std::memory_order_acquire) || m_sysxPool.empty())
        return;
    int64_t tick = m_playing ? TickAtFrame(m_lastCycleFrame.load(std::memory_order_relaxed) + offset) : m_nowTick;
    size_t pos = 0;
    // A long message is spread over several buffers: 600 bytes with a size of 255 become parts of
    // 255, 255 and 90. Each part is pushed as filled before its notice goes to the input queue, so
    // a program that sees the notice finds the part.
    while (pos < size) {
        int16_t buf;
        if (!m_sysxFree[slot]->Pop(buf))
            return;  // no buffer left: the rest of this message is lost, as on any full device
        size_t n = std::min<size_t>(size - pos, static_cast<size_t>(m_sysxBufferSize));
        std::memcpy(&m_sysxPool[static_cast<size_t>(buf) * 255], d + pos, n);
        pos += n;
        if (!m_sysxFilled.Push({buf, static_cast<int16_t>(n)})) {
            // With no room in the filled queue the buffer goes back to the port, or it would be
            // lost for later messages.
            m_sysxFree[slot]->Push(buf);
            return;
        }
        PushInput(static_cast<int32_t>(tick), SEQ_INPUT_SYSX_READY);
    }
}

// The rate in hundredths of a frame per second, so that 29.97 can be an integer. Without a valid
// rate 30 is used.
int64_t CSeqCoreBase::SmpteFps100Of(int32_t fps, int32_t drop)
{
    return drop ? 2997 : (fps > 0 ? fps : 30) * 100;
}
int64_t CSeqCoreBase::SmpteFps100() const { return SmpteFps100Of(m_smpte.framesPerSecond, m_smpte.dropFrame); }

// Starts playback on the audio frame where the time code reaches the chased frame, and notices a
// time code that stopped (no quarter frame for a tenth of a second).
void CSeqCoreBase::RunSmpteFollower(int64_t cycleFrame, uint32_t nframes)
{
    if (m_mtcQuarterFrames < 0)
        return;
    if (cycleFrame + nframes - m_mtcAt > static_cast<int64_t>(m_sampleRate) / 10)
        m_extStopped.store(1);
    // Audio frame of the target's exact time, counted from the last quarter frame.
    __int128 quarters4 = SmpteFps100() * 4;
    // The distance from the last quarter frame to the target, scaled like RunMtcOut. At 25 frames
    // per second with quarter frame 100 just received and a target of 1250000 microseconds, it is
    // a quarter second, or 12000 frames at 48000 Hz.
    __int128 num = (static_cast<__int128>(m_smpteTargetUs) * quarters4 - static_cast<__int128>(m_mtcQuarterFrames) * 100000000)
                   * m_sampleRate;
    int64_t start = m_mtcAt + static_cast<int64_t>(num / (quarters4 * 1000000));
    if (m_playing && m_smpteLocked) {
        // Locked: keep the start where the time code puts it. Drift beyond a millisecond moves the
        // song with it; a jump of more than a quarter second is the master relocating, which ends
        // this run (the transport stops, and a new Play chases the new position).
        int64_t drift = start - m_smpteStartFrame;
        if (std::llabs(drift) > static_cast<int64_t>(m_sampleRate) / 4) {
            m_extStopped.store(1);
        } else if (std::llabs(drift) > static_cast<int64_t>(m_sampleRate) / 1000) {
            // Only the anchor's frame moves; the tick stays. The new start frame is remembered so
            // that the next cycle measures drift from the corrected place.
            m_anchorScaled += static_cast<__int128>(drift) * 1000000 * m_timebase;
            m_smpteStartFrame = start;
        }
        return;
    }
    // All of these must hold: a run that waits for time code, a target the program has already
    // sought to, and code that is still arriving.
    if (!m_extArmed || m_playing || !m_smpteTargetSet || m_extStopped.load())
        return;
    if (start >= cycleFrame + nframes)
        return;
    // If the target went by before the chase was ready, playback begins on this cycle's first
    // frame. m_smpteStartFrame then differs from where the code puts the start, and the locked
    // branch corrects that in the next cycle.
    start = std::max(start, cycleFrame);
    int16_t sel = LoadI16(m_control->selector);  // the chase refilled the blocks
    m_playingBlock = sel == 0 ? 0 : sel == 1 ? 1 : 2;
    m_cursor = 0;
    m_anchorTick = m_smpteTargetTick;
    m_anchorScaled = static_cast<__int128>(start) * 1000000 * m_timebase;
    m_smpteStartFrame = start;
    m_smpteLocked = true;
    m_playing = true;
    m_audioStarted = true;
    m_extArmed = false;
    m_smpteTargetSet = false;
    int64_t tpc = std::max(m_timebase / 24, 1);
    m_nextClockTick = (m_smpteTargetTick + tpc - 1) / tpc * tpc;
    m_extStarted.store(1);
    if (m_playDataEvent)
        m_playDataEvent->Set();
}

void CSeqCoreBase::HandleInput(int64_t cycleFrame, uint32_t nframes)
{
    // Each event is fetched even when its port has not been started, and only then dropped, so the
    // order of reading is the same either way.
    for (int s = 0; s < MaxPorts; ++s) {
        if (!m_inActive[s].load(std::memory_order_acquire))
            continue;
        uint32_t n = CycleInputCount(s);
        if (n == 0)
            continue;
        bool started = m_inStarted[s].load(std::memory_order_acquire);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t offset;
            const uint8_t* data;
            size_t size;
            if (!CycleInput(s, i, offset, data, size) || size == 0 || !started)
                continue;
            m_activity.fetch_or(1, std::memory_order_relaxed);
            // Keeps the offset inside the cycle. Process has already returned for an empty cycle,
            // so nframes - 1 cannot wrap.
            offset = std::min(offset, nframes - 1);
            if (data[0] == 0xF0)
                HandleSysxInput(s, offset, data, size);
            else
                HandleShortInput(s, cycleFrame + offset, offset, data, size);
        }
    }
}

// Runs one cycle of the device layer. Commands come first, then a pending start, immediate and
// live output, input, the followers and the song; each adds to one event list, which is sorted and
// written at the end. The audio client renders last, when it is settled whether the song plays.
void CSeqCoreBase::Process(int64_t cycleFrame, uint32_t nframes)
{
    auto t0 = std::chrono::steady_clock::now();
    if (nframes == 0)
        return;
    // Read once, so the same observer gets both the beginning and the end of the cycle even if it
    // is replaced meanwhile.
    const CycleObserver observer = m_cycleObserver.load(std::memory_order_acquire);
    if (observer)
        observer(true);
    m_lastCycleFrame.store(cycleFrame, std::memory_order_relaxed);
    CycleBegin(nframes);
    m_eventCount = 0;
    m_eventByteCount = 0;

    SeqCommand c;
    // Commands take effect at the cycle's first frame, before anything is played, so the cycle as
    // a whole runs under the new state.
    while (m_commands.Pop(c))
        ApplyCommand(c, cycleFrame);

    // A busy server may run cycles before the graph has an output's new connection: what goes
    // out then is lost, so sending and the start wait for it, for at most two seconds of the
    // frames the server ran (a peer gone meanwhile never connects).
    bool outputsLive = CycleOutputsConfirmed();
    if (outputsLive) {
        m_unconfirmedFrames = 0;
    } else if (m_unconfirmedFrames >= 2 * static_cast<int64_t>(m_sampleRate)) {
        // Two seconds are counted in frames: 96000 at 48000 Hz. After that the missing connections
        // are given up and the question is asked again.
        CycleForgetUnconfirmed();
        outputsLive = CycleOutputsConfirmed();  // what may not be forgotten waits on
        m_unconfirmedFrames = 0;
    } else {
        m_unconfirmedFrames += nframes;
    }
    if (m_startPending && outputsLive) {
        // Runs on a cycle boundary and in the same cycle as its command if the outputs are ready,
        // so RunPlay below already plays from this frame.
        m_startPending = false;
        StartPlay(m_startTick, cycleFrame);
    }

    // Immediate messages first, in the order they were sent. The long messages an output gets in
    // one cycle take at most half of what its buffer carries (the song's events need the rest); what
    // does not fit goes next cycle, in order, instead of being dropped by the server.
    size_t longBytes[MaxPorts] = {};
    // The message is only looked at here and removed once it has been handled. One that does not
    // fit stays at the front and the order is kept.
    while (const Immediate* im = outputsLive ? m_immediates.Peek() : nullptr) {
        int slot = SlotOfOut(im->handle);
        if (im->longLength > 0) {
            size_t len = im->longLength;
            if (m_eventByteCount + len > m_eventBytes.size() && m_eventByteCount > 0)
                break;  // the pool is full this cycle: the rest goes next cycle, in order
            // The first long message for a port in a cycle passes whatever its size. Held to the
            // half, one larger than that would wait forever and block the queue.
            if (slot >= 0 && longBytes[slot] > 0 && longBytes[slot] + len > CycleOutputRoom(slot) / 2)
                break;
            size_t r = m_longRead.load(std::memory_order_relaxed);
            uint8_t* dst = &m_eventBytes[m_eventByteCount];
            size_t n = std::min(len, m_eventBytes.size() - m_eventByteCount);
            for (size_t i = 0; i < n; ++i)
                dst[i] = m_longFifo[(r + i) % LONG_FIFO_SIZE];
            // The read position moves on even if the port is gone by now. Otherwise the next long
            // message would begin with this one's bytes.
            m_longRead.store(r + len, std::memory_order_release);
            if (slot >= 0 && m_outActive[slot].load(std::memory_order_acquire) && m_eventCount < m_events.size()) {
                OutEvent e{0, m_seq++, static_cast<int16_t>(slot), static_cast<uint16_t>(n),
                           static_cast<uint32_t>(m_eventByteCount)};
                // Events of up to three bytes carry them inline, whatever sent them.
                if (n <= 3) {
                    uint32_t w = 0;
                    std::memcpy(&w, dst, n);
                    e.data = w;
                } else {
                    // Only bytes that an event refers to stay in the pool. A message that was
                    // dropped or fits inline leaves its place to be overwritten.
                    m_eventByteCount += n;
                }
                m_events[m_eventCount++] = e;
                longBytes[slot] += n;
            }
        } else {
            EmitShort(slot, 0, im->message);
        }
        m_immediates.Drop();
    }

    // Live output of the effect chains, at its frame.
    LiveEntry le;
    // What does not fit in the list stays in the ring for a later cycle.
    while (m_liveCount < m_livePending.size() && m_liveRing.Pop(le))
        m_livePending[m_liveCount++] = le;
    for (size_t i = 0; i < m_liveCount;) {
        if (m_livePending[i].frame < cycleFrame + nframes) {
            PlayEntry(m_livePending[i].entry, m_livePending[i].frame - cycleFrame);
            // The last entry takes the place of the one played, so the index stays where it is and
            // that entry is examined next.
            m_livePending[i] = m_livePending[--m_liveCount];
        } else {
            ++i;
        }
    }

    // Input comes before the followers and the song: time code and clocks received in this cycle
    // set the start and the pace that those then use.
    HandleInput(cycleFrame, nframes);
    if (m_clockSource == clockSmpte)
        RunSmpteFollower(cycleFrame, nframes);
    if (m_countingIn && m_outputEnabled)
        RunCountIn(cycleFrame, nframes);
    if (m_playing) {
        RunPlay(cycleFrame, nframes);
        RunMtcOut(cycleFrame, nframes);
    } else if (!m_startPending) {
        // While a start is pending the output is not reported as done, or the program could take
        // the new run for finished before it began.
        SetOutputDone(m_noteOffCount == 0);
    }

    // Each port takes its events in time order, ties in the order they were made.
    std::sort(m_events.begin(), m_events.begin() + static_cast<long>(m_eventCount),
              [](const OutEvent& a, const OutEvent& b) {
                  return a.offset != b.offset ? a.offset < b.offset : a.seq < b.seq;
              });
    for (size_t i = 0; i < m_eventCount; ++i) {
        const OutEvent& e = m_events[i];
        // An event timed beyond the cycle is written on its last frame, as a port takes offsets
        // within the cycle only.
        uint32_t off = static_cast<uint32_t>(std::min<int64_t>(e.offset, nframes - 1));
        if (e.size <= 3) {
            uint8_t b[4];
            std::memcpy(b, &e.data, 4);
            CycleWrite(e.slot, off, b, e.size);
        } else {
            CycleWrite(e.slot, off, &m_eventBytes[e.data], e.size);
        }
    }
    if (m_eventCount)
        m_activity.fetch_or(2, std::memory_order_relaxed);

    // The audio engine renders the same frames, told whether the song plays through them.
    {
        float* const* outs = nullptr;
        const float* const* ins = nullptr;
        int outCount = 0, inCount = 0;
        CycleAudioBuffers(nframes, outs, outCount, ins, inCount);
        // The buffers are silenced first, so without a client, or with one that leaves a channel
        // alone, nothing left over is heard.
        for (int i = 0; i < outCount; ++i)
            std::fill(outs[i], outs[i] + nframes, 0.0f);
        if (ISeqAudioClient* client = m_audClient.load(std::memory_order_acquire)) {
            SeqAudioCycle audio;
            audio.frame = cycleFrame;
            audio.nframes = nframes;
            audio.playing = m_playing;
            audio.started = m_audioStarted;
            audio.outs = outs;
            audio.outCount = outCount;
            audio.ins = ins;
            audio.inCount = inCount;
            audio.insLate = CycleAudioInputsLate();
            client->OnAudioCycle(audio);
        }
        // The start is reported to the client in one cycle only. The flag is cleared even when
        // there is no client, so one attached later is not told of an old start.
        m_audioStarted = false;
    }

    // Measured from the method's entry and including the audio client, since both share the time
    // the device layer allows. Only the longest cycle is kept.
    int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
    if (ns > m_worstCycleNs.load(std::memory_order_relaxed))
        m_worstCycleNs.store(ns, std::memory_order_relaxed);
    if (observer)
        observer(false);
}
