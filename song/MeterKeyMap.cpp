// Meter/key map storage, edits and measure:beat:tick conversions.
#include "song/MeterKeyMap.h"
#include "song/SeqHeap.h"
#include "song/TimeMapRangeEdit.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

namespace {

// Measures start at 1.
using MeterKeyRangeEdit = TimeMapRangeEdit<CMeterKeyMap, MeterKeyEntry, &MeterKeyEntry::measure,
                                           1, &CMeterKeyMap::IndexAtMeasure>;

constexpr int kMeterKeyTimebase = 120;

int SaturateInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// At least one tick per beat whatever the timebase, so that no conversion divides by zero after
// a change to a small timebase.
int TicksPerBeatFor(int timebase, int beatValue)
{
    if (beatValue < 0)
        beatValue = 0;
    if (beatValue > 30)
        return 1;
    return std::max((timebase * 4) >> beatValue, 1);
}

} // namespace

// ---- lifetime -------------------------------------------------------------------------------

CMeterKeyMap* CMeterKeyMap::Create(ITimeMapHost* song)
{
    CMeterKeyMap* map = new (std::nothrow) CMeterKeyMap(song);
    if (!map)
        return nullptr;
    if (!map->Reserve(1)) {
        delete map;
        return nullptr;
    }
    map->m_pEntries[0] = MeterKeyEntry{};
    map->m_count = 1;
    map->Recalc(0);
    return map;
}

CMeterKeyMap* CMeterKeyMap::Clone(ITimeMapHost* song) const
{
    CMeterKeyMap* map = new (std::nothrow) CMeterKeyMap(song);
    if (!map)
        return nullptr;
    if (!map->Reserve(m_count)) {
        delete map;
        return nullptr;
    }
    std::memcpy(map->m_pEntries, m_pEntries, sizeof(MeterKeyEntry) * m_count);
    map->m_count = m_count;
    map->Recalc(0);
    return map;
}

void CMeterKeyMap::Destroy(CMeterKeyMap* map)
{
    delete map;
}

CMeterKeyMap::~CMeterKeyMap()
{
    SeqHeapFree(ESeqHeap::MeterKey, m_pEntries, sizeof(MeterKeyEntry) * m_capacity);
}

bool CMeterKeyMap::Reserve(int count)
{
    return SeqHeapReserve(ESeqHeap::MeterKey, m_pEntries, m_capacity, count);
}

void CMeterKeyMap::ShrinkToFit()
{
    SeqHeapShrinkToFit(ESeqHeap::MeterKey, m_pEntries, m_capacity, m_count);
}

void CMeterKeyMap::Swap(CMeterKeyMap& other)
{
    std::swap(m_count, other.m_count);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_pEntries, other.m_pEntries);
}

bool CMeterKeyMap::Differs(const CMeterKeyMap& other) const
{
    return m_count != other.m_count ||
           std::memcmp(m_pEntries, other.m_pEntries, sizeof(MeterKeyEntry) * m_count) != 0;
}

CSeq* CMeterKeyMap::GetSong() const
{
    return m_pHost ? m_pHost->GetHostSong() : nullptr;
}

int CMeterKeyMap::Timebase() const
{
    const int ppq = m_pHost ? m_pHost->GetHostTimebase() : kMeterKeyTimebase;
    return ppq > 0 ? ppq : kMeterKeyTimebase;
}

// ---- entries --------------------------------------------------------------------------------

// A meter of no beats or of beats too short for a tick would end in a division by zero.
MeterKeyEntry CMeterKeyMap::Sanitized(MeterKeyEntry entry) const
{
    entry.measure = std::max(entry.measure, 1);
    entry.beats = std::max(entry.beats, 1);
    entry.beatValue = std::clamp(entry.beatValue, 0, 30);
    while (entry.beatValue > 0 && ((Timebase() * 4) >> entry.beatValue) == 0)
        --entry.beatValue;
    return entry;
}

bool CMeterKeyMap::InsertRaw(MeterKeyEntry entry, int* index)
{
    entry = Sanitized(entry);
    int i = IndexAtMeasure(entry.measure);
    if (m_pEntries[i].measure != entry.measure) {
        if (!Reserve(m_count + 1))
            return false;
        // Below every entry only while a paste at the start has moved entry 0 away.
        if (m_pEntries[i].measure < entry.measure)
            ++i;
        std::memmove(m_pEntries + i + 1, m_pEntries + i, sizeof(MeterKeyEntry) * (m_count - i));
        ++m_count;
    }
    m_pEntries[i] = entry;
    if (index)
        *index = i;
    return true;
}

