// Output and input counts of the audio engine.
#include "audio/AudChannels.h"

#include "audio/AudEvent.h"
#include "audio/AudTrack.h"

#include <atomic>
#include <map>
#include <mutex>

namespace {
std::atomic<int> g_outputs{0};
std::atomic<int> g_inputs{0};
std::atomic<int> g_controllerResets{0};

struct Recorded {
    int64_t start;
    CAudEvent* event;
};
std::mutex g_recordLock;
std::map<int, int> g_armed;   // input -> track
std::map<int, std::vector<Recorded>> g_recorded;
} // namespace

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
    if (on)
        g_armed[input] = track;
    else
        g_armed.erase(input);
    return true;
}

bool CAudChannels::IsArmedForRecord(int input)
{
    std::lock_guard lock(g_recordLock);
    return g_armed.count(input) != 0;
}

bool CAudChannels::AddRecordedEvent(int input, int64_t startSample, CAudEvent* event)
{
    if (!event)
        return false;
    std::lock_guard lock(g_recordLock);
    if (!g_armed.count(input)) {
        CAudEvent::Destroy(event);
        return false;
    }
    try {
        g_recorded[input].push_back({startSample, event});
    } catch (...) {
        CAudEvent::Destroy(event);
        return false;
    }
    return true;
}

bool CAudChannels::GetRecordEvents(int input, CAudTrack& scratch, std::vector<int64_t>& starts)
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
    for (const Recorded& r : taken) {
        bool added = false;
        try {
            starts.push_back(r.start);
            added = scratch.Add(r.event);
        } catch (...) {
        }
        if (!added) {
            if (starts.size() > static_cast<size_t>(scratch.GetLength()))
                starts.pop_back();
            CAudEvent::Destroy(r.event);
        }
    }
    return scratch.GetLength() > 0;
}
