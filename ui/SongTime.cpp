// Song accessors for the time property kinds.
#include "ui/SongTime.h"

#if __has_include("song/Seq.h")
#include "song/Seq.h"

// Reads the timebase, the meter/key map and the tempo map from a song, giving 0 or null without a
// song or without song/Seq.h.
int SongTimebase(CSeq* song) { return song ? song->GetTimebase() : 0; }
CMeterKeyMap* SongMeterKeyMap(CSeq* song) { return song ? song->GetMeterKeyMap() : nullptr; }
CTempoMap* SongTempoMap(CSeq* song) { return song ? song->GetTempoMap() : nullptr; }
#else
int SongTimebase(CSeq*) { return 0; }
CMeterKeyMap* SongMeterKeyMap(CSeq*) { return nullptr; }
CTempoMap* SongTempoMap(CSeq*) { return nullptr; }
#endif
