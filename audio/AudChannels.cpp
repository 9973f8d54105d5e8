// Output and input counts of the audio engine.
#include "audio/AudChannels.h"

#include "audio/AudEngine.h"
#include "audio/AudEvent.h"
#include "audio/AudGain.h"
#include "audio/AudRecorder.h"
#include "audio/AudTrack.h"
#include "audio/AudTransport.h"
#include "platform/sys/CritSec.h"

#include <array>
#include <atomic>
#include <map>

struct CAudChannels::State {
    std::atomic<bool> open{false};
    // Held but not owned: nothing here deletes the ports, so they must outlive their use or be set
    // back to null.
    std::atomic<IMidiOutPorts*> midiOut{nullptr};
    std::atomic<int> outputs{0};
    std::atomic<int> inputs{0};
    std::atomic<int> controllerResets{0};

    // One clip waiting to be taken. It has no destructor, so whoever removes an entry must hand
    // the event on or destroy it.
    struct Recorded {
        int64_t start;
        int pass;
        CAudEvent* event;
    };
    // Guards armed and recorded: the user-interface thread arms and takes, the disk thread adds.
    mutable CMutex recordLock;
    // One track per input: arming an input again replaces the track it records for.
    std::map<int, int> armed GUARDED_BY(recordLock);  // input -> track
    std::map<int, std::vector<Recorded>> recorded GUARDED_BY(recordLock);

    // Read by the process cycle without locks.
    std::atomic<bool> monitor{false};
    // The output each input is monitored on, -1 for none. It is sized by MaxInputs rather than by
    // the current input count, so an index stays valid when SetCounts changes that count.
    std::array<std::atomic<int>, CAudRecorder::MaxInputs> monitorOutput;

    // Output 0 is a real output, so the routes have to start at -1; zeroed ones would send every
    // input to the first output.
    State()
    {
        for (auto& o : monitorOutput)
            o.store(-1);
    }
    ~State()
    {
        // Clips never taken are the channels' to free.
        for (auto& [input, clips] : recorded)
            for (const Recorded& r : clips)
                CAudEvent::Destroy(r.event);
    }
};

CAudChannels::CAudChannels() : m_s(std::make_unique<State>()) {}
// Defined here, where State is complete, because the unique_ptr in the header cannot delete an
// incomplete type.
CAudChannels::~CAudChannels() = default;

// An input outside the table is ignored, and any negative output is stored as -1. The check is
// against MaxInputs, so a route may be set whatever the current input count is.
void CAudChannels::SetInputMonitorOutput(int input, int output)
{
    if (input >= 0 && input < CAudRecorder::MaxInputs)
        m_s->monitorOutput[static_cast<size_t>(input)].store(output < 0 ? -1 : output, std::memory_order_relaxed);
}

int CAudChannels::GetInputMonitorOutput(int input) const
{
    if (input < 0 || input >= CAudRecorder::MaxInputs)
        return -1;
    return m_s->monitorOutput[static_cast<size_t>(input)].load(std::memory_order_relaxed);
}

void CAudChannels::EnableInputMonitor(bool on) { m_s->monitor.store(on); }
bool CAudChannels::IsInputMonitorEnabled() const { return m_s->monitor.load(std::memory_order_relaxed); }

int CAudChannels::GetMainBusCount() const { return GetOutputCount(); }
std::string CAudChannels::GetMainBusDescription(int bus) const { return GetOutputDescription(bus); }
// Two sides for each stereo output: output 1 has meters 2 (left) and 3 (right).
int CAudChannels::GetOutputMeterCount() const { return 2 * GetOutputCount(); }
int CAudChannels::GetInputMeterCount() const { return GetInputCount(); }

// The caller's array must hold GetOutputMeterCount() floats, so 2 outputs need 4. Reading takes
// the peaks, so a second reader would see only what came after the first. Without a transport
// every meter reads as silence.
void CAudChannels::GetOutputMeters(float* db)
{
    const int n = GetOutputMeterCount();
    for (int i = 0; i < n; ++i)
        db[i] = static_cast<float>(m_transport ? m_transport->TakeOutputPeakDb(i) : AudGainToDb(0));
}

void CAudChannels::GetInputMeters(float* db)
{
    const int n = GetInputMeterCount();
    for (int i = 0; i < n; ++i)
        db[i] = static_cast<float>(m_transport ? m_transport->TakeInputPeakDb(i) : AudGainToDb(0));
}

int CAudChannels::GetOutputCount() const { return m_s->outputs.load(); }
int CAudChannels::GetInputCount() const { return m_s->inputs.load(); }

