// The song's tempo changes, SMPTE format and offset, and every conversion between ticks and real
// time (SMPTE frames, samples, 100-nanosecond units). Integer arithmetic only, so a tick maps to
// the same instant in every view, the transport, the audio engine and the file writers.
#pragma once

#include <cstdint>
#include <string>

#include "song/TimeMapBase.h"

// One tempo change. Callers fill tick and tempo; accTime belongs to the map.
struct TempoEntry {
    int tick = 0;       // where the tempo takes effect, never negative
    int tempo = 10000;  // beats per minute times 100
    // Tempo-map time at tick: microseconds times ticks per quarter, so it needs no division.
    int64_t accTime = 0;
};

enum SmpteFormat { smpte24 = 0, smpte25 = 1, smpte30Drop = 2, smpte30 = 3 };

// Microseconds per quarter note of a tempo, rounded to nearest; 10000 gives 600000.
uint32_t TempoToUsPerQuarter(int tempo);
// Tempo of a quarter note length in microseconds, rounded to nearest with halves up.
int UsPerQuarterToTempo(uint32_t usPerQuarter);
// 30 fps drop-frame: real frame count to hh:mm:ss:ff label count at nominal 30 fps, and back.
int FramesToDropLabels(int frames);
int DropLabelsToFrames(int labels);

class CTempoMap : public TimeMapBase<CTempoMap, TempoEntry, &TempoEntry::tick, ESeqHeap::Tempo> {
public:
    enum ERounding { roundDown = 0, roundNearest = 1, roundUp = 2 };

    // The arithmetic needs at least this tempo; lower values are raised to it where they enter.
    static constexpr int kMinTempo = 2;
    static constexpr int kDefaultTempo = 10000;

    // A map of one entry (tick 0, 100.00 BPM); null when memory runs out.
    static CTempoMap* Create(ITimeMapHost* song);
    // Same settings and entries for another song; null when memory runs out.
    CTempoMap* Clone(ITimeMapHost* song) const;

    // Exchanges everything but the songs; both songs hear that their tempo map changed.
    void Swap(CTempoMap& other);
    // Entries, SMPTE format or offset differ; the tempo ratios are not compared.
    bool Differs(const CTempoMap& other) const;
    // SMPTE format and offset and the tempo ratios, without telling anyone.
    void CopySettingsTo(CTempoMap& other) const;

    int GetSmpteFormat() const { return m_smpteFormat; }
    void SetSmpteFormat(int format);
    int GetSmpteOffset() const { return m_smpteOffset; }
    void SetSmpteOffset(int frames);
    int GetFrameRate100() const;
    int GetNominalFps() const;
    int GetSmpteRateBits() const;

    // Tempo ratios are 64ths (64 = 1:1), 1 to 255; three presets, one selected.
    int GetTempoRatio() const { return m_ratios[m_selectedRatio]; }
    int GetTempoRatioAt(int index) const;
    int GetSelectedTempoRatio() const { return m_selectedRatio; }
    void SetTempoRatio(int index, int value);
    void SelectTempoRatio(int index);

    // Replaces the entry of the same tick or adds one; false (map unchanged) when out of memory.
    bool InsertEntry(const TempoEntry& entry, int* index = nullptr);
    bool SetEntry(int index, const TempoEntry& entry, bool recalc);
    void ResetTo(const TempoEntry& entry);
    // Recomputes accumulated times from an index and tells the song.
    void Recalc(int from);
    // The tempo of an entry while this song plays on the internal clock and the entry is the one
    // in force at now: what playback must hear at once of an edit of it. -1 otherwise.
    int GetSoundingTempo(int index) const;

    // Inclusive tick ranges; the tempo in force at from lands at the destination's tick 0.
    bool CopyRange(CTempoMap& dest, int from, int thru, bool* touched) const;
    bool CutRange(CTempoMap* dest, int from, int thru, bool closeGap, bool* touched);
    bool PasteRange(const CTempoMap& src, int at, int count, int length, bool insert);

    int IndexAtTick(int tick) const;
    int IndexAtTime(int64_t time) const;
    int IndexAtFrames(int frames) const;
    int IndexAtSamples(int samples, int rate = 0) const;

    // Tempo-map time of a tick (microseconds times ticks per quarter).
    int64_t TicksToTime(int tick) const;

    // Frames are absolute SMPTE frames, the offset included.
    int TicksToFrames(int tick) const;
    int FramesToTicks(int frames, int rounding = roundDown) const;
    void FramesToHMSF(int frames, int& hours, int& minutes, int& seconds, int& fr) const;
    int HMSFToFrames(int hours, int minutes, int seconds, int fr, bool clampToOffset) const;
    std::string FormatSmpte(int tick) const;
    // Reads up to four numbers split by ':', ' ', '|' or '.'; missing ones stay 0.
    void ParseSmpte(const char* text, int& hours, int& minutes, int& seconds, int& fr) const;
    // False when the song has no meter/key map to give the position.
    bool ParseSmpteToMBT(const char* text, int& measure, int& beat, int& tick) const;

    // Rate 0 means the sample rate of the song's audio document.
    int TicksToSamples(int tick, int rate = 0) const;
    int SamplesToTicks(int samples, int rate = 0) const;
    int64_t SamplesToRefTime(int samples, int rate = 0) const;
    int RefTimeToSamples(int64_t refTime, int rate = 0) const;
    int64_t TicksToRefTime(int tick) const;
    int RefTimeToTicks(int64_t refTime) const;
    // Fps 0 means the nominal rate of the format, with drop-frame numbering for format 2.
    int RefTimeToFrames(int64_t refTime, int fps = 0) const;
    int64_t FramesToRefTime(int frames, int fps = 0) const;

private:
    // The range edits shared with the other time map.
    template <class M, class E, int E::*P, int O>
    friend struct TimeMapRangeEdit;
    friend TimeMapBase;

    explicit CTempoMap(ITimeMapHost* song) : TimeMapBase(song) {}
    ~CTempoMap() = default;

    int Rate(int rate) const;
    void NotifyChanged();

    int m_smpteFormat = smpte30;
    int m_smpteOffset = 0;
    int m_selectedRatio = 1;
    int m_ratios[3] = {32, 64, 128};
};
