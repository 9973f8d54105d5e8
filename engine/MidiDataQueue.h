// A time-ordered queue of live input messages for the echo path through a track's plug-ins;
// plug-ins see it as IMfxDataQueue.
// Threads: a queue is made for one pass (live input on the input thread, a plug-in run) and used
// by that thread alone; only the reference count is atomic.
#pragma once

#include "engine/MfxInterfaces.h"

#include <atomic>
#include <vector>

class CMidiDataQueue final : public IMfxDataQueue {
public:
    // Reference count 1; the last Release deletes it.
    static CMidiDataQueue* Create();

    MFXRESULT QueryInterface(const MfxGuid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    MFXRESULT Add(const MfxData* data) override;
    MFXRESULT GetCount(int* count) override;
    MFXRESULT GetAt(int index, MfxData* data) override;

    int Count() const { return static_cast<int>(m_records.size()); }
    const MfxData& At(int index) const { return m_records[static_cast<size_t>(index)]; }
    MfxData& At(int index) { return m_records[static_cast<size_t>(index)]; }
    void Clear() { m_records.clear(); }
    void Swap(CMidiDataQueue& other) { m_records.swap(other.m_records); }

private:
    CMidiDataQueue() { m_records.reserve(128); }
    ~CMidiDataQueue() = default;

    std::atomic<uint32_t> m_refs{1};
    std::vector<MfxData> m_records;
};
