// What the time property kinds reach through the song: its timebase and its two maps. Each is
// null (or 0) for a null song, and then the kinds do nothing.
#pragma once

class CSeq;
class CMeterKeyMap;
class CTempoMap;

int SongTimebase(CSeq* song);
CMeterKeyMap* SongMeterKeyMap(CSeq* song);
CTempoMap* SongTempoMap(CSeq* song);
