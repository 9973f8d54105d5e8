// Audio that follows a change of the tempo map: Fit to Time by the tempo map with Stretch Audio
// keeps every event on its tick, so each audio event is stretched to end on the (fractional) tick
// it ended on under the old map.
#pragma once

#include <cstdint>

class CSeq;
class CTempoMap;

// Stretches the song's audio events from the old map's timing to the new map's (the song's own
// map is the new one). Events whose length does not change are left alone; linked clips are
// stretched once. Answers 1 to go on, 0 after a failure of the engine, reported once.
int StretchAudioToTempoHook(const CTempoMap& oldMap, const CTempoMap& newMap, CSeq* song);

// The time ratio (new length / old) of audio starting on tick and lasting samples long under the
// old map when the new map is in force; 1 for an empty event.
double TempoStretchRatio(const CTempoMap& oldMap, const CTempoMap& newMap, int tick, int64_t samples);
