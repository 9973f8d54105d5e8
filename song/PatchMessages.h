// Patch events and the MIDI messages that carry them: bank selects before a program change, in
// both directions.
#pragma once

#include "song/Event.h"

class CStream;

// The messages of a patch event as controller and program-change events at its time and channel,
// in sending order; gives their count (0 to 3). A bank outside -1..16383 gives no bank select.
int PatchEventToMessages(const CEvent& patch, CEvent out[3]);

// Inserts those messages at consecutive indexes from `index`; false when an insertion fails.
bool InsertPatchMessages(CStream& clip, int index, const CEvent& patch);

// Builds a patch event from the program change `program` and the bank selects found before
// `index` in the clip, removing them when `remove` is set and no note lies between; inserts the
// patch event at the (reduced) index and gives the insertion's result.
bool ComposePatch(const CEvent& program, CStream& clip, int index, bool remove);

// Patch events are composed from the messages before them as they arrive. Messages that arrived
// out of time order were composed in the wrong neighbourhood, and the clip would be composed
// otherwise once written and read again: every patch goes back to its messages and is composed
// again in the clip's order. False when memory runs out.
bool RecomposePatches(CStream& clip);
