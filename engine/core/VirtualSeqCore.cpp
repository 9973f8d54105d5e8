// The sequencer core with a manual frame clock and captured output (see VirtualSeqCore.h).
#include "engine/core/VirtualSeqCore.h"

#include <algorithm>

// Runs the sequencer core against simulated devices held in memory, with time that moves only when
// Advance is called. Advance runs Process one period at a time under m_cycle, then records the
// audio buffers and moves m_frame on. Injected MIDI waits per device until CycleBegin hands the
// due messages to the slots opened on that device, and CycleWrite files output under the slot's
// device with its absolute frame. Audio input comes from signals placed at a frame, and played
// audio gathers in m_audPlayed until it is taken or cleared. The period is kept at 1 or more,
// because Advance's loop ends only if each pass uses up frames.
CVirtualSeqCore::CVirtualSeqCore(std::vector<std::string> outDevices, std::vector<std::string> inDevices,
                                 uint32_t sampleRate, uint32_t period)
    : m_outDevices(std::move(outDevices)), m_inDevices(std::move(inDevices)), m_rate(sampleRate),
      m_period(std::max<uint32_t>(period, 1))
{
    // -1 marks a closed slot, since device 0 is a valid id; CycleBegin and CycleWrite skip slots
    // below 0.
    m_outSlotDevice.fill(-1);
    m_inSlotDevice.fill(-1);
}

bool CVirtualSeqCore::BackendOpen(std::vector<std::string>& outDevices, std::vector<std::string>& inDevices)
{
    if (m_serverMissing)
        return false;
    outDevices = m_outDevices;
    inDevices = m_inDevices;
    return true;
}

bool CVirtualSeqCore::BackendOpenOut(int slot, int32_t deviceId)
{
    // A refused open leaves the slot's device as it was.
    if (m_broken[deviceId])
        return false;
    m_outSlotDevice[slot] = deviceId;
    return true;
}

void CVirtualSeqCore::BackendCloseOut(int slot) { m_outSlotDevice[slot] = -1; }

bool CVirtualSeqCore::BackendOpenIn(int slot, int32_t deviceId)
{
    m_inSlotDevice[slot] = deviceId;
    return true;
}

void CVirtualSeqCore::BackendCloseIn(int slot) { m_inSlotDevice[slot] = -1; }

void CVirtualSeqCore::Advance(int64_t frames)
{
    // Only whole periods run, so the count is rounded up: Advance(100) with a period of 64 runs
    // two cycles and moves the clock 128 frames.
    while (frames > 0) {
        uint32_t n = m_period;
        const int64_t frame = m_frame.load(std::memory_order_relaxed);
        {
            // Taken anew for each period, so another thread can open or close audio between two
            // cycles but not during one.
            std::lock_guard<std::mutex> cycle(m_cycle);
            Process(frame, n);
            for (size_t i = 0; i < m_audOut.size(); ++i)
                m_audPlayed[i].insert(m_audPlayed[i].end(), m_audOut[i].begin(), m_audOut[i].begin() + n);
        }
        // Moved on only after Process, so that everything within the cycle reads the frame it
        // began at.
        m_frame.store(frame + n, std::memory_order_release);
        frames -= n;
    }
}

void CVirtualSeqCore::WaitForCycle()
{
    // Taking the lock and dropping it at once is the wait: a cycle that was running has ended by
    // then, though another may start straight after.
    std::lock_guard<std::mutex> cycle(m_cycle);
}

void CVirtualSeqCore::Inject(int32_t inDevice, int64_t frame, std::vector<uint8_t> bytes)
{
    auto& list = m_pending[inDevice];
    // Keeps the list sorted by frame, which CycleBegin's search relies on; messages with equal
    // frames stay in the order they were injected.
    auto at = std::upper_bound(list.begin(), list.end(), frame,
                               [](int64_t f, const Pending& p) { return f < p.frame; });
    list.insert(at, {frame, std::move(bytes)});
}

const std::vector<CVirtualSeqCore::Captured>& CVirtualSeqCore::GetCaptured(int32_t outDevice) const
{
    static const std::vector<Captured> none;
    auto it = m_captured.find(outDevice);
    return it == m_captured.end() ? none : it->second;
}

std::vector<CVirtualSeqCore::Captured> CVirtualSeqCore::TakeCaptured(int32_t outDevice)
{
    std::vector<Captured> out;
    // The swap leaves the device's list empty, so the next call returns only what was written
    // since.
    out.swap(m_captured[outDevice]);
    return out;
}

void CVirtualSeqCore::CycleBegin(uint32_t nframes)
{
    m_cycleFrames = nframes;
    const int64_t frame = m_frame.load(std::memory_order_relaxed);
    for (int s = 0; s < MaxPorts; ++s) {
        // Emptied before the device is checked, so a slot closed since the last cycle does not
        // deliver its old input again.
        m_cycleInput[s].clear();
        int32_t dev = m_inSlotDevice[s];
        if (dev < 0)
            continue;
        auto it = m_pending.find(dev);
        if (it == m_pending.end())
            continue;
        auto& list = it->second;
        // Input that arrived before the port opened or late is taken at the cycle's start.
        auto end = std::find_if(list.begin(), list.end(),
                                [&](const Pending& p) { return p.frame >= frame + nframes; });
        // The copies hold offsets into the cycle instead of absolute frames. With a cycle of 64 at
        // frame 1000, a message for 990 gets offset 0, one for 1010 gets 10, and one for 1064
        // waits for the next cycle.
        for (auto p = list.begin(); p != end; ++p)
            m_cycleInput[s].push_back({std::max(p->frame, frame) - frame, p->bytes});
        list.erase(list.begin(), end);
    }
}

