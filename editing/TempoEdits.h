// Edits of the tempo map shared by the Tempo dialog, the tempo view's tools and the series of
// tempos: many changes go in at once, and a tap tempo from the time between two clicks.
#pragma once

#include <cstdint>
#include <vector>

#include "song/TempoMap.h"

class CSeq;
class CView;

// Tempos that a user enters or draws: 8.00 to 250.00 BPM.
inline constexpr int kTempoMin = 800;
inline constexpr int kTempoMax = 25000;

// Puts the entries into the map as inserting them one by one in their order would (a later
// entry at a tick takes the place of an earlier one), with one move of the map's entries and one
// recalculation. False, the map unchanged, when memory runs out.
bool InsertTempoEntries(CTempoMap& map, std::vector<TempoEntry> entries);

// The tempo (hundredths of BPM) that two taps ms apart give: whole beats per minute, clamped.
int TapTempo(uint32_t ms);

// Remembers the last tap; the first tap gives no tempo.
class CTapTempo {
public:
    // True with the tempo for every tap after the first.
    bool Tap(uint32_t nowMs, int& tempo);

private:
    int64_t m_last = -1;
};

// The Tempo dialog's OK: insert adds a change at tick, or modifies the one starting there; change
// modifies the change in force at tick, which takes the tick and the tempo. One undo step; false
// when it could not be made.
bool SetTempoAt(CSeq* song, int tick, int tempo, bool insert, CView* sender = nullptr);

// Audio does not follow tempo edits: both answer success and change nothing.
bool StretchAudioForTempoEdit(CSeq* song, const CTempoMap& before, const CTempoMap& after);
bool StretchAudioForFitToTime(const CTempoMap& before, const CTempoMap& after, int value);
