// Test and benchmark helpers for the sequencer core: a reference tick-to-frame conversion and a
// small block feeder that plays a list of entries the way the program's play thread does.
#pragma once

#include "engine/core/SeqCore.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace seqtest {

// Tempo changes as (tick, hundredths of BPM); the frame of a tick the way the tempo map gives it.
struct TempoRef {
    int32_t ppq = 480;
    uint32_t rate = 48000;
    std::vector<std::pair<int32_t, int32_t>> changes{{0, 12000}};

    int32_t TempoAt(int64_t tick) const
    {
        int32_t t = changes[0].second;
        for (auto& [at, tempo] : changes)
            if (at <= tick)
                t = tempo;
        return t;
    }
    static int64_t UsPerQuarter(int32_t tempo) { return (6000000000LL + tempo / 2) / tempo; }
    int64_t Time(int64_t tick) const  // microseconds times PPQ
    {
        int64_t acc = 0;
        for (size_t i = 0; i < changes.size(); ++i) {
            int64_t next = i + 1 < changes.size() ? changes[i + 1].first : INT64_MAX;
            int64_t endTick = std::min<int64_t>(tick, next);
            if (endTick > changes[i].first)
                acc += (endTick - changes[i].first) * UsPerQuarter(changes[i].second);
            if (tick < next)
                break;
        }
        return acc;
    }
    int64_t Samples(int64_t tick) const
    {
        __int128 d = static_cast<__int128>(1000000) * ppq;
        return static_cast<int64_t>((static_cast<__int128>(Time(tick)) * rate + d / 2) / d);
    }
    // Tempo entries of the block format, for every change after tick 0.
    std::vector<SeqBlockEntry> TempoEntries() const
    {
        std::vector<SeqBlockEntry> out;
        for (auto& [tick, tempo] : changes)
            if (tick > 0)
                out.push_back({tick, (SEQ_ENTRY_TEMPO << 28) | static_cast<uint32_t>(tempo), 0, 0, 0});
        return out;
    }
};

inline SeqBlockEntry Note(int32_t tick, uint32_t device, uint8_t ch, uint8_t key, uint8_t vel, uint16_t dur,
                          int16_t track = 0)
{
    return {tick, (SEQ_ENTRY_SHORT << 28) | (0x90u | ch) | (uint32_t(key) << 8) | (uint32_t(vel) << 16), track,
            device, dur};
}
inline SeqBlockEntry Short(int32_t tick, uint32_t device, uint32_t msg, int16_t track = 0)
{
    return {tick, (SEQ_ENTRY_SHORT << 28) | msg, track, device, 0};
}

// Feeds sorted entries into the two output blocks, blockTicks at a time (fewer when a block
// would overflow). Tempo entries sort before other entries of their tick.
class BlockFeeder {
public:
    BlockFeeder(ISeqCore& core, std::vector<SeqBlockEntry> entries, int32_t endTick, int32_t blockTicks)
        : m_core(core), m_entries(std::move(entries)), m_end(endTick), m_span(blockTicks)
    {
        std::stable_sort(m_entries.begin(), m_entries.end(), [](const SeqBlockEntry& a, const SeqBlockEntry& b) {
            if (a.tick != b.tick)
                return a.tick < b.tick;
            return (a.message >> 28) == SEQ_ENTRY_TEMPO && (b.message >> 28) != SEQ_ENTRY_TEMPO;
        });
        m_control = static_cast<SeqPlayControl*>(core.Seq16MapBlock(core.Seq16GetPlayControl(), 24, 1));
        m_a = static_cast<SeqOutputBlock*>(core.Seq16MapBlock(m_control->blockA, 65524, 1));
        m_b = static_cast<SeqOutputBlock*>(core.Seq16MapBlock(m_control->blockB, 65524, 1));
    }

    // The seek: block A from the start tick, selector 1.
    void Seek(int32_t from)
    {
        Store(m_a->ready, 0);
        Store(m_b->ready, 0);
        Store(m_control->selector, 0);
        m_next = from;
        m_index = 0;
        while (m_index < m_entries.size() && m_entries[m_index].tick < from)
            ++m_index;
        Fill(*m_a, true);
        Store(m_control->selector, 1);
    }
    // The pump: fills the block that is not playing when it is free. False once all is written.
    bool Pump()
    {
        std::lock_guard lock(m_lock);
        int16_t sel = Load(m_control->selector);
        if (sel == 0)
            return true;
        SeqOutputBlock& next = sel == 1 ? *m_b : *m_a;
        if (m_next >= m_end)
            return false;
        if (Load(next.ready) == 0)
            Fill(next, false);
        return true;
    }
    bool Done() const { return m_next >= m_end; }

private:
    static int16_t Load(int16_t& v) { return std::atomic_ref<int16_t>(v).load(std::memory_order_acquire); }
    static void Store(int16_t& v, int16_t x) { std::atomic_ref<int16_t>(v).store(x, std::memory_order_release); }

    void Fill(SeqOutputBlock& b, bool seek)
    {
        int32_t to = std::min(m_next + m_span, m_end);
        size_t i = m_index;
        uint16_t n = 0;
        while (i < m_entries.size() && m_entries[i].tick < to) {
            if (n == SeqOutputBlock::MaxEntries) {
                // Cut the block before the tick that does not fit.
                to = m_entries[i].tick;
                while (n > 0 && b.entries[n - 1].tick >= to) {
                    --n;
                    --i;
                }
                break;
            }
            b.entries[n++] = m_entries[i++];
        }
        b.fromTick = m_next;
        b.toTick = to;
        b.seek = seek ? 1 : 0;
        b.loopRestart = 0;
        b.loopEnd = 0;
        b.reserved = 0;
        b.count = n;
        m_index = i;
        m_next = to;
        Store(b.ready, 1);
    }

    ISeqCore& m_core;
    std::vector<SeqBlockEntry> m_entries;
    int32_t m_end, m_span;
    int32_t m_next = 0;
    size_t m_index = 0;
    std::mutex m_lock;
    SeqPlayControl* m_control;
    SeqOutputBlock* m_a;
    SeqOutputBlock* m_b;
};

}  // namespace seqtest
