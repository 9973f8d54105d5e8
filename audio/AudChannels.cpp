// Output and input counts of the audio engine.
#include "audio/AudChannels.h"

#include "audio/AudEngine.h"
#include "audio/AudEvent.h"
#include "audio/AudRecorder.h"
#include "audio/AudTrack.h"

#include <array>
#include <atomic>
#include <map>
#include <mutex>

namespace {
std::atomic<int> g_outputs{0};
std::atomic<int> g_inputs{0};
std::atomic<int> g_controllerResets{0};

struct Recorded {
    int64_t start;
    int pass;
    CAudEvent* event;
};
std::mutex g_recordLock;
std::map<int, int> g_armed;   // input -> track
std::map<int, std::vector<Recorded>> g_recorded;

std::atomic<bool> g_monitor{false};
struct MonitorRoutes {
    std::array<std::atomic<int>, CAudRecorder::MaxInputs> output;
    MonitorRoutes()
    {
        for (auto& o : output)
            o.store(-1);
    }
};
MonitorRoutes g_monitorRoutes;
} // namespace

void CAudChannels::SetInputMonitorOutput(int input, int output)
{
    if (input >= 0 && input < CAudRecorder::MaxInputs)
        g_monitorRoutes.output[static_cast<size_t>(input)].store(output < 0 ? -1 : output, std::memory_order_relaxed);
}

int CAudChannels::GetInputMonitorOutput(int input)
{
    if (input < 0 || input >= CAudRecorder::MaxInputs)
        return -1;
    return g_monitorRoutes.output[static_cast<size_t>(input)].load(std::memory_order_relaxed);
}

void CAudChannels::EnableInputMonitor(bool on) { g_monitor.store(on); }
bool CAudChannels::IsInputMonitorEnabled() { return g_monitor.load(std::memory_order_relaxed); }

int CAudChannels::GetMainBusCount() { return GetOutputCount(); }
std::string CAudChannels::GetMainBusDescription(int bus) { return AudGetOutputDescription(bus); }
int CAudChannels::GetOutputMeterCount() { return 2 * GetOutputCount(); }
int CAudChannels::GetInputMeterCount() { return GetInputCount(); }

void CAudChannels::GetOutputMeters(float* db)
{
    const int n = GetOutputMeterCount();
    for (int i = 0; i < n; ++i)
        db[i] = static_cast<float>(AudTakeOutputPeakDb(i));
}

void CAudChannels::GetInputMeters(float* db)
{
    const int n = GetInputMeterCount();
    for (int i = 0; i < n; ++i)
        db[i] = static_cast<float>(AudTakeInputPeakDb(i));
}

int CAudChannels::GetOutputCount() { return g_outputs.load(); }
int CAudChannels::GetInputCount() { return g_inputs.load(); }

void CAudChannels::SetCounts(int outputs, int inputs)
{
    g_outputs.store(outputs < 0 ? 0 : outputs);
    g_inputs.store(inputs < 0 ? 0 : inputs);
}

void CAudChannels::ResetControllers() { g_controllerResets.fetch_add(1); }
int CAudChannels::GetControllerResetCount() { return g_controllerResets.load(); }

std::string CAudChannels::GetInputDescription(int input)
{
    if (input < 0 || input >= GetInputCount())
        return std::string();
    return "Input " + std::to_string(input + 1);
}

bool CAudChannels::ArmRecord(int input, int track, bool on)
{
    if (input < 0 || input >= GetInputCount())
        return false;
    std::lock_guard lock(g_recordLock);
    if (on) {
        g_armed[input] = track;
    } else {
        g_armed.erase(input);
        SetInputMonitorOutput(input, -1);
    }
    return true;
}

bool CAudChannels::IsArmedForRecord(int input)
{
    std::lock_guard lock(g_recordLock);
    return g_armed.count(input) != 0;
}

bool CAudChannels::AddRecordedEvent(int input, int64_t startSample, CAudEvent* event, int pass)
{
    if (!event)
        return false;
    if (input < 0 || input >= CAudRecorder::MaxInputs) {
        CAudEvent::Destroy(event);
        return false;
    }
    std::lock_guard lock(g_recordLock);
    try {
        g_recorded[input].push_back({startSample, pass, event});
    } catch (...) {
        CAudEvent::Destroy(event);
        return false;
    }
    return true;
}

bool CAudChannels::GetRecordEvents(int input, CAudTrack& scratch, std::vector<int64_t>& starts, std::vector<int>* passes)
{
    std::vector<Recorded> taken;
    {
        std::lock_guard lock(g_recordLock);
        auto it = g_recorded.find(input);
        if (it == g_recorded.end())
            return false;
        taken.swap(it->second);
        g_recorded.erase(it);
    }
    starts.clear();
    if (passes)
        passes->clear();
    bool room = true;
    try {
        starts.reserve(taken.size());
        if (passes)
            passes->reserve(taken.size());
    } catch (...) {
        room = false;
    }
    for (const Recorded& r : taken) {
        bool added = false;
        try {
            added = room && scratch.Add(r.event);
        } catch (...) {
        }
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