void CAudChannels::SetOpen(bool open) { m_s->open.store(open); }
bool CAudChannels::IsOpen() const { return m_s->open.load(); }
void CAudChannels::SetMidiOutPorts(IMidiOutPorts* ports) { m_s->midiOut.store(ports); }
IMidiOutPorts* CAudChannels::GetMidiOutPorts() const { return m_s->midiOut.load(); }

bool CAudChannels::IsHardwareInstalled() const { return IsOpen() && GetOutputCount() > 0; }

std::string CAudChannels::GetOutputDescription(int channel) const
{
    return channel >= 0 && channel < GetOutputCount() ? "Audio " + std::to_string(channel + 1) : std::string();
}

// Negative counts become 0, so the range checks and meter loops here never work with a negative
// bound.
void CAudChannels::SetCounts(int outputs, int inputs)
{
    m_s->outputs.store(outputs < 0 ? 0 : outputs);
    m_s->inputs.store(inputs < 0 ? 0 : inputs);
}

void CAudChannels::ResetControllers() { m_s->controllerResets.fetch_add(1); }
int CAudChannels::GetControllerResetCount() const { return m_s->controllerResets.load(); }

std::string CAudChannels::GetInputDescription(int input) const
{
    if (input < 0 || input >= GetInputCount())
        return std::string();
    return "Input " + std::to_string(input + 1);
}

// Fails only for an input beyond the current count. Disarming also drops the monitor route, so an
// input armed again stays unmonitored until a route is set. Clips already recorded are left alone
// either way.
bool CAudChannels::ArmRecord(int input, int track, bool on)
{
    if (input < 0 || input >= GetInputCount())
        return false;
    CMutexLock lock(m_s->recordLock);
    if (on) {
        m_s->armed[input] = track;
    } else {
        m_s->armed.erase(input);
        // Fine to call with recordLock held, since the route is an atomic and the call takes no
        // lock.
        SetInputMonitorOutput(input, -1);
    }
    return true;
}

bool CAudChannels::IsArmedForRecord(int input) const
{
    CMutexLock lock(m_s->recordLock);
    return m_s->armed.count(input) != 0;
}

// The clip is the channels' from the call on: every false return for a non-null clip has destroyed
// it, so the caller must not touch it afterwards. The bound is MaxInputs, not the current count,
// so a clip still finds its place when the count shrank during the recording.
bool CAudChannels::AddRecordedEvent(int input, int64_t startSample, CAudEvent* event, int pass)
{
    if (!event)
        return false;
    if (input < 0 || input >= CAudRecorder::MaxInputs) {
        CAudEvent::Destroy(event);
        return false;
    }
    CMutexLock lock(m_s->recordLock);
    // Making the map entry or growing the vector can throw, in both cases before the clip is
    // stored, so destroying it in the handler frees it exactly once.
    try {
        m_s->recorded[input].push_back({startSample, pass, event});
    } catch (...) {
        CAudEvent::Destroy(event);
        return false;
    }
    return true;
}

bool CAudChannels::GetRecordEvents(int input, CAudTrack& scratch, std::vector<int64_t>& starts, std::vector<int>* passes)
{
    // The clips are moved out under the lock and handled after it, so the disk thread does not
    // wait while the scratch track is filled.
    std::vector<State::Recorded> taken;
    {
        CMutexLock lock(m_s->recordLock);
        auto it = m_s->recorded.find(input);
        if (it == m_s->recorded.end())
            return false;
        taken.swap(it->second);
        m_s->recorded.erase(it);
    }
    // Reached only when the input had an entry; on the early return above, starts and passes keep
    // what they held.
    starts.clear();
    if (passes)
        passes->clear();
    bool room = true;
    try {
        // With the space reserved up front, the push_backs below cannot throw, so no clip lands in
        // the scratch track without its start. When reserving fails, every clip is destroyed
        // instead.
        starts.reserve(taken.size());
        if (passes)
            passes->reserve(taken.size());
    } catch (...) {
        room = false;
    }
    for (const State::Recorded& r : taken) {
        bool added = false;
        try {
            added = room && scratch.Add(r.event);
        } catch (...) {
        }
        // A refused clip leaves no start or pass either, which keeps the lists in step: of three
        // clips with the second refused, two starts and two passes remain.
        if (!added) {
            CAudEvent::Destroy(r.event);
            continue;
        }
        starts.push_back(r.start);
        if (passes)
            passes->push_back(r.pass);
    }
    return scratch.GetLength() > 0;
}
