// The song's meter (time signature) and key changes by measure, and the conversions between ticks
// and measure:beat:tick positions, their text, and the measure and beat boundaries.
#pragma once

#include <cstdint>
#include <string>

#include "song/TimeMapBase.h"

// One meter/key change. Callers fill the first four fields; the rest belong to the map.
struct MeterKeyEntry {
    int measure = 1;    // 1-based measure where the change starts
    int beats = 4;      // beats per measure
    int beatValue = 2;  // the beat's note value as a power of two: 2 quarter, 3 eighth
    int key = 0;        // sharps (positive) or flats (negative)
    int start = 0;      // first tick of the measure
    int ticksPerBeat = 0;
    int ticksPerMeasure = 0;
};

// A position: measure and beat 1-based, tick within the beat 0-based.
struct MBT {
    int measure = 1;
    int beat = 1;
    int tick = 0;
};

class CMeterKeyMap
    : public TimeMapBase<CMeterKeyMap, MeterKeyEntry, &MeterKeyEntry::measure, ESeqHeap::MeterKey> {
public:
    // A map of one entry (4/4, C major); null when memory runs out.
    static CMeterKeyMap* Create(ITimeMapHost* song);
    // Same entries, recomputed with the other song's timebase; null when memory runs out.
    CMeterKeyMap* Clone(ITimeMapHost* song) const;

    // Exchanges the entries; each map keeps its song and nothing is recomputed.
    void Swap(CMeterKeyMap& other);
    bool Differs(const CMeterKeyMap& other) const;

    int IndexAtTick(int tick) const;
    int IndexAtMeasure(int measure) const;
    int TicksPerBeatAt(int tick) const;
    int TicksPerMeasureAt(int tick) const;

    // Beats past the measure and ticks past the beat run on into the next ones.
    int MBTToTicks(int measure, int beat, int tick) const;
    int MBTToTicks(const MBT& mbt) const { return MBTToTicks(mbt.measure, mbt.beat, mbt.tick); }
    void TicksToMBT(int tick, int& measure, int& beat, int& ticks) const;
    MBT TicksToMBT(int tick) const;
    int MeasureAt(int tick) const;

    // "1:01:000" with pad, "1:1:000" without.
    std::string FormatMBT(int tick, bool pad) const;
    // Up to three numbers split by ':', ' ', '|' or '.'; what is missing stays 1:1:0.
    static void ParseMBT(const char* text, int& measure, int& beat, int& tick);
    static MBT ParseMBT(const char* text);

    int NextMeasureStart(int tick) const;
    int PrevMeasureStart(int tick) const;
    int NextBeatStart(int tick) const;
    int PrevBeatStart(int tick) const;

    // Replaces the entry of the same measure or adds one; false (map unchanged) when out of memory.
    bool InsertEntry(const MeterKeyEntry& entry);
    bool SetEntry(int index, const MeterKeyEntry& entry, bool recalc);
    // Recomputes start ticks and tick lengths from an index with the song's timebase.
    void Recalc(int from);

    // Inclusive measure ranges; the meter in force at from becomes the destination's first.
    bool CopyRange(CMeterKeyMap& dest, int from, int thru, bool* touched) const;
    bool CutRange(CMeterKeyMap* dest, int from, int thru, bool closeGap, bool* touched);
    bool PasteRange(const CMeterKeyMap& src, int at, int count, int length, bool insert);

private:
    // The range edits shared with the other time map.
    template <class M, class E, int E::*P, int O>
    friend struct TimeMapRangeEdit;
    friend TimeMapBase;

    explicit CMeterKeyMap(ITimeMapHost* song) : TimeMapBase(song) {}
    ~CMeterKeyMap() = default;

    MeterKeyEntry Sanitized(MeterKeyEntry entry) const;
    int TicksOf(int64_t measure, int64_t beat, int64_t tick) const;
};