void CMeterKeyMap::RemoveRaw(int index)
{
    std::memmove(m_pEntries + index, m_pEntries + index + 1,
                 sizeof(MeterKeyEntry) * (m_count - index - 1));
    --m_count;
}

bool CMeterKeyMap::InsertEntry(const MeterKeyEntry& entry)
{
    int i;
    if (!InsertRaw(entry, &i))
        return false;
    Recalc(i);
    return true;
}

bool CMeterKeyMap::SetEntry(int index, const MeterKeyEntry& entry, bool recalc)
{
    if (index < 0 || index >= m_count)
        return false;
    m_pEntries[index] = Sanitized(entry);
    if (recalc)
        Recalc(index);
    return true;
}

bool CMeterKeyMap::RemoveEntry(int index)
{
    if (index < 0 || index >= m_count || m_count == 1)
        return false;
    RemoveRaw(index);
    ShrinkToFit();
    Recalc(index);
    return true;
}

void CMeterKeyMap::Recalc(int from)
{
    const int timebase = Timebase();
    auto lengths = [timebase](MeterKeyEntry& e) {
        e.ticksPerBeat = TicksPerBeatFor(timebase, e.beatValue);
        e.ticksPerMeasure = SaturateInt(static_cast<int64_t>(e.ticksPerBeat) * std::max(e.beats, 1));
    };
    if (from <= 0) {
        m_pEntries[0].start = 0;
        m_pEntries[0].measure = 1;
        lengths(m_pEntries[0]);
        from = 1;
    }
    for (int i = from; i < m_count; ++i) {
        MeterKeyEntry& e = m_pEntries[i];
        const MeterKeyEntry& prev = m_pEntries[i - 1];
        lengths(e);
        e.start = SaturateInt(prev.start + (static_cast<int64_t>(e.measure) - prev.measure) *
                                               prev.ticksPerMeasure);
    }
}

// ---- searches and conversions ---------------------------------------------------------------

int CMeterKeyMap::IndexAtTick(int tick) const
{
    if (tick >= m_pEntries[m_count - 1].start)
        return m_count - 1;
    const MeterKeyEntry* it = std::upper_bound(
        m_pEntries, m_pEntries + m_count, tick,
        [](int t, const MeterKeyEntry& e) { return t < e.start; });
    return std::max(static_cast<int>(it - m_pEntries) - 1, 0);
}

int CMeterKeyMap::IndexAtMeasure(int measure) const
{
    if (measure >= m_pEntries[m_count - 1].measure)
        return m_count - 1;
    const MeterKeyEntry* it = std::upper_bound(
        m_pEntries, m_pEntries + m_count, measure,
        [](int m, const MeterKeyEntry& e) { return m < e.measure; });
    return std::max(static_cast<int>(it - m_pEntries) - 1, 0);
}

int CMeterKeyMap::TicksPerBeatAt(int tick) const
{
    return m_pEntries[IndexAtTick(tick)].ticksPerBeat;
}

int CMeterKeyMap::TicksPerMeasureAt(int tick) const
{
    return m_pEntries[IndexAtTick(tick)].ticksPerMeasure;
}

// Wide arithmetic so that the boundary searches may step one past the last measure or beat.
int CMeterKeyMap::TicksOf(int64_t measure, int64_t beat, int64_t tick) const
{
    const MeterKeyEntry& e = m_pEntries[IndexAtMeasure(SaturateInt(measure))];
    const __int128 t = static_cast<__int128>(measure - e.measure) * e.ticksPerMeasure +
                       static_cast<__int128>(beat - 1) * e.ticksPerBeat + e.start + tick;
    if (t > INT_MAX)
        return INT_MAX;
    if (t < INT_MIN)
        return INT_MIN;
    return static_cast<int>(t);
}

int CMeterKeyMap::MBTToTicks(int measure, int beat, int tick) const
{
    return TicksOf(measure, beat, tick);
}

