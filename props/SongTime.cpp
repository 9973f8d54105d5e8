// Song accessors for the time property kinds.
#include "props/SongTime.h"

#include "song/Seq.h"

int SongTimebase(CSeq* song) { return song ? song->GetTimebase() : 0; }
CMeterKeyMap* SongMeterKeyMap(CSeq* song) { return song ? song->GetMeterKeyMap() : nullptr; }
CTempoMap* SongTempoMap(CSeq* song) { return song ? song->GetTempoMap() : nullptr; }
