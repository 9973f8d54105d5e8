// A time-ordered queue of MIDI-effect event records: what the renderer takes from the clips, hands
// through a track's plug-ins and writes into the output blocks. Plug-ins see it as IMfxEventQueue.
// Threads: the renderer's queues are used under its render lock, any other by the thread that
// made it; only the reference count is atomic.
#pragma once

#include "engine/MfxInterfaces.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CEvent;

class CMidiEventQueue final : public IMfxEventQueue {
public:
    // Capacity comes in whole granules; growing at least doubles it, and it shrinks to what the
    // count needs once that is half of it or less.
    static constexpr int Granule = 128;

    // Reference count 1; the last Release deletes it.
    static CMidiEventQueue* Create();

    MFXRESULT QueryInterface(const MfxGuid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    MFXRESULT Add(const MfxEvent* event) override;
    MFXRESULT GetCount(int* count) override;
    MFXRESULT GetAt(int index, MfxEvent* event) override;

    // Program side.
    static bool IsValid(const MfxEvent& e);
    // Converts a song event; kinds a plug-in does not see are ignored (true).
    bool AddEvent(const CEvent& event, int port);
    // The record as a song event; false for an index outside the queue.
    bool ToEvent(int index, CEvent& out) const;
    int Count() const { return m_count; }
    int Capacity() const { return static_cast<int>(m_records.size()); }
    const MfxEvent& At(int index) const { return m_records[static_cast<size_t>(index)]; }
    void RemoveRange(int first, int count);
    void Clear() { SetCount(0); }
    void Swap(CMidiEventQueue& other);

private:
    CMidiEventQueue();
    ~CMidiEventQueue() = default;
    // Capacity grows and shrinks in whole granules, always above the count.
    bool SetCount(int count);

    std::atomic<uint32_t> m_refs{1};
    std::vector<MfxEvent> m_records;
    int m_count = 0;
};
