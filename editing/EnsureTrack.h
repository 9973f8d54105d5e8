// A track with at least one clip at a number, made when the song has none there: what the
// commands and views that write into "the current track" or a picked track need first.
#pragma once

class CSeq;
class CTrack;

// Null for a number outside 0..255 or when memory ran out; the song then keeps what it had.
CTrack* EnsureTrackWithStream(CSeq* song, int number);
