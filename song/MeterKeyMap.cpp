// Meter/key map storage, edits and measure:beat:tick conversions.
#include "song/MeterKeyMap.h"
#include "song/TimeFields.h"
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
using MeterKeyRangeEdit =
    TimeMapRangeEdit<CMeterKeyMap, MeterKeyEntry, &MeterKeyEntry::measure, 1>;

// Pins an out-of-range result to the nearest int limit instead of letting it wrap, so start ticks
// stay in ascending order even in a song too long for 32 bits.
int SaturateInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// At least one tick per beat whatever the timebase, so that no conversion divides by zero after
// a change to a small timebase.
int TicksPerBeatFor(int timebase, int beatValue)
{
    // A negative shift count is undefined in C++, so it counts as 0, the whole note. At timebase
    // 480 the shift turns 1920 into 480 ticks for beatValue 2 and 240 for 3.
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
    return Make(song, [](CMeterKeyMap& map) { return map.m_entries.InitOne(MeterKeyEntry{}); });
}

CMeterKeyMap* CMeterKeyMap::Clone(ITimeMapHost* song) const
{
    return Make(song, [this](CMeterKeyMap& map) { return map.m_entries.AssignFrom(m_entries); });
}

void CMeterKeyMap::Swap(CMeterKeyMap& other)
{
    // The derived start and length fields travel with the entries, so maps whose songs differ in
    // timebase need Recalc(0) afterwards.
    m_entries.Swap(other.m_entries);
}

bool CMeterKeyMap::Differs(const CMeterKeyMap& other) const
{
    return !m_entries.SameAs(other.m_entries);
}

// ---- entries --------------------------------------------------------------------------------

// A meter of no beats or of beats too short for a tick would end in a division by zero.
MeterKeyEntry CMeterKeyMap::Sanitized(MeterKeyEntry entry) const
{
    entry.measure = std::max(entry.measure, 1);
    entry.beats = std::max(entry.beats, 1);
    entry.beatValue = std::clamp(entry.beatValue, 0, 30);
    // Lengthens the beat until it lasts at least one tick. At timebase 24, beatValue 7 gives 96 >>
    // 7 = 0 and drops to 6, which gives 1. The test against 0 ends the loop whatever the timebase.
    while (entry.beatValue > 0 && ((Timebase() * 4) >> entry.beatValue) == 0)
        --entry.beatValue;
    return entry;
}

bool CMeterKeyMap::InsertEntry(const MeterKeyEntry& entry)
{
    int i;
    if (!m_entries.Put(Sanitized(entry), &i))
        return false;
    // Entries after the new one take their start ticks from it, so all from this index on are
    // recomputed.
    Recalc(i);
    return true;
}

bool CMeterKeyMap::SetEntry(int index, const MeterKeyEntry& entry, bool recalc)
{
    if (index < 0 || index >= m_entries.Count())
        return false;
    // The entry stays at its index whatever its measure, so the caller must keep the measures
    // ascending. Without recalc it also keeps the start and lengths it came with, zero in a
    // default entry, and conversions must wait for Recalc.
    m_entries[index] = Sanitized(entry);
    if (recalc)
        Recalc(index);
    return true;
}

// Each start is built on the entry before it, so the loop runs upward and everything below from
// must already be right. At timebase 480 a 4/4 measure has 1920 ticks, so a change at measure 5
// after one at measure 1 starts at 4 * 1920 = 7680.
void CMeterKeyMap::Recalc(int from)
{
    const int timebase = Timebase();
    auto lengths = [timebase](MeterKeyEntry& e) {
        e.ticksPerBeat = TicksPerBeatFor(timebase, e.beatValue);
        e.ticksPerMeasure = SaturateInt(static_cast<int64_t>(e.ticksPerBeat) * std::max(e.beats, 1));
    };
    // The first entry is pinned to measure 1 and tick 0, which gives the song a meter from its
    // very beginning.
    if (from <= 0) {
        m_entries[0].start = 0;
        m_entries[0].measure = 1;
        lengths(m_entries[0]);
        from = 1;
    }
    for (int i = from; i < m_entries.Count(); ++i) {
        MeterKeyEntry& e = m_entries[i];
        const MeterKeyEntry& prev = m_entries[i - 1];
        // Not needed for this entry's own start, but the next pass reads these lengths through
        // prev.
        lengths(e);
        e.start = SaturateInt(prev.start + (static_cast<int64_t>(e.measure) - prev.measure) *
                                               prev.ticksPerMeasure);
    }
}