uint32_t CVirtualSeqCore::CycleInputCount(int slot) { return static_cast<uint32_t>(m_cycleInput[slot].size()); }

bool CVirtualSeqCore::CycleInput(int slot, uint32_t index, uint32_t& offset, const uint8_t*& data, size_t& size)
{
    if (index >= m_cycleInput[slot].size())
        return false;
    const Pending& p = m_cycleInput[slot][index];
    offset = static_cast<uint32_t>(p.frame);
    // Points into the slot's list, so it holds only until the next CycleBegin clears it.
    data = p.bytes.data();
    size = p.bytes.size();
    return true;
}

void CVirtualSeqCore::CycleWrite(int slot, uint32_t offset, const uint8_t* data, size_t size)
{
    int32_t dev = m_outSlotDevice[slot];
    if (dev < 0)
        return;
    m_captured[dev].push_back({m_frame.load(std::memory_order_relaxed) + offset, std::vector<uint8_t>(data, data + size)});
}

// ---- audio ports ----------------------------------------------------------------------------

void CVirtualSeqCore::BackendOpenAudio(int32_t outputs, int32_t inputs, SeqAudioPorts& got)
{
    std::lock_guard<std::mutex> cycle(m_cycle);
    outputs = std::clamp(outputs, 0, 32);
    inputs = std::clamp(inputs, 0, 32);
    // Each stereo output takes two neighbouring buffers: output 1 has indices 2 and 3, the sides
    // GetAudioOutput counts by.
    m_audOut.assign(static_cast<size_t>(outputs) * 2, std::vector<float>(m_period));
    m_audIn.assign(static_cast<size_t>(inputs), std::vector<float>(m_period));
    m_audOutPtr.clear();
    for (auto& b : m_audOut)
        m_audOutPtr.push_back(b.data());
    m_audInPtr.clear();
    for (auto& b : m_audIn)
        m_audInPtr.push_back(b.data());
    m_audPlayed.assign(m_audOut.size(), {});
    m_audioStart = m_frame.load();
    got.stereoOutputs = outputs;
    got.monoInputs = inputs;
    got.captureLatency = m_captureLatency;
}

void CVirtualSeqCore::BackendCloseAudio()
{
    // The mutex is not recursive, so this must not be called from within a cycle. m_audPlayed is
    // left alone, and what was played can still be read after closing.
    std::lock_guard<std::mutex> cycle(m_cycle);
    m_audOut.clear();
    m_audIn.clear();
    m_audOutPtr.clear();
    m_audInPtr.clear();
}

void CVirtualSeqCore::CycleAudioBuffers(uint32_t nframes, float* const*& outs, int& outCount, const float* const*& ins,
                                        int& inCount)
{
    // The test's clock thread runs the cycle: buffers may grow with the period.
    for (size_t i = 0; i < m_audOut.size(); ++i) {
        // Growing may move the samples, so the pointer is fetched again afterwards.
        if (m_audOut[i].size() < nframes)
            m_audOut[i].resize(nframes);
        m_audOutPtr[i] = m_audOut[i].data();
    }
    const int64_t frame = m_frame.load(std::memory_order_relaxed);
    for (size_t i = 0; i < m_audIn.size(); ++i) {
        auto& b = m_audIn[i];
        if (b.size() < nframes)
            b.resize(nframes);
        // The buffer still holds the last cycle's samples; frames outside the signal must read as
        // silence.
        std::fill(b.begin(), b.end(), 0.0f);
        auto it = m_audSignal.find(static_cast<int>(i));
        if (it != m_audSignal.end())
            for (uint32_t f = 0; f < nframes; ++f) {
                // Position within the signal. For 100 samples placed at frame 1000, a cycle of 64
                // at 960 is silent up to f = 39 and reads sample 0 at f = 40; the next, at 1024,
                // starts with sample 24.
                const int64_t at = frame + f - it->second.first;
                if (at >= 0 && at < static_cast<int64_t>(it->second.second.size()))
                    b[f] = it->second.second[static_cast<size_t>(at)];
            }
        m_audInPtr[i] = b.data();
    }
    outs = m_audOutPtr.data();
    outCount = static_cast<int>(m_audOutPtr.size());
    ins = m_audInPtr.data();
    inCount = static_cast<int>(m_audInPtr.size());
}

const std::vector<float>& CVirtualSeqCore::GetAudioOutput(int side) const
{
    static const std::vector<float> none;
    return side >= 0 && side < static_cast<int>(m_audPlayed.size()) ? m_audPlayed[static_cast<size_t>(side)] : none;
}

std::vector<float> CVirtualSeqCore::TakeAudioOutput(int side)
{
    std::vector<float> out;
    if (side >= 0 && side < static_cast<int>(m_audPlayed.size()))
        out.swap(m_audPlayed[static_cast<size_t>(side)]);
    return out;
}

void CVirtualSeqCore::ClearAudioOutput()
{
    // Only the contents go; the list for each side stays, because Advance appends to it by index.
    for (auto& p : m_audPlayed)
        p.clear();
    m_audioStart = m_frame.load();
}

void CVirtualSeqCore::SetAudioInput(int input, int64_t frame, std::vector<float> samples)
{
    std::lock_guard<std::mutex> cycle(m_cycle);
    // Replaces any signal the input had, under the lock because CycleAudioBuffers reads it during
    // a cycle.
    m_audSignal[input] = {frame, std::move(samples)};
}
