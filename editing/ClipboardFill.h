// What Copy and Cut share when they put material into the clipboard song: the clipboard's track
// for a source track, a whole clip placed relative to the range, one event moved by the range
// start, and the tempo, meter/key and marker entries made relative.
#pragma once

#include <cstdint>

#include "QRVUtil/Set.h"

class CSelection;
class CSeq;
class CStream;
class CTrack;

namespace ClipboardFill {

// Clears and creates the clipboard for a range of song: length, the measure count when meter
// changes are included, and the tempo in force at from as its tick-0 entry. False (clipboard
// empty) when the song cannot be made.
bool Begin(CSeq* song, int32_t from, int32_t thru, bool meterKey, int* firstMeasure);
// The clipboard track of a source track, copied with its properties and no clips when missing;
// null after "Out of memory.".
CTrack* TrackFor(CTrack* source);
// A whole source clip into the clipboard track, placed relative to from; null after "Out of
// memory.".
CStream* WholeClip(CStream* source, CTrack* clipboardTrack, bool linked, bool bySamples, int32_t from,
                   int64_t sampleFrom, bool dragMode);
// Appends the source event at index, moved back by from; false after "Out of memory.".
bool AppendEvent(CStream* source, int index, CStream* clipboardClip, int32_t from);
bool CopyTempo(CSeq* song, int index, int32_t from);
bool CopyMeter(CSeq* song, int index, int firstMeasure);
bool CopyMarker(CSeq* song, int index, int32_t from);
// Ends a fill: the hook when something went in, otherwise the clipboard is cleared.
void End(bool copiedSomething);

} // namespace ClipboardFill
