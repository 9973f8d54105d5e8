// Removes a tick range from a clip, as overwrite and auto-punch recording do to the material a
// new take replaces: MIDI and other events that start inside the range go; audio events are cut
// at the range's edges (in sample frames of the song's tempo map) and their parts inside go.
#pragma once

#include <cstdint>

class CStream;

// from through thru, both inclusive. True when the clip changed.
bool WipeRange(CStream* clip, int32_t from, int32_t thru);