// ---- searches and conversions ---------------------------------------------------------------

int CMeterKeyMap::IndexAtTick(int tick) const
{
    return m_entries.LastAtOrBefore(&MeterKeyEntry::start, tick);
}

int CMeterKeyMap::IndexAtMeasure(int measure) const
{
    return m_entries.IndexAtPos(measure);
}

int CMeterKeyMap::TicksPerBeatAt(int tick) const
{
    return m_entries[IndexAtTick(tick)].ticksPerBeat;
}

int CMeterKeyMap::TicksPerMeasureAt(int tick) const
{
    return m_entries[IndexAtTick(tick)].ticksPerMeasure;
}

// Wide arithmetic so that the boundary searches may step one past the last measure or beat.
int CMeterKeyMap::TicksOf(int64_t measure, int64_t beat, int64_t tick) const
{
    // Only the lookup uses the saturated measure; the sum below keeps the full value. With 4/4 at
    // timebase 480, 3:2:10 gives 2 * 1920 + 480 + 10 = 4330.
    const MeterKeyEntry& e = m_entries[IndexAtMeasure(SaturateInt(measure))];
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
    // The inverse of TicksOf: at 1920 ticks per measure, tick 4330 leaves 490 after two whole
    // measures, hence measure 3, beat 2, tick 10. The divisors are nonzero because Recalc keeps
    // both lengths at 1 or more.
    const MeterKeyEntry& e = m_entries[IndexAtTick(tick)];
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
    const MeterKeyEntry& e = m_entries[IndexAtTick(tick)];
    return SaturateInt(e.measure + (static_cast<int64_t>(tick) - e.start) / e.ticksPerMeasure);
}

std::string CMeterKeyMap::FormatMBT(int tick, bool pad) const
{
    const MBT p = TicksToMBT(tick);
    // Three ints of up to 11 characters, two colons and the terminator take 36 bytes, so the
    // longest position fits.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, pad ? "%d:%02d:%03d" : "%d:%d:%03d", p.measure, p.beat,
                  p.tick);
    return buffer;
}

void CMeterKeyMap::ParseMBT(const char* text, int& measure, int& beat, int& tick)
{
    int* const fields[3] = {&measure, &beat, &tick};
    // The defaults go in before reading, so a field absent from the text keeps its value.
    measure = 1;
    beat = 1;
    tick = 0;
    ReadTimeFields(text, fields, 3);
    // Measures and beats count from 1, so a typed 0 means the first one; a tick of 0 is already
    // valid.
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
    // Widened before adding 1, since MeasureAt may return INT_MAX.
    return TicksOf(int64_t(MeasureAt(tick)) + 1, 1, 0);
}

int CMeterKeyMap::PrevMeasureStart(int tick) const
{
    const int measure = MeasureAt(tick);
    const int start = MBTToTicks(measure, 1, 0);
    // Only a tick exactly on the boundary steps back a whole measure: with 1920 ticks per measure,
    // 2000 gives 1920 and 1920 gives 0. Measure 1 has nothing before it and returns its own start.
    if (tick == start && measure > 1)
        return MBTToTicks(measure - 1, 1, 0);
    return start;
}

int CMeterKeyMap::NextBeatStart(int tick) const
{
    const MBT p = TicksToMBT(tick);
    // No test for the last beat is needed: beat 5 of a 4/4 measure works out to the first tick of
    // the next measure.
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
        // The last beat is counted in the previous measure's own meter, which may differ: stepping
        // back from 4/4 into a 3/4 measure lands on beat 3.
        const MeterKeyEntry& e = m_entries[IndexAtMeasure(p.measure - 1)];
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
    // Sanitized is private, so its pointer is taken here, inside the class. Through mem_fn it is
    // called with a map and an entry, and that map's timebase limits the beat value.
    return MeterKeyRangeEdit::Paste(*this, src, at, count, length, insert,
                                    std::mem_fn(&CMeterKeyMap::Sanitized));
}