void CMeterKeyMap::TicksToMBT(int tick, int& measure, int& beat, int& ticks) const
{
    const MeterKeyEntry& e = m_pEntries[IndexAtTick(tick)];
    const int64_t d = static_cast<int64_t>(tick) - e.start;
    const int64_t inMeasure = d % e.ticksPerMeasure;
    measure = SaturateInt(e.measure + d / e.ticksPerMeasure);
    beat = static_cast<int>(inMeasure / e.ticksPerBeat + 1);
    ticks = static_cast<int>(inMeasure % e.ticksPerBeat);
}

MBT CMeterKeyMap::TicksToMBT(int tick) const
{
    MBT mbt;
    TicksToMBT(tick, mbt.measure, mbt.beat, mbt.tick);
    return mbt;
}

int CMeterKeyMap::MeasureAt(int tick) const
{
    const MeterKeyEntry& e = m_pEntries[IndexAtTick(tick)];
    return SaturateInt(e.measure + (static_cast<int64_t>(tick) - e.start) / e.ticksPerMeasure);
}

std::string CMeterKeyMap::FormatMBT(int tick, bool pad) const
{
    const MBT p = TicksToMBT(tick);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, pad ? "%d:%02d:%03d" : "%d:%d:%03d", p.measure, p.beat,
                  p.tick);
    return buffer;
}

void CMeterKeyMap::ParseMBT(const char* text, int& measure, int& beat, int& tick)
{
    int* fields[3] = {&measure, &beat, &tick};
    measure = 1;
    beat = 1;
    tick = 0;
    const char* p = text ? text : "";
    const char* delims = ": |.";
    for (int field = 0; field < 3; ++field) {
        p += std::strspn(p, delims);
        if (!*p)
            break;
        const size_t len = std::strcspn(p, delims);
        if (len < 6)
            *fields[field] = std::atoi(std::string(p, len).c_str());
        p += len;
    }
    if (measure == 0)
        measure = 1;
    if (beat == 0)
        beat = 1;
}

MBT CMeterKeyMap::ParseMBT(const char* text)
{
    MBT mbt;
    ParseMBT(text, mbt.measure, mbt.beat, mbt.tick);
    return mbt;
}

int CMeterKeyMap::NextMeasureStart(int tick) const
{
    return TicksOf(int64_t(MeasureAt(tick)) + 1, 1, 0);
}

int CMeterKeyMap::PrevMeasureStart(int tick) const
{
    const int measure = MeasureAt(tick);
    const int start = MBTToTicks(measure, 1, 0);
    if (tick == start && measure > 1)
        return MBTToTicks(measure - 1, 1, 0);
    return start;
}

int CMeterKeyMap::NextBeatStart(int tick) const
{
    const MBT p = TicksToMBT(tick);
    return TicksOf(p.measure, int64_t(p.beat) + 1, 0);
}

int CMeterKeyMap::PrevBeatStart(int tick) const
{
    const MBT p = TicksToMBT(tick);
    if (p.tick != 0)
        return MBTToTicks(p.measure, p.beat, 0);
    if (p.beat > 1)
        return MBTToTicks(p.measure, p.beat - 1, 0);
    if (p.measure > 1) {
        const MeterKeyEntry& e = m_pEntries[IndexAtMeasure(p.measure - 1)];
        return MBTToTicks(p.measure - 1, e.beats, 0);
    }
    return 0;
}

// ---- range edits ----------------------------------------------------------------------------

bool CMeterKeyMap::CopyRange(CMeterKeyMap& dest, int from, int thru, bool* touched) const
{
    return MeterKeyRangeEdit::Copy(*this, dest, from, thru, touched, [](CMeterKeyMap&) {},
                                   std::mem_fn(&CMeterKeyMap::Sanitized));
}

bool CMeterKeyMap::CutRange(CMeterKeyMap* dest, int from, int thru, bool closeGap, bool* touched)
{
    return MeterKeyRangeEdit::Cut(*this, dest, from, thru, closeGap, touched,
                                  [](CMeterKeyMap&) {}, std::mem_fn(&CMeterKeyMap::Sanitized));
}

bool CMeterKeyMap::PasteRange(const CMeterKeyMap& src, int at, int count, int length, bool insert)
{
    return MeterKeyRangeEdit::Paste(*this, src, at, count, length, insert,
                                    std::mem_fn(&CMeterKeyMap::Sanitized));
}
