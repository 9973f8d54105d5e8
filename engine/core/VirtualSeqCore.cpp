// The sequencer core with a manual frame clock and captured output (see VirtualSeqCore.h).
#include "engine/core/VirtualSeqCore.h"

#include <algorithm>

CVirtualSeqCore::CVirtualSeqCore(std::vector<std::string> outDevices, std::vector<std::string> inDevices,
                                 uint32_t sampleRate, uint32_t period)
    : m_outDevices(std::move(outDevices)), m_inDevices(std::move(inDevices)), m_rate(sampleRate),
      m_period(std::max<uint32_t>(period, 1))
{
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
    while (frames > 0) {
        uint32_t n = m_period;
        const int64_t frame = m_frame.load(std::memory_order_relaxed);
        {
            std::lock_guard<std::mutex> cycle(m_cycle);
            Process(frame, n);
        }
        m_frame.store(frame + n, std::memory_order_release);
        frames -= n;
    }
}

void CVirtualSeqCore::WaitForCycle()
{
    std::lock_guard<std::mutex> cycle(m_cycle);
}

void CVirtualSeqCore::Inject(int32_t inDevice, int64_t frame, std::vector<uint8_t> bytes)
{
    auto& list = m_pending[inDevice];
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
    out.swap(m_captured[outDevice]);
    return out;
}

void CVirtualSeqCore::CycleBegin(uint32_t nframes)
{
    m_cycleFrames = nframes;
    const int64_t frame = m_frame.load(std::memory_order_relaxed);
    for (int s = 0; s < MaxPorts; ++s) {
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
